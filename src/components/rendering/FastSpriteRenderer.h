#pragma once
// A sprite for many copies of one picture: the same quad as SpriteRenderer,
// filed from a copy kept in the component, with no per-type update hook for
// derived sprites. It draws through the textured vertex bucket like the
// sprite renderer (the static texture-coordinate bucket is not kept filled
// across texture loads, so it is not used).
#include "components/rendering/SpriteRendererBase.h"

namespace VRN {

class FastSpriteRenderer : public SpriteRendererBase {
    VRN_COMPONENT(FastSpriteRenderer)
public:
    struct Def : SpriteRendererBase::Def {};

    // Stage 0: triangle strip, a 1 x 1 quad. Stage 1: the zero-size rule,
    // then "textured" unless a named material of x, y, u, v vertices is set.
    void init(void* data, InitStage stage) override;

    void setSize(const glm::vec2& size) override;
    void setFrame(uint32_t frame) override;

    // Stage 512: files the quad when a texture is set and a camera sees it.
    void update(UpdateStage stage);

    const float* vertices() const { return m_vertices; }

private:
    float m_vertices[QuadVertices * QuadFloatsPerVertex] = {};
};

} // namespace VRN
