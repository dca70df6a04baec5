#include "components/rendering/MovingTextureRenderer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"

namespace VRN {

VRN_REGISTER_COMPONENT(MovingTextureRenderer, SpriteRenderer, UPDATE_RENDER)

namespace {

Shader::Parameter<glm::vec2>* vec2Parameter(Material* material, const char* name)
{
    if (!material || !name)
        return nullptr;
    auto it = material->parameterValues.find(name);
    if (it == material->parameterValues.end() || !it->second || it->second->type != PropertyType::V2f)
        return nullptr;
    return static_cast<Shader::Parameter<glm::vec2>*>(it->second);
}

} // namespace

void MovingTextureRenderer::describe(ComponentRows<MovingTextureRenderer>& rows)
{
    using M = MovingTextureRenderer;
    rows.bind<&Def::scale, &M::scale, &M::setScale>(PropertyType::V2f, "scale")
        .bind<&Def::speed, &M::speed, &M::setSpeed>(PropertyType::V2f, "speed");
}

void MovingTextureRenderer::init(void* data, InitStage stage)
{
    if (stage == INIT_DEF_APPLIED) {
        // The sprite's stage-1 step is only its material test. Here it could
        // only drop the clone, and the level's "scale" and "speed" with it:
        // whichever way it went, the base material ends as
        // "movingTexturedAlpha" under a clone.
        SpriteRendererBase::init(data, stage);
        ensureClone();
        return;
    }
    SpriteRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_scaleSymbol = Symbols::scale;
        m_speedSymbol = Symbols::speed;
    }
}

void MovingTextureRenderer::update(UpdateStage stage) { SpriteRenderer::update(stage); }

Material* MovingTextureRenderer::ensureClone()
{
    if (!m_customMaterial) {
        setMaterial(Symbols::movingTexturedAlpha);
        createCustomMaterial();
    }
    return m_customMaterial;
}

glm::vec2 MovingTextureRenderer::readParameter(const char* name) const
{
    // A read before any setter or stage 1 makes the clone, as a write would:
    // the values live only there.
    Material* clone = const_cast<MovingTextureRenderer*>(this)->ensureClone();
    const auto* parameter = vec2Parameter(clone, name);
    return parameter ? parameter->value : glm::vec2(0.0f);
}

void MovingTextureRenderer::writeParameter(const char* name, const glm::vec2& value)
{
    if (auto* parameter = vec2Parameter(ensureClone(), name))
        parameter->value = value;
}

glm::vec2 MovingTextureRenderer::scale() const { return readParameter(m_scaleSymbol); }

void MovingTextureRenderer::setScale(glm::vec2 scale) { writeParameter(m_scaleSymbol, scale); }

glm::vec2 MovingTextureRenderer::speed() const { return readParameter(m_speedSymbol); }

void MovingTextureRenderer::setSpeed(glm::vec2 speed) { writeParameter(m_speedSymbol, speed); }

} // namespace VRN
