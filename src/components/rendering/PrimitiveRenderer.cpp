/*
 * Registers the primitive renderers and builds the rectangle. Init gives every primitive a
 * triangle-strip mask and a material choice for two-float vertices. setSize recomputes the four
 * corners, and each render update files them when the layout fits and a camera sees the rectangle.
 */
#include "components/rendering/PrimitiveRenderer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

namespace VRN {

// The abstract base before the rectangle: parents register first.
VRN_REGISTER_ABSTRACT_COMPONENT(PrimitiveRenderer, RenderBase2D)
VRN_REGISTER_COMPONENT(RectRenderer, PrimitiveRenderer, UPDATE_RENDER)

void PrimitiveRenderer::describe(ComponentRows<PrimitiveRenderer>&) {}

void PrimitiveRenderer::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        RenderMask::setPrimitiveMode(m_renderInfo.mask, 5); // triangle strip
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_DEF_APPLIED) {
        chooseMaterial(FloatsPerVertex, FixedSymbolize("flat"));
    }
}

void RectRenderer::describe(ComponentRows<RectRenderer>&) {}

void RectRenderer::setSize(const glm::vec2& size)
{
    PrimitiveRenderer::setSize(size);
    // The corners use the size the base just stored: size (4, 2) gives w 2 and h 1, so the corners
    // are (-2, -1), (-2, 1), (2, -1), (2, 1), a strip of two triangles.
    const float w = 0.5f * m_size.x;
    const float h = 0.5f * m_size.y;
    const float corners[VertexCount * FloatsPerVertex] = {-w, -h, -w, h, w, -h, w, h};
    for (uint32_t i = 0; i < VertexCount * FloatsPerVertex; ++i)
        m_vertices[i] = corners[i];
}

void RectRenderer::update(UpdateStage)
{
    // A key of another layout would read past the rectangle.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex || !isInAnyCamera())
        return;
    // Files the four stored corners, which change only through setSize.
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices),
                                                       VertexCount);
}

} // namespace VRN
