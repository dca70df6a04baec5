/*
 * Keeps one sprite quad's vertices inside the component and files that copy each frame. A size
 * change rewrites only its positions, and a frame change only its texture coordinates.
 */
#include "components/rendering/FastSpriteRenderer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

#include <cstring>

namespace VRN {

VRN_REGISTER_COMPONENT(FastSpriteRenderer, SpriteRendererBase, UPDATE_RENDER)

void FastSpriteRenderer::describe(ComponentRows<FastSpriteRenderer>&) {}

void FastSpriteRenderer::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        std::memset(m_vertices, 0, sizeof m_vertices);
        m_size = glm::vec2(1.0f);
        // The quad starts at 1 x 1, so it has positions before any size is set.
        quadPositions(m_vertices, m_size);
    } else if (stage == INIT_DEF_APPLIED) {
        chooseMaterial(QuadFloatsPerVertex, Symbols::textured);
    }
}

void FastSpriteRenderer::setSize(const glm::vec2& size)
{
    SpriteRendererBase::setSize(size);
    // The base call updates m_size first, so the positions are rebuilt from the new size.
    quadPositions(m_vertices, m_size);
}

void FastSpriteRenderer::setFrame(uint32_t frame)
{
    SpriteRendererBase::setFrame(frame);
    quadTexCoords(m_vertices);
}

void FastSpriteRenderer::update(UpdateStage)
{
    // A key of another layout would read past the quad.
    if (!m_texture || RenderMask::getVertexSize(m_renderInfo.mask) != QuadFloatsPerVertex || !isInAnyCamera())
        return;
    // The quad's QuadVertices vertices are filed straight from the member array.
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices),
                                                       QuadVertices);
}

} // namespace VRN
