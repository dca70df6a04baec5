#pragma once
// Two path renderers with geometry of their own: the trishape, a fan of
// triangles from the node's origin to every edge of the path shaded full,
// half and a third in turn; and the decorated path, textured quads (grass
// tufts and the like) along the path's segments, placed and sized at random
// by a generator seeded with the node's slot, so a path is decorated the same
// at every rebuild.
#include "components/rendering/PathRenderer.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Texture;

class TrishapePathRenderer : public PathRenderer {
    VRN_COMPONENT(TrishapePathRenderer)
public:
    struct Def : PathRenderer::Def {};
    // Position and colour (r, g, b, a).
    static constexpr uint32_t FloatsPerVertex = 6;

    // Stage 0: triangles. Stage 1: a material with vertex colours stays,
    // else "vertexColor".
    void init(void* data, InitStage stage) override;
    // No camera test; 3 n vertices for n points (2 or more).
    void update(UpdateStage stage);
};

class DecoratedPathRenderer : public PathRenderer {
    VRN_COMPONENT(DecoratedPathRenderer)
public:
    struct Settings {
        glm::vec2 segmentSize{5.0f, 5.0f};
        float density = 1.5f;
        float textureOffset = 0.0f;
    };
    // The texture lives with the texture manager: only the record holds its
    // name as a field.
    struct Def : PathRenderer::Def, Settings {
        Def();
        const char* texture = nullptr; // "defaultTexture"
    };
    // Position and texture coordinates.
    static constexpr uint32_t FloatsPerVertex = 4;
    static constexpr uint32_t VerticesPerDecoration = 6;

    // Stage 0: triangles, no texture, dirty. Stage 1: a textured material
    // stays, else "textured". Stage 2: listens to the node's "onPathEdited".
    void init(void* data, InitStage stage) override;
    // Stops listening to the node's edits.
    void deInit() override;

    // Rebuilds the decorations now (the payload is ignored).
    void onEdited(void* payload);
    // Rebuilds when dirty (also while invisible), then files the
    // decorations when visible; no camera test.
    void update(UpdateStage stage);

    void setTexture(const char* name);
    void setTexture(Texture* texture);
    const char* texture() const;

    const std::vector<float>& vertices() const { return m_vertices; }
    uint32_t vertexCount() const { return m_vertexCount; }
    bool dirty() const { return m_dirty; }

    const Settings& settings() const { return m_settings; }
    // Decorations per unit of path length; used at the next rebuild.
    void setDensity(float density) { m_settings.density = density; }

private:
    Settings m_settings;
    std::vector<float> m_vertices;
    uint32_t m_vertexCount = 0;
    Texture* m_texture = nullptr; // the texture manager's
    const char* m_textureName = nullptr;
    bool m_dirty = true;
    bool m_listening = false;
};

} // namespace VRN
