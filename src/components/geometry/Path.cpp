/*
 * Implements the point-list outline component. Edits work on the shared point vector in
 * m_settings, and most of them end in resize. resize may first reverse the points (modernize),
 * then refreshes the size and m_center from the points' bounding box. With autoCenter it also
 * moves the node and shifts the points so that the centre becomes the origin. Sampling reads the
 * list without changing it, and decompose hands it to DecomposeConvex for convex pieces. The three
 * LogOnce flags let each warning appear once per object.
 */
#include "components/geometry/Path.h"

#include "components/geometry/ConvexDecomposition.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <glm/mat3x2.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(Path, Spatial2d, UPDATE_NONE)

namespace {

// Shared by all paths and keyed by object through first(this); init forgets this object's entries
// at allocation, so the next path that takes the slot warns again.
LogOnce hugeOutlineReported;
LogOnce tooManyPointsReported;
LogOnce tooManyPiecesReported;

} // namespace

void Path::describe(ComponentRows<Path>& rows)
{
    rows.settings<&Path::m_settings>()
        .bind<&Settings::points>(PropertyType::V2fArray, "points", "visible=false")
        .bind<&Settings::closed>(PropertyType::boolType, "closed")
        .bind<&Settings::autoreverse>(PropertyType::boolType, "autoreverse")
        .bind<&Settings::autoCenter>(PropertyType::boolType, "autoCenter")
        .bind<&Settings::offset>(PropertyType::V2f, "offset");
    rows.objectTable().callback<&Path::reverse>("reverse");
}

void Path::staticInitialise()
{
    // The pool for this component type is recreated with PoolCapacity (2048) slots.
    Singleton<ComponentManager>::instance()->recreatePool(_info.id, PoolCapacity);
}

void Path::create()
{
    m_settings.points.reserve(PointRoom);
}

void Path::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        hugeOutlineReported.forget(this);
        tooManyPointsReported.forget(this);
        tooManyPiecesReported.forget(this);
        // Pooled objects are reused.
        m_settings.points.clear();
        m_settings.points.reserve(PointRoom);
        m_center = glm::vec2(0.0f);
        m_size = glm::vec2(0.0f);
        resetProperties(_info);
    } else if (stage == INIT_DEF_APPLIED) {
        // Only a path still empty after its definition is applied gets this triangle. Its signed
        // area is +9.6 (base 4, height 4.8), so with autoreverse the resize below reverses it.
        if (m_settings.points.empty())
            m_settings.points = {{-2.0f, -2.0f}, {2.0f, -2.0f}, {0.0f, 2.8f}};
        resize();
    }
}

// ---- Recomputation ----------------------------------------------------------------------

float Path::area() const
{
    // Shoelace sum over each edge from the previous point, wrapping so the closing edge counts
    // even for an open path; positive for counter-clockwise order with y up. One or two points
    // give 0, since their terms cancel.
    const size_t n = m_settings.points.size();
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2& prev = m_settings.points[i == 0 ? n - 1 : i - 1];
        const glm::vec2& p = m_settings.points[i];
        sum += prev.x * p.y - p.x * prev.y;
    }
    return 0.5f * sum;
}

void Path::modernize()
{
    // Reverses only on a positive signed area, leaving the points clockwise for y up; a zero area
    // leaves the order alone.
    if (m_settings.autoreverse && area() > 0.0f)
        reverse();
}

void Path::reverse() { std::reverse(m_settings.points.begin(), m_settings.points.end()); }

