#pragma once
// Fills the outline of a Path on its node with a texture laid across it in
// node space: the path is cut into convex pieces once (and again on
// request), each piece is one triangle fan whose texture coordinates depend
// only on the vertex position, a scale (node units a repetition of the
// texture covers, or a share of the path's size) and an offset. The texture
// repeats or clamps as the material's wrap mode says.
#include "components/rendering/PathRenderer.h"
#include "components/rendering/SpriteRendererBase.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Path;

class TexturedPathRenderer : public SpriteRendererBase {
    VRN_COMPONENT(TexturedPathRenderer)
public:
    struct Settings {
        glm::vec2 scale{1.0f, 1.0f};
        glm::vec2 offset{0.0f, 0.0f};
        bool relativeScale = false;
    };
    struct Def : SpriteRendererBase::Def, Settings {};
    // x, y, u, v.
    static constexpr uint32_t FloatsPerVertex = 4;

    // Stage 0: triangle fan, dirty. Stage 1: a textured material stays,
    // else "textured". Stage 2: the path is found and cut.
    void init(void* data, InitStage stage) override;

    // Cuts the path again; without a piece the renderer hides itself.
    void onEdited(void* payload);
    // Rebuilds the vertices when dirty and files one fan per piece, when
    // visible, textured and seen by a camera.
    void update(UpdateStage stage);

    const glm::vec2& scale() const { return m_settings.scale; }
    void setScale(const glm::vec2& scale);
    const glm::vec2& offset() const { return m_settings.offset; }
    void setOffset(const glm::vec2& offset);
    bool relativeScale() const { return m_settings.relativeScale; }
    void setRelativeScale(bool relative);

    Path* path() const { return m_path; }
    uint32_t polygonCount() const { return m_polygonCount; }
    // One array per piece: x, y, u, v for each vertex (valid after a draw).
    const std::vector<std::vector<float>>& vertexArrays() const { return m_arrays; }
    uint32_t arrayCount() const { return m_arrayCount; }
    bool dirty() const { return m_dirty; }

    const Settings& settings() const { return m_settings; }

private:
    void rebuild();

    Settings m_settings;

    Path* m_path = nullptr;
    std::vector<b2Polygon> m_polygons;
    std::vector<std::vector<float>> m_arrays;
    uint32_t m_arrayCount = 0;
    uint32_t m_polygonCount = 0;
    bool m_dirty = true;
};

} // namespace VRN
