#pragma once
// A sprite: a quad of the component's size centred on its node, showing one
// frame of its texture, drawn as one triangle strip.
#include "components/rendering/SpriteRendererBase.h"

namespace VRN {

class SpriteRenderer : public SpriteRendererBase {
    VRN_COMPONENT(SpriteRenderer)
public:
    struct Def : SpriteRendererBase::Def {};

    static constexpr uint32_t VertexCount = 4;
    static constexpr uint32_t FloatsPerVertex = 4; // x, y, u, v

    // Stage 0: a 1 x 1 quad. Stage 1: the zero-size rule, then a material
    // with texture coordinates ("textured" unless one is set that fits).
    void init(void* data, InitStage stage) override;

    // Rebuilds the quad's positions.
    void setSize(const glm::vec2& size) override;
    // The base's frame choice, then the quad's texture coordinates.
    void setFrame(uint32_t frame) override;
    void updateVertices();
    void updateTexCoords();

    // Stage 512: files the quad when a texture is set and a camera sees it.
    virtual void update(UpdateStage stage);

    // Callbacks for data that shows and hides a sprite by event.
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // Left-bottom, left-top, right-bottom, right-top; x, y, u, v each.
    const float* vertices() const { return m_vertices; }

private:
    float m_vertices[VertexCount * FloatsPerVertex] = {};
};

} // namespace VRN
