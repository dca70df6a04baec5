/*
 * Keeps a sprite's texture and frame in step. Setting a texture, by name or by pointer, puts its
 * GL name into the render key and re-applies the stored frame. The frame then picks the texture's
 * entry in the texture manager's frame table (m_frameQuad). The quad helpers write positions and
 * texture coordinates into a four-vertex array that the caller owns.
 */
#include "components/rendering/SpriteRendererBase.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <cfloat>

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(SpriteRendererBase, RenderBase2D)

namespace {
constexpr uint32_t TriangleStrip = 5;
}

SpriteRendererBase::Def::Def()
    : texture(Symbols::defaultTexture)
{
}

void SpriteRendererBase::describe(ComponentRows<SpriteRendererBase>& rows)
{
    using SetByName = void (SpriteRendererBase::*)(const char*);
    // The texture before the frame: the frame is chosen among the texture's.
    rows.bind<&Def::texture, &SpriteRendererBase::texture, static_cast<SetByName>(&SpriteRendererBase::setTexture)>(
            PropertyType::symbol, "texture")
        .bind<&Def::frame, &SpriteRendererBase::frame, &SpriteRendererBase::setFrame>(PropertyType::u32, "frame");
}

void SpriteRendererBase::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_size = glm::vec2(0.0f);
        clearTexture();
        // The render key draws this family as a triangle strip, which the quad's vertex order is
        // laid out for.
        RenderMask::setPrimitiveMode(m_renderInfo.mask, TriangleStrip);
    } else if (stage == INIT_DEF_APPLIED) {
        const glm::vec2 s = size();
        // The squared length is compared with FLT_EPSILON: a def size of (0.0001, 0) gives 1e-8,
        // which is below it, so the size becomes 1 x 1.
        if (s.x * s.x + s.y * s.y < FLT_EPSILON)
            setSize(glm::vec2(1.0f));
    }
}

void SpriteRendererBase::clearTexture()
{
    m_texture = nullptr;
    m_textureName = nullptr;
    m_settings.frame = 0;
    m_frameQuad = 0;
}

void SpriteRendererBase::setFrame(uint32_t frame)
{
    // The frame is stored before any check, so a frame set while no texture is loaded is
    // re-applied by the next setTexture.
    m_settings.frame = frame;
    if (!m_texture || m_texture->frames.empty())
        return;
    // An out-of-range frame falls back through setFrame(0), which also overwrites the stored frame
    // with 0: with three frames, frame 5 ends as frame 0. An empty frame list instead returns
    // above and keeps the previous m_frameQuad.
    if (frame >= m_texture->frames.size()) {
        setFrame(0);
        return;
    }
    m_frameQuad = m_texture->frames[frame];
}

void SpriteRendererBase::setTexture(const char* name)
{
    // Kept so that texture() can report the name that was asked for while the pointer is null.
    m_textureName = name;
    setTexture(Singleton<TextureManager>::instance()->getFor({this, "texture"}, name));
}

void SpriteRendererBase::setTexture(Texture* texture)
{
    m_texture = texture;
    RenderMask::setTexture(m_renderInfo.mask, texture ? texture->glTexture : 0);
    setFrame(m_settings.frame);
}

void SpriteRendererBase::setTextureFrame(const TextureFrame& textureFrame)
{
    setTexture(textureFrame.texture);
    setFrame(textureFrame.frame);
}

void SpriteRendererBase::quadPositions(float* quad, const glm::vec2& size)
{
    const float w = 0.5f * size.x;
    const float h = 0.5f * size.y;
    // Size (2, 4) gives w = 1 and h = 2, so the corners are (-1, -2), (-1, 2), (1, -2), (1, 2).
    // Only floats 0 and 1 of each vertex are written; u and v keep their values.
    const float positions[QuadVertices][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    for (uint32_t k = 0; k < QuadVertices; ++k) {
        quad[k * QuadFloatsPerVertex + 0] = positions[k][0];
        quad[k * QuadFloatsPerVertex + 1] = positions[k][1];
    }
}

void SpriteRendererBase::quadTexCoords(float* quad) const
{
    if (!m_texture)
        return;
    TextureManager* textures = Singleton<TextureManager>::instance();
    // An id beyond the table leaves the caller's u and v untouched, as a null texture does.
    if (m_frameQuad >= textures->frameCount())
        return;
    const glm::vec2* corners = textures->frameCoordinates(m_frameQuad);
    for (uint32_t k = 0; k < QuadVertices; ++k) {
        quad[k * QuadFloatsPerVertex + 2] = corners[k].x;
        quad[k * QuadFloatsPerVertex + 3] = corners[k].y;
    }
}

const char* SpriteRendererBase::texture() const { return m_texture ? m_texture->name : m_textureName; }

} // namespace VRN
