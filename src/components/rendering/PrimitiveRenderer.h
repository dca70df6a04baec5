#pragma once
// Base of the untextured render components: their vertices are positions
// only, drawn in the blend colour, with the "flat" material unless another
// material of position-only vertices is named.
#include "components/rendering/RenderBase2D.h"

namespace VRN {

class PrimitiveRenderer : public RenderBase2D {
    VRN_COMPONENT(PrimitiveRenderer)
public:
    struct Def : RenderBase2D::Def {};

    static constexpr uint32_t FloatsPerVertex = 2; // x, y

    // Stage 0: triangle strip, the position-only bucket. Stage 1: the
    // material choice. The size is not defaulted.
    void init(void* data, InitStage stage) override;
};

// A rectangle of the component's size centred on its node, in the blend
// colour.
class RectRenderer : public PrimitiveRenderer {
    VRN_COMPONENT(RectRenderer)
public:
    struct Def : PrimitiveRenderer::Def {};

    static constexpr uint32_t VertexCount = 4;

    // Rebuilds the rectangle: left-bottom, left-top, right-bottom, right-top.
    void setSize(const glm::vec2& size) override;

    // Stage 512: files the rectangle when a camera sees it.
    void update(UpdateStage stage);

    const float* vertices() const { return m_vertices; }

private:
    float m_vertices[VertexCount * FloatsPerVertex] = {};
};

} // namespace VRN
