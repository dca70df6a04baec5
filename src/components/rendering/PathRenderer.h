#pragma once
// Renderers that draw the Path components of their own node: an outline, the
// convex pieces of the outline as fans (one path or every path of the node),
// the points as one fan, or consecutive triples of points as triangles. They
// read the path and never change it. The flat members write bare positions
// in the node's space; the material and the blend colour colour them.
#include "components/geometry/ConvexDecomposition.h"
#include "components/rendering/RenderBase2D.h"

#include <cstdint>
#include <vector>

namespace VRN {

class Path;

// The Path a renderer draws: the node's Path named like the renderer, else
// (an unnamed renderer) the node's first Path; null when there is none.
Path* findRendererPath(const Component& renderer);

// Base of the renderers that draw one path.
class PathRenderer : public RenderBase2D {
    VRN_COMPONENT(PathRenderer)
public:
    struct Def : RenderBase2D::Def {};

    // Stage 0: line loop. Stage 1: a material of the member's floats a
    // vertex stays (whatever its name), else the member's default ("flat"
    // for two floats). Stage 2: the path.
    void init(void* data, InitStage stage) override;

    // The Path named like this renderer, else (unnamed) the node's first
    // Path; null when there is none (then the renderer draws nothing).
    Path* path() const { return m_path; }
    // The Path this renderer looks for on the node, or null.
    Path* findPath() const;

protected:
    // The stage-1 material rule with the member's own layout and default.
    void choosePathMaterial(uint32_t floatsPerVertex, const char* defaultName);
    // Whether the key holds the member's floats a vertex; said once per
    // component when it does not (nothing is drawn then).
    bool layoutFits(uint32_t floatsPerVertex) const;

    Path* m_path = nullptr;
    // The member's vertex layout and default material, set at stage 0.
    uint32_t m_floatsPerVertex = 2;
    const char* m_defaultMaterial = nullptr;
};

// Base of the renderers that draw every path of their node together.
class MultiPathRenderer : public RenderBase2D {
    VRN_COMPONENT(MultiPathRenderer)
public:
    struct Def : RenderBase2D::Def {};

    // As PathRenderer; stage 2 collects every Path of the node in order.
    void init(void* data, InitStage stage) override;

    const std::vector<Path*>& paths() const { return m_paths; }

protected:
    std::vector<Path*> m_paths;
};

// The convex pieces of outlines and one vertex list (x, y pairs) per piece,
// rebuilt from the pieces only when marked dirty.
class ConvexFill {
public:
    // Pieces a decomposition is asked for at most.
    static constexpr uint32_t MaxPieces = 64;

    void reset();
    // The path's pieces in place of the earlier ones; their number.
    int32_t cut(const Path& path);
    // Empties the pieces, then appends each path's; their number.
    int32_t cutAll(const std::vector<Path*>& paths);
    // Files each non-empty piece as its own face (a fan with the info's key).
    void file(RenderInfo& info);
    // Builds the vertex lists of the last cut now rather than when first
    // filed, so that their room is taken at load.
    void prepare()
    {
        if (m_dirty)
            rebuild();
    }

    int32_t pieceCount() const { return m_pieceCount; }
    const std::vector<b2Polygon>& pieces() const { return m_pieces; }
    // One list per piece (empty past the pieces of the last cut).
    const std::vector<std::vector<float>>& vertexLists() const { return m_lists; }
    bool dirty() const { return m_dirty; }

private:
    void rebuild();

    std::vector<b2Polygon> m_pieces;
    std::vector<std::vector<float>> m_lists;
    uint32_t m_listCount = 0; // lists in use; the rest keep their room
    int32_t m_pieceCount = 0;
    bool m_dirty = true;
};

// The path's points, as stored, as one closed line loop.
class OutlinePathRenderer : public PathRenderer {
    VRN_COMPONENT(OutlinePathRenderer)
public:
    struct Def : PathRenderer::Def {};
    static constexpr uint32_t FloatsPerVertex = 2;

    void init(void* data, InitStage stage) override;
    // No camera test: a visible outline files its face every frame.
    void update(UpdateStage stage);
};

// The path's area in convex pieces, each one triangle fan.
class FilledPathRenderer : public PathRenderer {
    VRN_COMPONENT(FilledPathRenderer)
public:
    struct Def : PathRenderer::Def {};
    static constexpr uint32_t FloatsPerVertex = 2;

    // Stage 2: the path is cut; without a piece the renderer hides itself.
    void init(void* data, InitStage stage) override;
    // Cuts the path again; whether there is a piece.
    bool onEdited(void* payload);
    void update(UpdateStage stage);

    const ConvexFill& fill() const { return m_fill; }

private:
    ConvexFill m_fill;
};

// The convex pieces of every path of the node.
class FilledMultiPathRenderer : public MultiPathRenderer {
    VRN_COMPONENT(FilledMultiPathRenderer)
public:
    struct Def : MultiPathRenderer::Def {};
    static constexpr uint32_t FloatsPerVertex = 2;

    void init(void* data, InitStage stage) override;
    bool onEdited(void* payload);
    void update(UpdateStage stage);

    const ConvexFill& fill() const { return m_fill; }

private:
    ConvexFill m_fill;
};

// The path's points plus its offset as one triangle fan (3 points or more).
class TriangleFanPathRenderer : public PathRenderer {
    VRN_COMPONENT(TriangleFanPathRenderer)
public:
    struct Settings {
        // Kept for the data; it changes nothing drawn.
        bool flat = true;
    };
    struct Def : PathRenderer::Def, Settings {};
    static constexpr uint32_t FloatsPerVertex = 2;

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

// Consecutive triples of the path's points (plus its offset) as separate
// triangles; points past the last full triple are not drawn.
class TrianglePathRenderer : public PathRenderer {
    VRN_COMPONENT(TrianglePathRenderer)
public:
    struct Def : PathRenderer::Def {};
    static constexpr uint32_t FloatsPerVertex = 2;

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);
};

} // namespace VRN