void Path::resize()
{
    // modernize runs even on an empty list; an empty list then keeps the previous size and centre.
    modernize();
    if (m_settings.points.empty())
        return;
    glm::vec2 lo(FLT_MAX, FLT_MAX);
    glm::vec2 hi(-FLT_MAX, -FLT_MAX);
    for (const glm::vec2& p : m_settings.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Halved before adding: the extent of points near the float range overflows.
    m_center = lo * 0.5f + hi * 0.5f;
    const glm::vec2 extent = hi - lo;
    // Example: x from -3e38 to 3e38 gives a centre x of 0 but an extent of 6e38, which is infinite
    // in float, so the size becomes zero.
    if (!std::isfinite(extent.x) || !std::isfinite(extent.y)) {
        if (hugeOutlineReported.first(this))
            VRN_COMPONENT_LOG(Warning, "the outline spans more than the float range (%g to %g, %g to %g); no size",
                              static_cast<double>(lo.x), static_cast<double>(hi.x), static_cast<double>(lo.y),
                              static_cast<double>(hi.y));
        setSize(glm::vec2(0.0f));
    } else {
        setSize(extent);
    }
    if (!m_settings.autoCenter)
        return;
    // The position is the old centre mapped through the current local transform, taken before the
    // points are shifted; a path already centred has m_center (0, 0), which maps to the
    // transform's own translation.
    if (owner) {
        // The outline stays where it was in the parent's frame while the
        // node moves onto its centre.
        glm::mat3x2 local(1.0f);
        owner->localTransformation(&local);
        owner->setPosition(local * glm::vec3(m_center, 1.0f));
        owner->setDirty();
        owner->setBoundingBoxDirty(true, true);
    }
    // Without an owner the points are still shifted, so the outline moves by -m_center within its
    // node.
    for (glm::vec2& p : m_settings.points)
        p -= m_center;
    m_center = glm::vec2(0.0f);
}

// ---- Editing ----------------------------------------------------------------------------

int32_t Path::appendPoint(const glm::vec2& point)
{
    m_settings.points.push_back(point);
    resize();
    return static_cast<int32_t>(m_settings.points.size()) - 1;
}

int32_t Path::insertPoint(const glm::vec2& point, int32_t index)
{
    if (m_settings.points.empty()) {
        m_settings.points.push_back(point);
        resize();
        return 0;
    }
    // An index at or past the end inserts before the last point: with 3 points, index 7 inserts at
    // 2.
    const int32_t used = std::clamp(index, 0, static_cast<int32_t>(m_settings.points.size()) - 1);
    m_settings.points.insert(m_settings.points.begin() + used, point);
    resize();
    return used;
}

int32_t Path::insertAvgPoint(int32_t index)
{
    const int32_t n = static_cast<int32_t>(m_settings.points.size());
    // An empty path, or an open path asked for index 0 or below, gets the node's position (the
    // origin without an owner) as its first point.
    if (n == 0 || (!m_settings.closed && index <= 0)) {
        insertPoint(owner ? owner->position() : glm::vec2(0.0f), 0);
        return 0;
    }
    // Past the end of an open path a copy of the last point goes in; insertPoint clamps n to n -
    // 1, so it lands before the last point and both final entries are equal.
    if (!m_settings.closed && index >= n) {
        insertPoint(m_settings.points.back(), n);
        return static_cast<int32_t>(m_settings.points.size()) - 1;
    }
    // A closed path wraps the index, so that past its end the closing
    // segment is split as at index 0.
    const int32_t at = ((index % n) + n) % n;
    const int32_t prev = at == 0 ? n - 1 : at - 1;
    const std::vector<glm::vec2>& list = m_settings.points;
    const glm::vec2 mid = (list[static_cast<size_t>(prev)] + list[static_cast<size_t>(at)]) * 0.5f;
    // The threshold is on the squared distance. A single point is its own midpoint, so a one-point
    // path never grows here.
    for (const glm::vec2& p : list) {
        const glm::vec2 d = p - mid;
        if (d.x * d.x + d.y * d.y < FLT_EPSILON)
            return 0;
    }
    // Inserting before at puts the midpoint between prev and at; for at 0 it goes first, splitting
    // the closing segment from the last point to the first.
    return insertPoint(mid, at);
}

int32_t Path::insertClosestPoint(const glm::vec2& point)
{
    const int32_t n = static_cast<int32_t>(m_settings.points.size());
    // Without a nearest point the point becomes the first one.
    if (n == 0)
        return insertPoint(point, 0);
    // Neighbours wrap at both ends, even for an open path. If the next point is farther than the
    // previous one, the new point goes before the nearest point; otherwise, ties included, after
    // it.
    const int32_t c = static_cast<int32_t>(getClosestPoint(point));
    const int32_t prev = c == 0 ? n - 1 : c - 1;
    const int32_t next = c == n - 1 ? 0 : c + 1;
    if (glm::length(point - m_settings.points[static_cast<size_t>(next)]) >
        glm::length(point - m_settings.points[static_cast<size_t>(prev)]))
        return insertPoint(point, c);
    // For the last point c + 1 equals n, which insertPoint clamps to n - 1, so the point goes in
    // before it.
    return insertPoint(point, c + 1);
}

void Path::removePoint(int32_t index)
{
    // An index out of range changes nothing and skips the recomputation; movePoint, by contrast,
    // recomputes in any case.
    if (index < 0 || index >= static_cast<int32_t>(m_settings.points.size()))
        return;
    m_settings.points.erase(m_settings.points.begin() + index);
    resize();
}

void Path::movePoint(const glm::vec2& delta, int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(m_settings.points.size()))
        m_settings.points[static_cast<size_t>(index)] += delta;
    resize();
}

