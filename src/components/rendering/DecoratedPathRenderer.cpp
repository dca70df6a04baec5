/*
 * Builds the vertices for two path renderers. The trishape writes a fresh triangle fan into the
 * render manager's buffer every frame. The decorated renderer builds textured quads into
 * m_vertices only when dirty or when the node raises "onPathEdited", and each frame hands that
 * stored array over. Decorations come from two passes over the path's segments. The first counts
 * them, capped by what one face may hold, to reserve the array; the second draws random sizes and
 * spacings from a generator seeded with the node's slot and writes six vertices per quad.
 */
#include "components/rendering/DecoratedPathRenderer.h"

#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "memory/PoolHandle.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

namespace VRN {

VRN_REGISTER_COMPONENT(TrishapePathRenderer, PathRenderer, UPDATE_RENDER)
VRN_REGISTER_COMPONENT(DecoratedPathRenderer, PathRenderer, UPDATE_RENDER)

namespace {

// Set as the primitive mode of both renderers' masks; both write their vertices three per
// triangle.
constexpr uint32_t DecoratedTriangles = 4;

// The decorations' own generator: draws from 0 to RandomMax like the C
// library's, without touching the sequence every other caller shares.
constexpr double RandomMax = 2147483647.0;

class DecorationRandom {
public:
    explicit DecorationRandom(uint32_t seed)
        : m_engine(seed)
    {
    }
    // mt19937 yields 32-bit values; dropping the low bit leaves 0 to 2^31 - 1, which equals
    // RandomMax, so next() / RandomMax lies in [0, 1].
    double next() { return static_cast<double>(m_engine() >> 1); }

private:
    std::mt19937 m_engine;
};

// Renderers whose density leaves no decoration, said once each.
LogOnce densityReported;
// Each is cleared for a component at allocation, so that component's first warning of each kind is
// reported.
LogOnce decorationsReported;

} // namespace

// ---- TrishapePathRenderer --------------------------------------------------------

void TrishapePathRenderer::describe(ComponentRows<TrishapePathRenderer>&) {}

void TrishapePathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // The family's rule would leave a position-only material, which holds
        // a third of the floats each vertex is written with.
        m_floatsPerVertex = FloatsPerVertex;
        m_defaultMaterial = FixedSymbolize("vertexColor");
        RenderMask::setPrimitiveMode(m_renderInfo.mask, DecoratedTriangles);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    }
}

void TrishapePathRenderer::update(UpdateStage)
{
    if (!visible() || !m_path)
        return;
    const std::vector<glm::vec2>& points = m_path->points();
    const uint32_t n = static_cast<uint32_t>(points.size());
    if (n < 2 || !layoutFits(FloatsPerVertex))
        return;
    float* out = nullptr;
    // The face reserves 3 n vertices of FloatsPerVertex floats; without space nothing is written.
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &out, 3 * n) || !out)
        return;
    const glm::vec2 offset = m_path->offset();
    const glm::vec4 c = blendColor();
    // Edge i joins point i to point i + 1, the last wrapping to point 0, and its third corner is
    // the local origin (0, 0), not shifted by the offset. The r, g and b channels are divided by
    // 1, 2, 3 in turn: edge 4 gets k = 2 and half brightness, with alpha unchanged.
    for (uint32_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i % 3 + 1);
        const glm::vec2 a = points[i] + offset;
        const glm::vec2 b = points[(i + 1) % n] + offset;
        const glm::vec2 corners[3] = {a, b, glm::vec2(0.0f)};
        for (const glm::vec2& corner : corners) {
            *out++ = corner.x;
            *out++ = corner.y;
            *out++ = c.r / k;
            *out++ = c.g / k;
            *out++ = c.b / k;
            *out++ = c.a;
        }
    }
}

// ---- DecoratedPathRenderer -------------------------------------------------------

DecoratedPathRenderer::Def::Def()
    : texture(Symbols::defaultTexture)
{
}

