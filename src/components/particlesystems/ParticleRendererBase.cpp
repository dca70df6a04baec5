/*
 * Shared state for particle renderers: the bound system, the texture and the mask, plus helpers to
 * write vertices. The system comes from the renderer's own node when the tree is built, or from
 * the "system" name at level load when that found none. The renderer's size is copied from the
 * system each time the binding changes. The node transform is switched per frame to match where
 * the particles were born.
 */
#include "components/particlesystems/ParticleRendererBase.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(ParticleRendererBase, RenderBase2D)

ParticleRendererBase::Settings::Settings()
    : texture(Symbols::defaultTexture)
{
}

// Texture and system go through their getter and setter, so a record naming them loads the texture
// or binds the system. The cast picks the setTexture that takes a name.
void ParticleRendererBase::describe(ComponentRows<ParticleRendererBase>& rows)
{
    using R = ParticleRendererBase;
    using SetByName = void (R::*)(const char*);
    rows.bind<&Def::texture, &R::textureName, static_cast<SetByName>(&R::setTexture)>(PropertyType::symbol, "texture")
        .bind<&Def::system, &R::system, &R::setSystem>(PropertyType::objectName, "system");
    rows.settings<&R::m_settings>().bind<&Settings::sorted>(PropertyType::boolType, "sorted");
}


void ParticleRendererBase::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Every field is reset at allocation; the null system makes updateParameters here do
        // nothing.
        m_particleSystem = nullptr;
        // No texture until a record or setTexture names one.
        m_settings = Settings{};
        m_settings.texture = nullptr;
        m_texture = nullptr;
        m_reportedNoSystem = false;
        updateParameters();
    } else if (stage == INIT_TREE_BUILT) {
        // A system on the renderer's own node wins over any name.
        m_particleSystem = owner ? owner->getComponentThatImplements<ParticleSystem>() : nullptr;
        updateParameters();
    } else if (stage == INIT_LEVEL_LOADED) {
        // The name is tried only when the own node has no system.
        if (!m_particleSystem)
            setSystem(m_settings.system);
    }
}

void ParticleRendererBase::setSystem(const char* name)
{
    // The name is stored even when it finds nothing, and it is reported later by drawnSystem's
    // warning.
    m_settings.system = name;
    if (name && *name)
        if (Node* node = Node::find(name))
            m_particleSystem = node->getComponentThatImplements<ParticleSystem>();
    if (m_particleSystem)
        updateParameters();
}

// The loaded texture's own name is preferred; otherwise the name last set is returned.
const char* ParticleRendererBase::textureName() const { return m_texture ? m_texture->name : m_settings.texture; }

void ParticleRendererBase::setTexture(const char* name)
{
    m_settings.texture = name;
    m_texture = Singleton<TextureManager>::instance()->getFor({this, "texture"}, name);
    // No texture puts 0 into the mask.
    RenderMask::setTexture(m_renderInfo.mask, m_texture ? m_texture->glTexture : 0);
}

void ParticleRendererBase::updateParameters()
{
    if (m_particleSystem)
        setSize(m_particleSystem->size());
}

ParticleSystem* ParticleRendererBase::drawnSystem()
{
    // The flag is set only here and cleared only at allocation, so each renderer warns at most
    // once.
    if (!m_particleSystem && !m_reportedNoSystem) {
        m_reportedNoSystem = true;
        VRN_COMPONENT_LOG(Warning, "no ParticleSystem on the node or named by system \"%s\"; nothing is drawn",
                          m_settings.system ? m_settings.system : "");
    }
    return m_particleSystem;
}

void ParticleRendererBase::syncNodeTransform()
{
    // Written only on a mismatch, leaving the node transform on exactly when the particles are not
    // in world space.
    const bool inWorld = m_particleSystem->settings().useNodeWorldPosition;
    if (useNodeTransform() == inWorld)
        setUseNodeTransform(!inWorld);
}

void ParticleRendererBase::writeVertex(float* out, uint32_t floats, float x, float y, float u, float v,
                                       const glm::vec4& colour)
{
    out[0] = x;
    out[1] = y;
    // 4 floats means position and texture coordinates, 6 means position and colour, 8 means all
    // three; any other size gets the position only.
    if (floats == 4 || floats == 8) {
        out[2] = u;
        out[3] = v;
    }
    if (floats == 6 || floats == 8) {
        // The colour always fills the last four floats: out[2..5] for 6 floats, out[4..7] for 8.
        float* c = out + floats - 4;
        c[0] = colour.r;
        c[1] = colour.g;
        c[2] = colour.b;
        c[3] = colour.a;
    }
}

} // namespace VRN
