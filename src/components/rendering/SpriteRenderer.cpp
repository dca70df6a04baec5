#include "components/rendering/SpriteRenderer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <cstring>

namespace VRN {

VRN_REGISTER_COMPONENT(SpriteRenderer, SpriteRendererBase, UPDATE_RENDER)

void SpriteRenderer::describe(ComponentRows<SpriteRenderer>&) {}

namespace {

// Sprites whose material has the wrong vertex layout, said once each (a slot
// that is allocated again may say it again).
LogOnce layoutReported;

} // namespace

void SpriteRenderer::staticInitialise() {}

void SpriteRenderer::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        layoutReported.forget(this);
        std::memset(m_vertices, 0, sizeof m_vertices);
        m_size = glm::vec2(1.0f);
        updateVertices();
    } else if (stage == INIT_DEF_APPLIED) {
        // "defaultMaterial" stands for the sprite's own default; a material
        // with another vertex layout would not fit the quad.
        const char* name = material();
        const bool fits = m_material && name != Symbols::defaultMaterial
            && RenderMask::getVertexSize(m_renderInfo.mask) == FloatsPerVertex;
        if (!fits)
            setMaterial(FixedSymbolize("textured"));
    }
}

void SpriteRenderer::setSize(const glm::vec2& size)
{
    SpriteRendererBase::setSize(size);
    updateVertices();
}

void SpriteRenderer::updateVertices()
{
    const float w = 0.5f * m_size.x;
    const float h = 0.5f * m_size.y;
    const float positions[VertexCount][2] = {{-w, -h}, {-w, h}, {w, -h}, {w, h}};
    for (uint32_t k = 0; k < VertexCount; ++k) {
        m_vertices[k * FloatsPerVertex + 0] = positions[k][0];
        m_vertices[k * FloatsPerVertex + 1] = positions[k][1];
    }
}

void SpriteRenderer::setFrame(uint32_t frame)
{
    SpriteRendererBase::setFrame(frame);
    updateTexCoords();
}

void SpriteRenderer::updateTexCoords()
{
    if (!m_texture)
        return;
    TextureManager* textures = Singleton<TextureManager>::instance();
    if (m_frameQuad >= textures->frameCount())
        return;
    const glm::vec2* corners = textures->frameCoordinates(m_frameQuad);
    for (uint32_t k = 0; k < VertexCount; ++k) {
        m_vertices[k * FloatsPerVertex + 2] = corners[k].x;
        m_vertices[k * FloatsPerVertex + 3] = corners[k].y;
    }
}

void SpriteRenderer::update(UpdateStage)
{
    if (!m_texture || !isInAnyCamera())
        return;
    // The quad holds four floats a vertex; a key of another layout (no
    // material loaded) would read past it or draw it wrong.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (layoutReported.first(this)) {
            const char* name = material();
            VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not 4; it is not drawn",
                              name ? name : "", RenderMask::getVertexSize(m_renderInfo.mask));
        }
        return;
    }
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices),
                                                       VertexCount);
}

} // namespace VRN
