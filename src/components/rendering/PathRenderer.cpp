/*
 * Registers the path renderer family and implements how it draws. Each member finds its Path at
 * tree build; the multi renderer collects every Path of the node instead. Each member then picks a
 * position-only material when the definition is applied, and each render update checks the mask's
 * vertex size before filing faces with the render manager. Outline, fan and triangle members copy
 * the path's points straight into a face the manager reserves. The filled members go through a
 * ConvexFill, which keeps the convex pieces and rebuilds one vertex list per piece only after a
 * cut marks it dirty. Stages run in order: INIT_ALLOCATED sets the mask, INIT_DEF_APPLIED the
 * material, and INIT_TREE_BUILT finds paths and, for filled members, cuts them.
 */
#include "components/rendering/PathRenderer.h"

#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "platform/Logger.h"

#include <algorithm>

namespace VRN {

// The abstract bases before their members: parents register first.
VRN_REGISTER_ABSTRACT_COMPONENT(PathRenderer, RenderBase2D)
VRN_REGISTER_ABSTRACT_COMPONENT(MultiPathRenderer, RenderBase2D)
VRN_REGISTER_COMPONENT(OutlinePathRenderer, PathRenderer, UPDATE_RENDER)
VRN_REGISTER_COMPONENT(FilledPathRenderer, PathRenderer, UPDATE_RENDER)
VRN_REGISTER_COMPONENT(FilledMultiPathRenderer, MultiPathRenderer, UPDATE_RENDER)
VRN_REGISTER_COMPONENT(TriangleFanPathRenderer, PathRenderer, UPDATE_RENDER)
VRN_REGISTER_COMPONENT(TrianglePathRenderer, PathRenderer, UPDATE_RENDER)

namespace {

constexpr uint32_t PathLineLoop = 2;
constexpr uint32_t PathTriangles = 4;
constexpr uint32_t PathTriangleFan = 6;
constexpr uint32_t FlatFloats = 2;

// Path renderers whose material has another vertex layout, said once each.
LogOnce pathLayoutReported;

// Stage 0 of every path renderer: the line loop and its bucket.
void initRenderKey(RenderInfo& info)
{
    // Sets the line loop and registers the mask with the render manager; the members' own
    // INIT_ALLOCATED branches run after this call and may set another mode.
    RenderMask::setPrimitiveMode(info.mask, PathLineLoop);
    Singleton<RenderManager>::instance()->registerMask(info.mask);
}

// A missing material, or one whose mask holds any vertex size other than two floats, falls back to
// "flat".
void choosePositionMaterial(RenderBase2D& render)
{
    // Unlike most renderers the family keeps "defaultMaterial" when it is
    // position-only.
    if (!render.materialObject() || RenderMask::getVertexSize(render.renderInfo().mask) != FlatFloats)
        render.setMaterial(FixedSymbolize("flat"));
}

} // namespace

// ---- PathRenderer ----------------------------------------------------------------

void PathRenderer::describe(ComponentRows<PathRenderer>&) {}

void PathRenderer::init(void* data, InitStage stage)
{
    // The base handles every stage first, so the fields and mask set below go on top of what
    // RenderBase2D::init left.
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Clears this component's entry in the once-log that layoutFits consults, so its layout
        // warning is counted afresh for this component.
        pathLayoutReported.forget(this);
        m_path = nullptr;
        m_floatsPerVertex = FlatFloats;
        m_defaultMaterial = FixedSymbolize("flat");
        initRenderKey(m_renderInfo);
    } else if (stage == INIT_DEF_APPLIED) {
        // Both arguments were set at INIT_ALLOCATED to two floats and "flat", so this takes the
        // position-only branch of choosePathMaterial.
        choosePathMaterial(m_floatsPerVertex, m_defaultMaterial);
    } else if (stage == INIT_TREE_BUILT) {
        // This code finds the path only here, at tree build; a null result makes every update
        // return early.
        m_path = findPath();
        if (!m_path) {
            const char* wanted = name();
            // For a renderer named rim the message reads: no Path named "rim" on the node; an
            // unnamed renderer drops the quoted part.
            VRN_COMPONENT_LOG(Warning, "no Path%s%s%s on the node; nothing is drawn", wanted ? " named \"" : "",
                              wanted ? wanted : "", wanted ? "\"" : "");
        }
    }
}