void Path::setPoint(const glm::vec2& point, int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(m_settings.points.size()))
        m_settings.points[static_cast<size_t>(index)] = point;
}

glm::vec2 Path::getPoint(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_settings.points.size()))
        return glm::vec2(FLT_MAX, FLT_MAX);
    return m_settings.points[static_cast<size_t>(index)];
}

uint32_t Path::getClosestPoint(const glm::vec2& point) const
{
    uint32_t best = NoPoint;
    float bestDistance = FLT_MAX;
    for (size_t i = 0; i < m_settings.points.size(); ++i) {
        const float d = glm::length(m_settings.points[i] - point);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint32_t>(i);
        }
    }
    return best;
}

void Path::addControlPoints(const std::vector<glm::vec2>& points)
{
    // All points are appended before a single resize.
    m_settings.points.insert(m_settings.points.end(), points.begin(), points.end());
    resize();
}

// ---- Sampling ---------------------------------------------------------------------------

glm::vec2 Path::getInterpolatedPoint(float t) const
{
    const size_t n = m_settings.points.size();
    if (n == 0)
        return glm::vec2(0.0f);
    // Segment i covers t from i / n to (i + 1) / n. Example with 4 points and t = 0.3: x = 1.2, i0
    // = 1, i1 = 2, f = 0.2, giving 0.8 * p1 + 0.2 * p2.
    const float x = t * static_cast<float>(n);
    // Parameters below 0 stay on the first point.
    const float i0f = std::clamp(std::floor(x), 0.0f, static_cast<float>(n - 1));
    const float i1f = std::floor(std::min(i0f + 1.0f, static_cast<float>(n - 1)));
    const float f = x - i0f;
    const glm::vec2& p0 = m_settings.points[static_cast<size_t>(i0f)];
    const glm::vec2& p1 = m_settings.points[static_cast<size_t>(i1f)];
    // From t = (n - 1) / n on (0.75 for 4 points) the last point is returned, where the closing
    // segment would begin.
    if (x >= static_cast<float>(n - 1))
        return m_settings.points[n - 1];
    return p0 * (1.0f - f) + p1 * f;
}