void DecoratedPathRenderer::describe(ComponentRows<DecoratedPathRenderer>& rows)
{
    using SetByName = void (DecoratedPathRenderer::*)(const char*);
    rows.settings<&DecoratedPathRenderer::m_settings>()
        .bind<&Settings::segmentSize>(PropertyType::V2f, "segmentsize")
        .bind<&Settings::density>(PropertyType::f32, "density")
        .bind<&Settings::textureOffset>(PropertyType::f32, "textureOffset");
    // The texture is bound through a getter and a setter rather than a settings field; the cast
    // picks the by-name overload of setTexture.
    rows.bind<&Def::texture, &DecoratedPathRenderer::texture,
              static_cast<SetByName>(&DecoratedPathRenderer::setTexture)>(PropertyType::symbol, "texture");
}

void DecoratedPathRenderer::init(void* data, InitStage stage)
{
    PathRenderer::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        densityReported.forget(this);
        decorationsReported.forget(this);
        m_texture = nullptr;
        m_textureName = nullptr;
        m_vertices.clear();
        m_vertexCount = 0;
        m_dirty = true;
        m_listening = false;
        m_floatsPerVertex = FloatsPerVertex;
        m_defaultMaterial = Symbols::textured;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, DecoratedTriangles);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_TREE_BUILT && owner && !m_listening) {
        // Scoped by the node's handle, as the path actions raise it.
        if (EventSignal* edited = Singleton<EventManager>::instance()->getEvent(owner->handle, "onPathEdited")) {
            edited->connectMethod<DecoratedPathRenderer, &DecoratedPathRenderer::onEdited>(this);
            // m_listening prevents a second connection and tells deInit there is a connection to
            // drop.
            m_listening = true;
        }
    }
}

void DecoratedPathRenderer::deInit()
{
    // The receiver is disconnected only while the event manager still exists.
    if (m_listening && Singleton<EventManager>::exists())
        Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_listening = false;
    PathRenderer::deInit();
}

void DecoratedPathRenderer::setTexture(const char* name)
{
    // The name is kept so texture() can still answer with it when the manager returns no texture.
    m_textureName = name;
    setTexture(Singleton<TextureManager>::instance()->getFor({this, "texture"}, name));
}

void DecoratedPathRenderer::setTexture(Texture* texture)
{
    m_texture = texture;
    // With no texture, the mask gets texture 0.
    RenderMask::setTexture(m_renderInfo.mask, texture ? texture->glTexture : 0);
}

const char* DecoratedPathRenderer::texture() const { return m_texture ? m_texture->name : m_textureName; }