Path* findRendererPath(const Component& renderer)
{
    if (!renderer.owner)
        return nullptr;
    const unsigned type = static_cast<unsigned>(Path::_info.id);
    const char* name = renderer.name();
    // A non-empty name selects the Path by symbol; a null or empty name takes the node's Path of
    // that type through getComponent.
    Component* found = name && *name ? renderer.owner->getComponentBySymbol(type, Symbolize(name), false)
                                     : renderer.owner->getComponent(type);
    return static_cast<Path*>(found);
}

Path* PathRenderer::findPath() const { return findRendererPath(*this); }

void PathRenderer::choosePathMaterial(uint32_t floatsPerVertex, const char* defaultName)
{
    // Every member shown sets two floats at INIT_ALLOCATED, so the general branch below is reached
    // only with another layout.
    if (floatsPerVertex == FlatFloats) {
        choosePositionMaterial(*this);
        return;
    }
    // The members with a layout of their own keep a named material of that
    // layout and otherwise take their own default.
    if (!m_material || RenderMask::getVertexSize(m_renderInfo.mask) != floatsPerVertex)
        setMaterial(defaultName);
}

bool PathRenderer::layoutFits(uint32_t floatsPerVertex) const
{
    // The vertex size in the mask comes from the material chosen at INIT_DEF_APPLIED; on a
    // mismatch the caller files nothing, since the floats it writes would not fit that layout.
    const uint32_t size = RenderMask::getVertexSize(m_renderInfo.mask);
    if (size == floatsPerVertex)
        return true;
    // Gates the warning so that a mismatch lasting every frame is logged once per component, not
    // once per update.
    if (pathLayoutReported.first(this)) {
        const char* name = material();
        VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not %u; it is not drawn", name ? name : "",
                          size, floatsPerVertex);
    }
    return false;
}

// ---- MultiPathRenderer -----------------------------------------------------------

void MultiPathRenderer::describe(ComponentRows<MultiPathRenderer>&) {}

void MultiPathRenderer::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Emptied here and again before collecting, so a renderer whose node has no owner at tree
        // build keeps an empty list and draws nothing.
        m_paths.clear();
        initRenderKey(m_renderInfo);
    } else if (stage == INIT_DEF_APPLIED) {
        choosePositionMaterial(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_paths.clear();
        std::vector<Component*> found;
        // Paths go into m_paths in the order the node returns them, which is the order their
        // pieces are cut.
        owner->getComponentsThatImplement(&found, static_cast<unsigned>(Path::_info.id));
        for (Component* component : found)
            m_paths.push_back(static_cast<Path*>(component));
    }
}

// ---- ConvexFill ------------------------------------------------------------------

void ConvexFill::reset()
{
    m_pieces.clear();
    m_listCount = 0;
    m_pieceCount = 0;
    // Marked dirty even though empty, so the next prepare or file runs rebuild and clears the
    // lists in use.
    m_dirty = true;
}

int32_t ConvexFill::cut(const Path& path)
{
    // The decomposition is capped at MaxPieces, and the count kept is what getConvexPolygons
    // returns; dirty makes the next file rebuild the vertex lists from the new pieces.
    m_pieceCount = static_cast<int32_t>(path.getConvexPolygons(&m_pieces, MaxPieces));
    m_dirty = true;
    return m_pieceCount;
}

int32_t ConvexFill::cutAll(const std::vector<Path*>& paths)
{
    m_pieceCount = 0;
    m_pieces.clear();
    // Null entries are skipped; every path appends to the same piece vector, so the pieces stay in
    // path order and the count is the sum over the paths.
    for (const Path* path : paths)
        if (path)
            m_pieceCount += static_cast<int32_t>(path->appendConvexPolygons(&m_pieces, MaxPieces));
    m_dirty = true;
    return m_pieceCount;
}

