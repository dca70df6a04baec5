#pragma once
// Bezel: a frame texture drawn as a nine-cell grid around its node's
// content. The corner cells keep the margin's size (node units and texels
// alike), the edge cells stretch along one axis, the centre along both. On
// its first draw it grows to the node's bounding box plus the padding, and
// the grid is built once.
//
// LinkPointRenderer: the marker of a curve's control point. It keeps itself
// inactive: it only marks its node, which the curve renderer reads.
#include "components/rendering/SpriteRenderer.h"
#include "components/rendering/SpriteRendererBase.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {

class Bezel : public SpriteRendererBase {
    VRN_COMPONENT(Bezel)
public:
    struct Settings {
        glm::vec2 margin{2.0f, 2.0f};
        glm::vec2 padding{2.0f, 2.0f};
    };
    struct Def : SpriteRendererBase::Def, Settings {};
    static constexpr uint32_t Cells = 9;
    static constexpr uint32_t VerticesPerCell = 6;
    static constexpr uint32_t VertexCount = Cells * VerticesPerCell;
    static constexpr uint32_t FloatsPerVertex = 4; // x, y, u, v

    // Stage 0: triangles, dirty. Stage 1: the zero-size rule, a textured
    // material. Stage 2: the fit to the node's content.
    void init(void* data, InitStage stage) override;
    // Builds the grid on the first draw, then files it.
    void update(UpdateStage stage);
    // Grows to the content, then builds the nine cells; clears dirty.
    void updateFrame();
    // The six vertices of a cell at (x, y) of size (w, h) from the bezel's
    // minimum corner, showing the source rectangle (left, top, width,
    // height) in texels.
    void setRect(uint32_t cell, float x, float y, float w, float h, const glm::vec4& rect);

    const float* vertices() const { return m_vertices; }
    bool dirty() const { return m_dirty; }
    // The next update lays the frame out again (after its content changed).
    void setDirty() { m_dirty = true; }

    // Writing them does not rebuild the grid (see setDirty).
    const Settings& settings() const { return m_settings; }
    const glm::vec2& margin() const { return m_settings.margin; }
    void setMargin(const glm::vec2& margin) { m_settings.margin = margin; }
    const glm::vec2& padding() const { return m_settings.padding; }
    void setPadding(const glm::vec2& padding) { m_settings.padding = padding; }

private:
    void fitToContent();

    Settings m_settings;

    float m_vertices[VertexCount * FloatsPerVertex] = {};
    bool m_dirty = true;
};

class LinkPointRenderer : public SpriteRenderer {
    VRN_COMPONENT(LinkPointRenderer)
public:
    struct Def : SpriteRenderer::Def {};

    // Stage 1: the "linkPoint" marker, 2 x 2, layerZ 15, "textured", inactive.
    void init(void* data, InitStage stage) override;
    // Always inactive, whatever is asked.
    void setActive(bool active) override;
    // Asks setActive with the flag pointed to (the marker stays inactive).
    void onEditorToggled(void* flag);
    // Never reached while inactive; an editing tool that activates markers
    // gets them sized by the parent and upright.
    void update(UpdateStage stage) override;
};

} // namespace VRN