void DecoratedPathRenderer::onEdited(void*)
{
    const uint32_t n = m_path ? m_path->pointCount() : 0;
    // Fewer than two points make no segment. The dirty flag is cleared so update does not retry
    // every frame.
    if (n < 2) {
        m_dirty = false;
        return;
    }
    const std::vector<glm::vec2>& points = m_path->points();
    const float density = m_settings.density;
    // A density of zero or less (or not a number) would ask for endless
    // decorations: none are made.
    const bool usable = density > 0.0f && std::isfinite(density);
    if (!usable && densityReported.first(this))
        VRN_COMPONENT_LOG(Warning, "density %g makes no decorations", static_cast<double>(density));

    // n segments, the last from the last point back to point 0; the points
    // as stored, without the path's offset.
    auto countOf = [&](uint32_t i) -> uint32_t {
        if (!usable)
            return 0;
        // Not a number (points from bad data) counts as no length.
        const float len = glm::length(points[(i + 1) % n] - points[i]);
        if (!(len >= FLT_EPSILON))
            return 0;
        // A segment 10 long with density 1.5 holds floor(6.67) = 6 decorations. The cap keeps the
        // conversion to an integer in range.
        const float count = std::floor(len / density);
        return count < static_cast<float>(RenderManager::BucketCapacity) ? static_cast<uint32_t>(count)
                                                                          : RenderManager::BucketCapacity;
    };
    // A face holds at most a bucket's vertices; decorations past that are
    // not built.
    const uint32_t maxDecorations = RenderManager::BucketCapacity / VerticesPerDecoration;
    uint32_t decorations = 0;
    // The first pass totals the decorations, saturating at maxDecorations, only to size the
    // reservation and decide the warning.
    for (uint32_t i = 0; i < n && decorations < maxDecorations; ++i)
        decorations = std::min(maxDecorations, decorations + countOf(i));
    if (decorations == maxDecorations && decorationsReported.first(this))
        VRN_COMPONENT_LOG(Warning, "density %g asks for %u decorations or more; those past them are not built",
                          static_cast<double>(density), maxDecorations);
    m_vertices.clear();
    m_vertices.reserve(static_cast<std::size_t>(decorations) * VerticesPerDecoration * FloatsPerVertex);

    // The same slot gives the same sequence, so rebuilding an unchanged path gives identical
    // decorations.
    DecorationRandom random(Handle::slot(owner ? owner->handle : 0));
    const glm::vec2 size = m_settings.segmentSize;
    const float o = m_settings.textureOffset;
    uint32_t built = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const glm::vec2 start = points[i];
        const glm::vec2 d = points[(i + 1) % n] - start;
        const float len = glm::length(d);
        const glm::vec2 e = len > 0.0f ? d / len : glm::vec2(0.0f);
        // A direction of (1, 0) with segmentSize (5, 5) gives along (5, 0) and across (0, 5). A
        // zero-length segment leaves both at zero.
        glm::vec2 along(size.x * e.x, size.y * e.y);
        glm::vec2 across(-size.x * e.y, size.y * e.x);
        // Two draws for every segment, also one without decorations, so
        // later segments keep their tufts whatever this one's length.
        const double r1 = random.next();
        const double r2 = random.next();
        // The count is limited to what remains of the cap, so built never exceeds maxDecorations.
        const uint32_t count = std::min(countOf(i), maxDecorations - built);
        if (count == 0)
            continue;
        // For each segment, along is scaled into [0.8, 1.0] and across into [0.85, 1.15].
        along *= static_cast<float>(r1 / RandomMax * 0.2 + 0.8);
        across *= static_cast<float>(r2 / RandomMax * 0.3 + 0.85);
        for (uint32_t k = 0; k < count; ++k) {
            // Decoration k starts t * density * k along the segment, with t in [0.6, 1.0]. Since
            // count = floor(len / density), the last start is at most density * (count - 1) < len
            // from the segment's start.
            const float t = static_cast<float>(random.next() / RandomMax * 0.4 + 0.6);
            const glm::vec2 q = start + e * (t * density * static_cast<float>(k));
            // The quad is two triangles, (q, q+across, q+across+along) and (q, q+across+along,
            // q+along). u runs 0 to 1 along the segment; v runs from o + 1 at the base to o on the
            // far side.
            const glm::vec2 corners[VerticesPerDecoration] = {q, q + across, q + across + along,
                                                              q, q + across + along, q + along};
            const float u[VerticesPerDecoration] = {0, 0, 1, 0, 1, 1};
            const float v[VerticesPerDecoration] = {o + 1, o, o, o + 1, o, o + 1};
            for (uint32_t j = 0; j < VerticesPerDecoration; ++j) {
                m_vertices.push_back(corners[j].x);
                m_vertices.push_back(corners[j].y);
                m_vertices.push_back(u[j]);
                m_vertices.push_back(v[j]);
            }
        }
        built += count;
    }
    m_vertexCount = built * VerticesPerDecoration;
    m_dirty = false;
}

void DecoratedPathRenderer::update(UpdateStage)
{
    if (!m_path)
        return;
    // The rebuild runs before the visibility test, so the vertices stay current while the renderer
    // is hidden.
    if (m_dirty)
        onEdited(nullptr);
    if (!visible() || m_vertexCount == 0 || !layoutFits(FloatsPerVertex))
        return;
    // The stored array is handed over as m_vertexCount vertices of FloatsPerVertex floats each.
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices.data()),
                                                       m_vertexCount);
}

} // namespace VRN