void ConvexFill::rebuild()
{
    // The lists keep their room from one rebuild to the next.
    if (m_lists.size() < m_pieces.size())
        m_lists.resize(m_pieces.size());
    m_listCount = static_cast<uint32_t>(m_pieces.size());
    for (std::size_t i = m_pieces.size(); i < m_lists.size(); ++i)
        m_lists[i].clear();
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const b2Polygon& piece = m_pieces[i];
        std::vector<float>& list = m_lists[i];
        list.clear();
        // Copies no more vertices than the piece stores: with vertexCount 5 but only 4 x values, 4
        // vertices are copied.
        const int32_t count = std::min<int32_t>(piece.vertexCount, static_cast<int32_t>(std::min(piece.x.size(), piece.y.size())));
        for (int32_t k = 0; k < count; ++k) {
            list.push_back(piece.x[static_cast<std::size_t>(k)]);
            list.push_back(piece.y[static_cast<std::size_t>(k)]);
        }
    }
    m_dirty = false;
}

void ConvexFill::file(RenderInfo& info)
{
    // After a cut, the first file pays for the copy unless prepare already did it at load.
    if (m_dirty)
        rebuild();
    RenderManager* renderManager = Singleton<RenderManager>::instance();
    for (uint32_t i = 0; i < m_listCount; ++i) {
        const std::vector<float>& list = m_lists[i];
        // An empty list, a piece with no usable vertex, files nothing; each list is its own face,
        // so pieces never share a fan.
        if (list.size() < 2)
            continue;
        // The vertex count is the floats over two, matching the two-float layout the callers
        // checked before calling file.
        renderManager->registerFace(info, list.data(), static_cast<uint32_t>(list.size() / 2));
    }
}

// ---- OutlinePathRenderer ---------------------------------------------------------

void OutlinePathRenderer::describe(ComponentRows<OutlinePathRenderer>&) {}

void OutlinePathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    // Sets the line loop again after the base, so the outline's mode does not depend on
    // initRenderKey.
    if (stage == INIT_ALLOCATED)
        RenderMask::setPrimitiveMode(m_renderInfo.mask, PathLineLoop);
}

void OutlinePathRenderer::update(UpdateStage)
{
    // A renderer that is hidden, has no path or has a material of another layout files nothing.
    if (!visible() || !m_path || !layoutFits(FloatsPerVertex))
        return;
    const std::vector<glm::vec2>& points = m_path->points();
    const uint32_t n = static_cast<uint32_t>(points.size());
    float* out = nullptr;
    // The manager reserves n vertices and returns where to write them; if it refuses or gives a
    // null pointer, nothing is written.
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &out, n) || !out)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        // Points are written as stored, without the path's offset, unlike the fan and triangle
        // members.
        out[2 * i] = points[i].x;
        out[2 * i + 1] = points[i].y;
    }
}

// ---- FilledPathRenderer ----------------------------------------------------------

void FilledPathRenderer::describe(ComponentRows<FilledPathRenderer>&) {}

void FilledPathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        RenderMask::setPrimitiveMode(m_renderInfo.mask, PathTriangleFan);
        m_fill.reset();
    } else if (stage == INIT_TREE_BUILT && m_path) {
        // Runs only after PathRenderer::init set m_path above; prepare then builds the vertex
        // lists now, so the first drawn frame does not allocate them.
        onEdited(nullptr);
        m_fill.prepare();
    }
}

bool FilledPathRenderer::onEdited(void*)
{
    if (!m_path)
        return false;
    const bool any = m_fill.cut(*m_path) >= 1;
    // Can only hide: a renderer already hidden stays hidden here, even when the new cut has
    // pieces.
    setVisible(visible() && any);
    return any;
}

