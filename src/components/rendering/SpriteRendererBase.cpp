#include "components/rendering/SpriteRendererBase.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <cfloat>

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(SpriteRendererBase, "RenderBase2D")

namespace {
constexpr uint32_t TriangleStrip = 5;
}

SpriteRendererBase::Def::Def()
    : texture(Symbols::defaultTexture)
{
}

void SpriteRendererBase::staticInitialise()
{
    using SetByName = void (SpriteRendererBase::*)(const char*);
    PropertyTable<SpriteRendererBase>("SpriteRendererBase")
        .readWrite<&SpriteRendererBase::texture, static_cast<SetByName>(&SpriteRendererBase::setTexture)>(
            PropertyType::symbol, "texture", Symbols::defaultTexture)
        .readWrite<&SpriteRendererBase::frame, &SpriteRendererBase::setFrame>(PropertyType::u32, "frame", 0u);
}

void SpriteRendererBase::addDefProperties()
{
    PropertyTable<Def>("SpriteRendererBase::Def")
        .member(&Def::texture, PropertyType::symbol, "texture", Symbols::defaultTexture)
        .member(&Def::frame, PropertyType::u32, "frame", 0u);
}

void SpriteRendererBase::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_size = glm::vec2(0.0f);
        m_texture = nullptr;
        m_textureName = nullptr;
        m_frame = 0;
        m_frameQuad = 0;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, TriangleStrip);
    } else if (stage == INIT_DEF_APPLIED) {
        const glm::vec2 s = size();
        if (s.x * s.x + s.y * s.y < FLT_EPSILON)
            setSize(glm::vec2(1.0f));
    }
}

void SpriteRendererBase::fromDef(const Component::Def* def, bool callInit)
{
    RenderBase2D::fromDef(def, false);
    const auto* record = static_cast<const Def*>(def);
    setTexture(record->texture);
    setFrame(record->frame);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void SpriteRendererBase::toDef(Component::Def* def)
{
    RenderBase2D::toDef(def);
    auto* record = static_cast<Def*>(def);
    record->texture = texture();
    record->frame = m_frame;
}

void SpriteRendererBase::setFrame(uint32_t frame)
{
    m_frame = frame;
    if (!m_texture || m_texture->frames.empty())
        return;
    if (frame >= m_texture->frames.size()) {
        setFrame(0);
        return;
    }
    m_frameQuad = m_texture->frames[frame];
}

void SpriteRendererBase::setTexture(const char* name)
{
    m_textureName = name;
    setTexture(Singleton<TextureManager>::instance()->get(name));
}

void SpriteRendererBase::setTexture(Texture* texture)
{
    m_texture = texture;
    RenderMask::setTexture(m_renderInfo.mask, texture ? texture->glTexture : 0);
    setFrame(m_frame);
}

const char* SpriteRendererBase::texture() const { return m_texture ? m_texture->name : m_textureName; }

} // namespace VRN