glm::vec2 Path::getCatmullRomPoint(float t) const
{
    const size_t n = m_settings.points.size();
    if (n == 0)
        return glm::vec2(0.0f);
    const float x = t * static_cast<float>(n);
    const float last = static_cast<float>(n - 1);
    if (x > last)
        return m_settings.points[n - 1];
    // Truncated toward zero; parameters below 0 use the first segment.
    const int64_t i = static_cast<int64_t>(std::max(x, 0.0f));
    // Indices outside the list repeat the end point, so the first and last segments use a
    // duplicated end as their outer control point.
    const auto at = [&](int64_t k) {
        return m_settings.points[static_cast<size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(n - 1)))];
    };
    const glm::vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const float f = x - std::floor(x);
    const float f2 = f * f, f3 = f2 * f;
    // At f = 0 this gives p1 and at f = 1 it gives p2, so the curve passes through every point.
    // Example with 4 points and t = 0.5: x = 2, i = 2, f = 0, so the result is points[2].
    return 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * f3);
}

void Path::getCatmullRomPoints(std::vector<glm::vec2>* out, uint32_t count) const
{
    if (!out || count == 0)
        return;
    out->resize(count);
    const float c = static_cast<float>(count);
    for (uint32_t i = 0; i < count; ++i)
        (*out)[i] = getCatmullRomPoint((static_cast<float>(i) / c) * ((c - 4.0f) / c));
}

// ---- Convex pieces ----------------------------------------------------------------------

int32_t Path::decompose(std::vector<b2Polygon>* pieces, uint32_t max) const
{
    // Filling with max empty polygons gives DecomposeConvex max slots to write into; the callers
    // trim the result afterwards.
    pieces->assign(max, b2Polygon());
    // An outline longer than MaxDecomposedPoints gives no pieces and warns once per object.
    if (m_settings.points.size() > static_cast<size_t>(MaxDecomposedPoints)) {
        if (tooManyPointsReported.first(this))
            VRN_COMPONENT_LOG(Warning, "the outline has %u points, more than the %d that are cut into convex pieces; "
                                       "it gives no piece",
                              static_cast<unsigned>(m_settings.points.size()), static_cast<int>(MaxDecomposedPoints));
        return 0;
    }
    std::vector<float> xs(m_settings.points.size()), ys(m_settings.points.size());
    for (size_t i = 0; i < m_settings.points.size(); ++i) {
        xs[i] = m_settings.points[i].x;
        ys[i] = m_settings.points[i].y;
    }
    b2Polygon outline(xs.data(), ys.data(), static_cast<int32_t>(m_settings.points.size()));
    const int32_t made = DecomposeConvex(&outline, pieces->data(), static_cast<int32_t>(max));
    // The count may exceed max; the callers keep only the first max pieces.
    if (made > static_cast<int32_t>(max) && tooManyPiecesReported.first(this))
        VRN_COMPONENT_LOG(Warning, "the outline gives %d convex pieces; only the first %u are used", static_cast<int>(made),
                          static_cast<unsigned>(max));
    return made;
}

uint32_t Path::getConvexPolygons(std::vector<b2Polygon>* out, uint32_t max) const
{
    // A null out or an empty path returns before decompose, leaving out untouched.
    if (!out || m_settings.points.empty())
        return 0;
    const int32_t made = decompose(out, max);
    // A zero or negative count clears the placeholders. Otherwise out is cut to min(made, max):
    // made 3 with max 8 keeps 3.
    if (made <= 0) {
        out->clear();
        return 0;
    }
    const uint32_t kept = std::min(static_cast<uint32_t>(made), max);
    out->resize(kept);
    return kept;
}

uint32_t Path::appendConvexPolygons(std::vector<b2Polygon>* out, uint32_t max) const
{
    if (!out || m_settings.points.empty())
        return 0;
    // A scratch vector keeps out's existing entries in front; only the kept pieces are appended.
    std::vector<b2Polygon> pieces;
    const int32_t made = decompose(&pieces, max);
    if (made <= 0)
        return 0;
    const uint32_t kept = std::min(static_cast<uint32_t>(made), max);
    out->insert(out->end(), pieces.begin(), pieces.begin() + kept);
    return kept;
}

} // namespace VRN