void FilledPathRenderer::update(UpdateStage)
{
    if (!m_path || !isInAnyCamera() || !layoutFits(FloatsPerVertex))
        return;
    // The lists are reused each frame; only a cut through onEdited makes the next file rebuild
    // them.
    m_fill.file(m_renderInfo);
}

// ---- FilledMultiPathRenderer -----------------------------------------------------

void FilledMultiPathRenderer::describe(ComponentRows<FilledMultiPathRenderer>&) {}

namespace {
LogOnce multiLayoutReported;
}

void FilledMultiPathRenderer::init(void* data, InitStage stage)
{
    MultiPathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        multiLayoutReported.forget(this);
        RenderMask::setPrimitiveMode(m_renderInfo.mask, PathTriangleFan);
        m_fill.reset();
    } else if (stage == INIT_TREE_BUILT) {
        // Runs even when no path was found: cutAll then yields zero pieces and the renderer hides
        // itself.
        onEdited(nullptr);
        m_fill.prepare();
    }
}

bool FilledMultiPathRenderer::onEdited(void*)
{
    const bool any = m_fill.cutAll(m_paths) > 0;
    setVisible(visible() && any);
    return any;
}

void FilledMultiPathRenderer::update(UpdateStage)
{
    if (!isInAnyCamera())
        return;
    // Not a PathRenderer, so it checks the mask itself and keeps its own once-log,
    // multiLayoutReported.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (multiLayoutReported.first(this))
            VRN_COMPONENT_LOG(Warning, "material \"%s\" is not position-only; it is not drawn",
                              material() ? material() : "");
        return;
    }
    m_fill.file(m_renderInfo);
}

// ---- TriangleFanPathRenderer -----------------------------------------------------

void TriangleFanPathRenderer::describe(ComponentRows<TriangleFanPathRenderer>& rows)
{
    // Binds the flat setting under the property name "flat"; no update reads it.
    rows.settings<&TriangleFanPathRenderer::m_settings>().bind<&Settings::flat>(PropertyType::boolType, "flat");
}

void TriangleFanPathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Resets the settings to their defaults before the definition is applied.
        m_settings = Settings();
        RenderMask::setPrimitiveMode(m_renderInfo.mask, PathTriangleFan);
    }
}

namespace {

// The first n points plus the offset into a reserved face of n vertices.
void fileOffsetPoints(RenderInfo& info, const Path& path, uint32_t n)
{
    float* out = nullptr;
    if (!Singleton<RenderManager>::instance()->registerFace(info, &out, n) || !out)
        return;
    const std::vector<glm::vec2>& points = path.points();
    const glm::vec2 offset = path.offset();
    for (uint32_t i = 0; i < n; ++i) {
        // Each point is shifted by the path's offset: point (1, 2) with offset (10, 0) is written
        // as (11, 2).
        out[2 * i] = points[i].x + offset.x;
        out[2 * i + 1] = points[i].y + offset.y;
    }
}

} // namespace

void TriangleFanPathRenderer::update(UpdateStage)
{
    // Fewer than three points make no triangle, so nothing is filed.
    if (!m_path || m_path->pointCount() < 3 || !isInAnyCamera() || !layoutFits(FloatsPerVertex))
        return;
    fileOffsetPoints(m_renderInfo, *m_path, m_path->pointCount());
}

// ---- TrianglePathRenderer --------------------------------------------------------

void TrianglePathRenderer::describe(ComponentRows<TrianglePathRenderer>&) {}

void TrianglePathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED)
        RenderMask::setPrimitiveMode(m_renderInfo.mask, PathTriangles);
}

void TrianglePathRenderer::update(UpdateStage)
{
    if (!m_path || !isInAnyCamera())
        return;
    // Rounds down to whole triangles: 7 points give m = 6, two triangles, and the seventh point is
    // left out; 2 points give 0, and nothing is drawn.
    const uint32_t m = 3 * (m_path->pointCount() / 3);
    if (m < 3 || !layoutFits(FloatsPerVertex))
        return;
    fileOffsetPoints(m_renderInfo, *m_path, m);
}

} // namespace VRN
