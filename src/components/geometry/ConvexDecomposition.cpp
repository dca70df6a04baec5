/*
 * Cuts a simple polygon outline into convex pieces and adds each piece as a fixture to a Box2D
 * body. DecomposeConvexAndAddTo calls DecomposeConvex, which passes a clockwise copy of the
 * outline to TriangulatePolygon. That function splits the outline at pinch points (vertices closer
 * than PinchTolerance on both axes) and ear-clips each part into counter-clockwise b2Triangles.
 * PolygonizeTriangles then greedily joins triangles that share two vertices into convex b2Polygons
 * of at most MaxPolygonVertices corners. Each piece must pass IsUsable and then
 * CanSetPolygonShape, which repeats Box2D's welding and hull checks, before CreateFixture is
 * called; nearly flat triangles are first split at their altitude.
 */
#include "components/geometry/ConvexDecomposition.h"

#include "components/geometry/BodyMass.h"
#include "platform/system/QuitRequest.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace VRN {

namespace {

// Two vertices count as one pinch point when they differ by less than this on both axes; findPinch
// also uses it as its grid cell size.
constexpr float PinchTolerance = 0.001f;
// Starting score for the ear search. Every shape score is a nonnegative sine, so any ear with a
// numeric score beats it.
constexpr float WorstEarQuality = -10.0f;
// IsUsable requires each vertex off an edge to lie more than 0.005 behind that edge, measured
// along the edge's unit outward normal.
constexpr float ThinnessLimit = -0.005f;
// CanSetPolygonShape refuses any vertex whose x or y magnitude reaches this.
constexpr float MaxShapeCoordinate = 1e12f;

// Normalised when long enough to have a direction.
b2Vec2 direction(float dx, float dy)
{
    b2Vec2 d(dx, dy);
    d.Normalize();
    return d;
}

// The z part of the 3D cross product, positive when b turns counter-clockwise from a; for unit
// vectors it is the sine of the angle between them.
float cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }

} // namespace

// ---- b2Triangle -------------------------------------------------------------------------

b2Triangle::b2Triangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Twice the signed area, positive when the points as given run counter-clockwise. For
    // (0,0),(1,0),(0,1) it is 1*1 - 0*0 = 1, so the order is kept. Given as (0,0),(0,1),(1,0) it
    // is -1 and the last two swap, so a triangle with area is always stored counter-clockwise; a
    // flat one also has its last two swapped.
    const float turn = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
    x[0] = x1;
    y[0] = y1;
    if (turn > 0.0f) {
        x[1] = x2;
        y[1] = y2;
        x[2] = x3;
        y[2] = y3;
    } else {
        x[1] = x3;
        y[1] = y3;
        x[2] = x2;
        y[2] = y2;
    }
}

bool b2Triangle::IsInside(float px, float py) const
{
    // Cheap bounding-box rejection before the barycentric test.
    if (px < x[0] && px < x[1] && px < x[2])
        return false;
    if (px > x[0] && px > x[1] && px > x[2])
        return false;
    if (py < y[0] && py < y[1] && py < y[2])
        return false;
    if (py > y[0] && py > y[1] && py > y[2])
        return false;
    // Barycentric coordinates: u runs along the edge to vertex 2 and v along the edge to vertex 1.
    // For (0,0),(1,0),(0,1) and point (0.25,0.25), denom is 1 and u = v = 0.25, summing to 0.5, so
    // the point is inside.
    const float e0x = x[2] - x[0], e0y = y[2] - y[0];
    const float e1x = x[1] - x[0], e1y = y[1] - y[0];
    const float qx = px - x[0], qy = py - y[0];
    const float dot00 = e0x * e0x + e0y * e0y;
    const float dot01 = e0x * e1x + e0y * e1y;
    const float dot02 = e0x * qx + e0y * qy;
    const float dot11 = e1x * e1x + e1y * e1y;
    const float dot12 = e1x * qx + e1y * qy;
    const float denom = dot00 * dot11 - dot01 * dot01;
    // A flat triangle holds nothing (the division would give no number).
    if (denom == 0.0f)
        return false;
    const float inv = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    // Inclusive bounds, so a point on an edge or at a corner counts as inside.
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

// ---- b2Polygon --------------------------------------------------------------------------

b2Polygon::b2Polygon(const float* xv, const float* yv, int32_t count)
    : x(xv, xv + std::max(count, 0))
    , y(yv, yv + std::max(count, 0))
    , vertexCount(std::max(count, 0))
{
}

// A negative count gives an empty polygon; otherwise vertices must hold at least count entries.
b2Polygon::b2Polygon(const b2Vec2* vertices, int32_t count)
    : vertexCount(std::max(count, 0))
{
    x.resize(static_cast<size_t>(vertexCount));
    y.resize(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        x[static_cast<size_t>(i)] = vertices[i].x;
        y[static_cast<size_t>(i)] = vertices[i].y;
    }
}

b2Polygon::b2Polygon(const b2Triangle& triangle)
    : x(triangle.x.begin(), triangle.x.end())
    , y(triangle.y.begin(), triangle.y.end())
    , vertexCount(3)
{
}

// Copies the vertices and marks the cached area as stale.
void b2Polygon::Set(const b2Polygon& other)
{
    x = other.x;
    y = other.y;
    vertexCount = other.vertexCount;
    hasArea = false;
}

// Shoelace formula, starting with the closing edge from the last vertex back to the first; the
// result is cached in area. For the square (0,0),(1,0),(1,1),(0,1) the terms are 0, 0, 1 and 1, so
// the sum is 2 and the area is 1; listed clockwise, the area is -1. An empty polygon gives 0.
float b2Polygon::GetArea()
{
    float sum = 0.0f;
    if (vertexCount > 0) {
        const size_t last = static_cast<size_t>(vertexCount - 1);
        sum = x[last] * y[0] - x[0] * y[last];
        for (size_t i = 0; i < last; ++i)
            sum += x[i] * y[i + 1] - x[i + 1] * y[i];
    }
    area = 0.5f * sum;
    hasArea = true;
    return area;
}

// Zero area (flat or empty) counts as not counter-clockwise.
bool b2Polygon::IsCCW() { return GetArea() > 0.0f; }

bool b2Polygon::IsConvex() const
{
    // Each vertex's turn must have the same sign as the turn at vertex 0, so either orientation
    // passes. A zero turn counts with the positive ones, so a straight-through vertex fails a
    // clockwise outline. An empty polygon passes.
    bool positive = false;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const size_t lower = static_cast<size_t>(i == 0 ? vertexCount - 1 : i - 1);
        const size_t middle = static_cast<size_t>(i);
        const size_t upper = static_cast<size_t>(i == vertexCount - 1 ? 0 : i + 1);
        const float c = (x[middle] - x[lower]) * (y[upper] - y[middle]) - (x[upper] - x[middle]) * (y[middle] - y[lower]);
        const bool isPositive = c >= 0.0f;
        if (i == 0)
            positive = isPositive;
        else if (positive != isPositive)
            return false;
    }
    return true;
}

// Tests every pair of edges. Because intersect ignores pairs that share an exact endpoint,
// neighbouring edges never count; only crossings strictly inside both edges make the outline
// non-simple. Touching at a vertex and collinear overlaps are not reported.
bool b2Polygon::IsSimple() const
{
    for (int32_t i = 0; i < vertexCount; ++i) {
        const size_t i1 = static_cast<size_t>(i);
        const size_t i2 = static_cast<size_t>(i + 1 < vertexCount ? i + 1 : 0);
        const b2Vec2 a1(x[i1], y[i1]);
        const b2Vec2 a2(x[i2], y[i2]);
        for (int32_t j = i + 1; j < vertexCount; ++j) {
            const size_t j1 = static_cast<size_t>(j);
            const size_t j2 = static_cast<size_t>(j + 1 < vertexCount ? j + 1 : 0);
            if (intersect(a1, a2, b2Vec2(x[j1], y[j1]), b2Vec2(x[j2], y[j2])))
                return false;
        }
    }
    return true;
}

bool b2Polygon::IsUsable(bool report, int32_t* reasonOut)
{
    // All checks run. When several fail, reasonOut and the report get the last failing one, in the
    // order below; reason stays -1 when the polygon is usable.
    int32_t reason = -1;
    bool usable = true;
    if (vertexCount < 3 || vertexCount > MaxPolygonVertices) {
        usable = false;
        reason = VertexCount;
    }
    if (!IsConvex()) {
        usable = false;
        reason = NotConvex;
    }
    if (!IsSimple()) {
        usable = false;
        reason = NotSimple;
    }
    if (GetArea() < FLT_EPSILON) {
        usable = false;
        reason = AreaTooSmall;
    }

    const size_t n = static_cast<size_t>(vertexCount);
    std::vector<b2Vec2> vertices(n);
    std::vector<b2Vec2> normals(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t next = i + 1 < n ? i + 1 : 0;
        vertices[i].Set(x[i], y[i]);
        // The normal (dy, -dx) lies to the right of each edge, which is outward for a
        // counter-clockwise polygon. An edge shorter than Box2D's epsilon keeps its unnormalised
        // direction.
        normals[i] = direction(y[next] - y[i], -(x[next] - x[i]));
    }
    // The centroid of the fan of triangles from the origin.
    b2Vec2 centroid(0.0f, 0.0f);
    float fanArea = 0.0f;
    // Each origin fan triangle adds its signed area a, and a times its vertex sum over 3 (the
    // origin adds nothing); dividing by the total gives the polygon's centroid.
    for (size_t k = 0; k < n; ++k) {
        const b2Vec2& p = vertices[k];
        const b2Vec2& q = vertices[k + 1 < n ? k + 1 : 0];
        const float a = 0.5f * (p.x * q.y - p.y * q.x);
        fanArea += a;
        centroid += (a / 3.0f) * (p + q);
    }
    const bool hasCentroid = fanArea != 0.0f;
    if (hasCentroid)
        centroid *= 1.0f / fanArea;

    for (size_t i = 0; i < n; ++i) {
        const size_t prev = i == 0 ? n - 1 : i - 1;
        // The sine of the turn from the previous edge's normal to this one must exceed
        // AngularSlop, so a clockwise or straight corner fails as well. The first such corner ends
        // the loop.
        const float turn = std::asin(std::clamp(cross(normals[prev], normals[i]), -1.0f, 1.0f));
        if (!(turn > AngularSlop)) {
            usable = false;
            reason = NearlyParallel;
            break;
        }
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n)
                continue;
            // Every vertex not on edge i must lie more than -ThinnessLimit inward. A 1 by 0.004
            // rectangle fails, because its far vertices are only 0.004 behind each long edge.
            if (!(b2Dot(vertices[j] - vertices[i], normals[i]) < ThinnessLimit)) {
                usable = false;
                reason = TooThin;
            }
        }
        // Without a centroid (no area) the edges cannot keep clear of it.
        const b2Vec2 d = vertices[i] - centroid;
        // The vertex must lie on the outer side of both edges that meet there, as seen from the
        // centroid. The negated tests also fail on values without a number.
        if (!hasCentroid || !(b2Dot(normals[i], d) >= 0.0f) || !(b2Dot(normals[prev], d) >= 0.0f)) {
            usable = false;
            reason = EdgePastCentroid;
        }
    }

    // The reason code is written even when report is false.
    if (reasonOut)
        *reasonOut = usable ? -1 : reason;
    if (!usable && report) {
        std::fputs("Found invalid polygon, ", stdout);
        if (reason == VertexCount)
            std::printf("must have between 3 and %d vertices.\n", MaxPolygonVertices);
        else
            std::printf("%s\n", ReasonText(reason));
    }
    return usable;
}

// Gives the text for each reason code; -1 and any unknown code get the default.
const char* b2Polygon::ReasonText(int32_t reason)
{
    switch (reason) {
    case VertexCount: return "must have between 3 and 8 vertices.";
    case NotConvex: return "must be convex.";
    case NotSimple: return "must be simple (cannot intersect itself).";
    case AreaTooSmall: return "area is too small.";
    case NearlyParallel: return "sides are too close to parallel.";
    case TooThin: return "polygon is too thin.";
    case EdgePastCentroid: return "core shape generation would move edge past centroid (too thin).";
    default: return "don't know why.";
    }
}

// Drops vertices where the outline runs straight on: the incoming and outgoing unit edges have a
// cross product smaller than tolerance in magnitude and point the same way, or an adjacent edge
// has zero length. Decisions use the original neighbours, and dropping stops once three vertices
// remain. For (0,0),(1,0),(2,0),(2,2),(0,2), vertex (1,0) has cross 0 and dot 1, so it is dropped,
// leaving a square.
void b2Polygon::MergeParallelEdges(float tolerance)
{
    if (vertexCount < 4)
        return;
    const size_t n = static_cast<size_t>(vertexCount);
    std::vector<bool> drop(n, false);
    int32_t kept = vertexCount;
    for (size_t i = 0; i < n; ++i) {
        const size_t lower = i == 0 ? n - 1 : i - 1;
        const size_t upper = i == n - 1 ? 0 : i + 1;
        float dx0 = x[i] - x[lower], dy0 = y[i] - y[lower];
        float dx1 = x[upper] - x[i], dy1 = y[upper] - y[i];
        const float norm0 = std::sqrt(dx0 * dx0 + dy0 * dy0);
        const float norm1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
        if (kept <= 3)
            continue;
        if (!(norm0 > 0.0f && norm1 > 0.0f)) {
            drop[i] = true;
            --kept;
            continue;
        }
        dx0 /= norm0;
        dy0 /= norm0;
        dx1 /= norm1;
        dy1 /= norm1;
        const float c = dx0 * dy1 - dx1 * dy0;
        const float dot = dx0 * dx1 + dy0 * dy1;
        // Requiring dot > 0 keeps a vertex where the outline doubles back on itself.
        if (std::fabs(c) < tolerance && dot > 0.0f) {
            drop[i] = true;
            --kept;
        }
    }
    // When nothing was dropped, the vectors keep their storage.
    if (kept == vertexCount)
        return;
    std::vector<float> nx, ny;
    nx.reserve(static_cast<size_t>(kept));
    ny.reserve(static_cast<size_t>(kept));
    for (size_t i = 0; i < n; ++i) {
        if (drop[i])
            continue;
        nx.push_back(x[i]);
        ny.push_back(y[i]);
    }
    x = std::move(nx);
    y = std::move(ny);
    vertexCount = kept;
}

std::vector<b2Vec2> b2Polygon::GetVertexVecs() const
{
    std::vector<b2Vec2> out(static_cast<size_t>(vertexCount));
    for (size_t i = 0; i < out.size(); ++i)
        out[i].Set(x[i], y[i]);
    return out;
}

// Joins a triangle to the polygon when at least two of its vertices exactly equal polygon
// vertices. firstP is the first matching polygon vertex and secondP the last. The triangle's
// remaining vertex is inserted after firstP, so the result has one more vertex, and the polygon
// itself is unchanged.
std::optional<b2Polygon> b2Polygon::Add(const b2Triangle& t) const
{
    int32_t firstP = -1, firstT = -1, secondP = -1, secondT = -1;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const size_t p = static_cast<size_t>(i);
        for (int32_t k = 0; k < 3; ++k) {
            if (t.x[static_cast<size_t>(k)] == x[p] && t.y[static_cast<size_t>(k)] == y[p]) {
                if (firstP == -1) {
                    firstP = i;
                    firstT = k;
                } else {
                    secondP = i;
                    secondT = k;
                }
                break;
            }
        }
    }
    if (secondP == -1)
        return std::nullopt;
    // The shared edge closes the loop: the tip goes after the last vertex.
    if (firstP == 0 && secondP == vertexCount - 1)
        firstP = vertexCount - 1;
    // Picks the lowest triangle index that matches neither shared vertex. With firstT 1 and
    // secondT 0, tip goes from 0 to 1 to 2.
    int32_t tip = 0;
    if (tip == firstT || tip == secondT)
        tip = 1;
    if (tip == firstT || tip == secondT)
        tip = 2;

    b2Polygon result;
    result.vertexCount = vertexCount + 1;
    result.x.reserve(static_cast<size_t>(result.vertexCount));
    result.y.reserve(static_cast<size_t>(result.vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        result.x.push_back(x[static_cast<size_t>(i)]);
        result.y.push_back(y[static_cast<size_t>(i)]);
        if (i == firstP) {
            result.x.push_back(t.x[static_cast<size_t>(tip)]);
            result.y.push_back(t.y[static_cast<size_t>(tip)]);
        }
    }
    return result;
}

// On success, fills shape and points fd.shape at it, so shape must outlive any use of fd; on
// failure both are left untouched. Consecutive exact duplicates, including the last vertex against
// the first, are skipped.
bool b2Polygon::AddTo(b2FixtureDef& fd, b2PolygonShape& shape) const
{
    if (vertexCount < 3)
        return false;
    b2Vec2 kept[MaxPolygonVertices];
    int32_t count = 0;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const size_t p = static_cast<size_t>(i);
        const size_t next = static_cast<size_t>(remainder(i + 1, vertexCount));
        if (x[p] == x[next] && y[p] == y[next])
            continue;
        // More than Box2D holds: refused below like any other bad input.
        if (count == MaxPolygonVertices)
            return false;
        kept[count++].Set(x[p], y[p]);
    }
    if (!CanSetPolygonShape(kept, count))
        return false;
    shape.Set(kept, count);
    fd.shape = &shape;
    return true;
}

// Prints the vertices as two C float array initialisers, with each value followed by f and a
// comma.
void b2Polygon::printFormatted() const
{
    std::fputs("float xv[] = {", stdout);
    for (int32_t i = 0; i < vertexCount; ++i)
        std::printf("%ff,", static_cast<double>(x[static_cast<size_t>(i)]));
    std::fputs("};\nfloat yv[] = {", stdout);
    for (int32_t i = 0; i < vertexCount; ++i)
        std::printf("%ff,", static_cast<double>(y[static_cast<size_t>(i)]));
    std::fputs("};\n", stdout);
}

// ---- Free functions ---------------------------------------------------------------------

bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2, b2Vec2& out)
{
    // Segments that share an exact endpoint never count; this is how IsSimple skips neighbouring
    // edges.
    if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2)
        return false;
    if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) < std::min(a1.x, a2.x))
        return false;
    if (std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y))
        return false;
    // Near-parallel or collinear segments (|denom| below FLT_EPSILON) never count. ua and ub are
    // the fractions along a and b at which they cross. For a = (0,0)-(2,2) and b = (0,2)-(2,0),
    // denom is -8 and ua = ub = 0.5, which gives (1,1).
    const float denom = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
    if (std::fabs(denom) < FLT_EPSILON)
        return false;
    const float ua = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / denom;
    const float ub = ((a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x)) / denom;
    // Strict bounds, so a crossing exactly at an end of either segment is not reported; the
    // negation also rejects values without a number.
    if (!(0.0f < ua && ua < 1.0f && 0.0f < ub && ub < 1.0f))
        return false;
    out = a1 + ua * (a2 - a1);
    return true;
}

bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2)
{
    b2Vec2 ignored;
    return intersect(a1, a2, b1, b2, ignored);
}

// Remainder in [0, modulus) for a positive modulus. For remainder(-1, 3), -1 % 3 is -1, which then
// becomes 2. Used to step backward and wrap around outlines.
int32_t remainder(int32_t x, int32_t modulus)
{
    int32_t r = x % modulus;
    while (r < 0)
        r += modulus;
    return r;
}

// Reverses the vertex order in place, which flips the orientation and the sign of the area; vertex
// 0 becomes the last.
void ReversePolygon(float* x, float* y, int32_t count)
{
    if (count < 2)
        return;
    std::reverse(x, x + count);
    std::reverse(y, y + count);
}

void ReversePolygon(b2Polygon& polygon)
{
    ReversePolygon(polygon.x.data(), polygon.y.data(), polygon.vertexCount);
}

// Splits source at its first pinch: the lowest i, then the lowest j >= i + 2, closer than
// PinchTolerance on both axes. partA gets vertices pinchA to pinchB - 1, and partB gets pinchB
// onward, wrapping to pinchA - 1, so each part keeps one copy of the pinch point. With n = 6 and a
// pinch at 1 and 4, partA is 1,2,3 and partB is 4,5,0. Returns false, leaving both parts
// untouched, when there is no pinch or fewer than three vertices.
bool ResolvePinchPoint(const b2Polygon& source, b2Polygon& partA, b2Polygon& partB)
{
    const int32_t n = source.vertexCount;
    if (n < 3)
        return false;
    int32_t pinchA = -1, pinchB = -1;
    for (int32_t i = 0; i < n && pinchA < 0; ++i) {
        for (int32_t j = i + 2; j < n; ++j) {
            const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(j);
            if (std::fabs(source.x[a] - source.x[b]) < PinchTolerance &&
                std::fabs(source.y[a] - source.y[b]) < PinchTolerance) {
                pinchA = i;
                pinchB = j;
                break;
            }
        }
    }
    if (pinchA < 0)
        return false;
    const int32_t sizeA = pinchB - pinchA;
    const int32_t sizeB = n - sizeA;
    b2Polygon a, b;
    a.vertexCount = sizeA;
    b.vertexCount = sizeB;
    for (int32_t i = 0; i < sizeA; ++i) {
        const size_t k = static_cast<size_t>(remainder(pinchA + i, n));
        a.x.push_back(source.x[k]);
        a.y.push_back(source.y[k]);
    }
    for (int32_t i = 0; i < sizeB; ++i) {
        const size_t k = static_cast<size_t>(remainder(pinchB + i, n));
        b.x.push_back(source.x[k]);
        b.y.push_back(source.y[k]);
    }
    partA.Set(a);
    partB.Set(b);
    return true;
}

// Tells whether vertex i can be clipped from a clockwise outline. A counter-clockwise turn at i
// (positive cross) is a reflex corner, and no other vertex may lie in or on the triangle formed by
// i and its neighbours.
bool IsEar(int32_t i, const float* x, const float* y, int32_t count)
{
    if (i < 0 || i >= count || count < 3)
        return false;
    const int32_t lower = i == 0 ? count - 1 : i - 1;
    const int32_t upper = i == count - 1 ? 0 : i + 1;
    const float dx0 = x[i] - x[lower], dy0 = y[i] - y[lower];
    const float dx1 = x[upper] - x[i], dy1 = y[upper] - y[i];
    if (dx0 * dy1 - dy0 * dx1 > 0.0f)
        return false;
    const b2Triangle candidate(x[i], y[i], x[upper], y[upper], x[lower], y[lower]);
    for (int32_t j = 0; j < count; ++j) {
        if (j == i || j == lower || j == upper)
            continue;
        if (candidate.IsInside(x[j], y[j]))
            return false;
    }
    return true;
}

namespace {

// The first pinch of the outline as ResolvePinchPoint finds it (the lowest
// i, then the lowest j >= i + 2, closer than the tolerance on both axes),
// through a grid of tolerance-sized cells instead of testing every pair.
bool findPinch(const std::vector<float>& x, const std::vector<float>& y, int32_t& pinchA, int32_t& pinchB)
{
    const int32_t n = static_cast<int32_t>(x.size());
    struct Entry {
        int64_t cx, cy;
        int32_t index;
        bool operator<(const Entry& o) const
        {
            return cx != o.cx ? cx < o.cx : cy != o.cy ? cy < o.cy : index < o.index;
        }
    };
    // Cell index of a coordinate. Points within PinchTolerance on an axis fall in the same or
    // adjacent cells on that axis: 0.0015 and 0.0024 are 0.0009 apart and fall in cells 1 and 2.
    // The clamp keeps the cast within int64 range.
    const auto cell = [](float v) {
        const double c = std::floor(static_cast<double>(v) / static_cast<double>(PinchTolerance));
        return static_cast<int64_t>(std::clamp(c, -4.0e18, 4.0e18));
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A point without a number is close to nothing.
        if (std::isfinite(x[k]) && std::isfinite(y[k]))
            entries.push_back({cell(x[k]), cell(y[k]), i});
    }
    // Sorted by cell and then by index, so each cell's entries form one run in ascending index
    // order.
    std::sort(entries.begin(), entries.end());
    for (int32_t i = 0; i < n; ++i) {
        const size_t a = static_cast<size_t>(i);
        if (!std::isfinite(x[a]) || !std::isfinite(y[a]))
            continue;
        const int64_t cx = cell(x[a]), cy = cell(y[a]);
        int32_t best = -1;
        for (int64_t ox = -1; ox <= 1; ++ox) {
            for (int64_t oy = -1; oy <= 1; ++oy) {
                // Finds the first entry in this neighbouring cell with index at least i + 2, so
                // the first close entry in the run is that cell's smallest candidate j.
                auto it = std::lower_bound(entries.begin(), entries.end(), Entry{cx + ox, cy + oy, i + 2});
                for (; it != entries.end() && it->cx == cx + ox && it->cy == cy + oy; ++it) {
                    // A later cell can only improve on best with a smaller index, so the run stops
                    // once indices reach it.
                    if (best >= 0 && it->index >= best)
                        break;
                    const size_t b = static_cast<size_t>(it->index);
                    if (std::fabs(x[a] - x[b]) < PinchTolerance && std::fabs(y[a] - y[b]) < PinchTolerance) {
                        best = it->index;
                        break;
                    }
                }
            }
        }
        // i ascends, so the first i with any partner is the lowest pinchA.
        if (best >= 0) {
            pinchA = i;
            pinchB = best;
            return true;
        }
    }
    return false;
}

// Ear clipping of a clockwise outline without pinches, appending to made.
// Each step clips the best-shaped ear (the first of equals); an ear's shape
// and the number of corners inside its triangle are kept per corner and
// brought up to date around each clip, so a step costs linear time, not
// quadratic. False when no ear was found before any triangle; the quit
// request ends it early the same way.
bool clipEars(const std::vector<float>& x, const std::vector<float>& y, std::vector<b2Triangle>& made)
{
    const int32_t count = static_cast<int32_t>(x.size());
    const size_t first = made.size();
    // prev and next link the live corners into a circular list; clipping a corner relinks its
    // neighbours instead of moving data.
    std::vector<int32_t> prev(static_cast<size_t>(count)), next(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        prev[static_cast<size_t>(i)] = i == 0 ? count - 1 : i - 1;
        next[static_cast<size_t>(i)] = i == count - 1 ? 0 : i + 1;
    }
    std::vector<bool> alive(static_cast<size_t>(count), true);
    // Corners of other vertices inside the ear's triangle; -1 for a reflex corner.
    std::vector<int32_t> inside(static_cast<size_t>(count), -1);
    // quality is the smallest |sine| of the ear triangle's three angles: about 0.87 for an
    // equilateral triangle and near 0 for a sliver.
    std::vector<float> quality(static_cast<size_t>(count), 0.0f);
    const auto triangleAt = [&](int32_t i) {
        const size_t c = static_cast<size_t>(i);
        const size_t lower = static_cast<size_t>(prev[c]), upper = static_cast<size_t>(next[c]);
        return b2Triangle(x[c], y[c], x[upper], y[upper], x[lower], y[lower]);
    };
    const auto measure = [&](int32_t i) {
        const size_t c = static_cast<size_t>(i);
        const int32_t lower = prev[c], upper = next[c];
        const size_t l = static_cast<size_t>(lower), u = static_cast<size_t>(upper);
        const float dx0 = x[c] - x[l], dy0 = y[c] - y[l];
        const float dx1 = x[u] - x[c], dy1 = y[u] - y[c];
        // A counter-clockwise turn in a clockwise outline is a reflex corner and never an ear; it
        // is measured again when a neighbour is clipped.
        if (dx0 * dy1 - dy0 * dx1 > 0.0f) {
            inside[c] = -1;
            return;
        }
        const b2Triangle candidate = triangleAt(i);
        int32_t within = 0;
        // Walks the other live corners, from just past the upper neighbour round to just before
        // the lower one.
        for (int32_t j = next[u]; j != lower; j = next[static_cast<size_t>(j)])
            within += candidate.IsInside(x[static_cast<size_t>(j)], y[static_cast<size_t>(j)]) ? 1 : 0;
        inside[c] = within;
        const b2Vec2 d1 = direction(x[u] - x[c], y[u] - y[c]);
        const b2Vec2 d2 = direction(x[c] - x[l], y[c] - y[l]);
        const b2Vec2 d3 = direction(x[l] - x[u], y[l] - y[u]);
        quality[c] = std::min({std::fabs(cross(d1, d2)), std::fabs(cross(d2, d3)), std::fabs(cross(d3, d1))});
    };
    for (int32_t i = 0; i < count; ++i)
        measure(i);

    int32_t n = count;
    while (n > 3) {
        // The quit request is polled only when the live count is a multiple of 256. A pending quit
        // makes the whole triangulation fail.
        if ((n & 255) == 0 && QuitRequest::pending())
            return false;
        int32_t ear = -1;
        // Ties keep the lowest index because the comparison is strict.
        float best = WorstEarQuality;
        for (int32_t i = 0; i < count; ++i) {
            const size_t c = static_cast<size_t>(i);
            if (!alive[c] || inside[c] != 0)
                continue;
            if (quality[c] > best) {
                ear = i;
                best = quality[c];
            }
        }
        if (ear == -1)
            return made.size() > first;
        const size_t e = static_cast<size_t>(ear);
        const int32_t under = prev[e], over = next[e];
        const size_t ue = static_cast<size_t>(under), oe = static_cast<size_t>(over);
        // Stored as ear, over, under; b2Triangle reorders it counter-clockwise.
        made.emplace_back(x[e], y[e], x[oe], y[oe], x[ue], y[ue]);
        alive[e] = false;
        next[ue] = over;
        prev[oe] = under;
        --n;
        // The clipped corner no longer lies inside anyone's triangle; the two
        // neighbours have new triangles.
        for (int32_t j = next[oe]; j != under; j = next[static_cast<size_t>(j)]) {
            const size_t c = static_cast<size_t>(j);
            if (inside[c] > 0 && triangleAt(j).IsInside(x[e], y[e]))
                --inside[c];
        }
        measure(under);
        measure(over);
    }
    // The three survivors, in ascending index order. Their triangle closes the part, so a part of
    // count corners yields count - 2 triangles.
    int32_t last[3];
    int32_t k = 0;
    for (int32_t i = 0; i < count && k < 3; ++i)
        if (alive[static_cast<size_t>(i)])
            last[k++] = i;
    const size_t a = static_cast<size_t>(last[0]), b = static_cast<size_t>(last[1]), c = static_cast<size_t>(last[2]);
    made.emplace_back(x[b], y[b], x[c], y[c], x[a], y[a]);
    return true;
}

} // namespace

// Triangulates a clockwise outline into results, which needs room for count - 2 triangles. A part
// of k corners yields at most k - 2, and a split into k_a + k_b = k corners yields at most k - 4.
// Returns 0 below three points, -1 above MaxDecomposedPoints or when clipping fails or a quit is
// pending, and otherwise the triangle count.
int32_t TriangulatePolygon(const float* xv, const float* yv, int32_t count, b2Triangle* results)
{
    if (count < 3)
        return 0;
    if (count > MaxDecomposedPoints)
        return -1;
    // Pinch points split the outline into parts, triangulated first part
    // first; a work list rather than recursion, since thousands of copies of
    // one point would nest as deep.
    struct Part {
        std::vector<float> x, y;
    };
    std::vector<Part> work;
    work.push_back({std::vector<float>(xv, xv + count), std::vector<float>(yv, yv + count)});
    std::vector<b2Triangle> made;
    made.reserve(static_cast<size_t>(count - 2));
    while (!work.empty()) {
        Part part = std::move(work.back());
        work.pop_back();
        const int32_t n = static_cast<int32_t>(part.x.size());
        if (n < 3)
            continue;
        int32_t pinchA = -1, pinchB = -1;
        if (findPinch(part.x, part.y, pinchA, pinchB)) {
            // Part a runs from pinchA to pinchB - 1 and part b from pinchB round to pinchA - 1, as
            // in ResolvePinchPoint. A pinch between vertex 0 and the last vertex is a doubled
            // closing point: a keeps every other vertex, and b holds one vertex and is dropped
            // when popped.
            const int32_t sizeA = pinchB - pinchA;
            Part a, b;
            for (int32_t i = 0; i < sizeA; ++i) {
                const size_t k = static_cast<size_t>(remainder(pinchA + i, n));
                a.x.push_back(part.x[k]);
                a.y.push_back(part.y[k]);
            }
            for (int32_t i = 0; i < n - sizeA; ++i) {
                const size_t k = static_cast<size_t>(remainder(pinchB + i, n));
                b.x.push_back(part.x[k]);
                b.y.push_back(part.y[k]);
            }
            work.push_back(std::move(b));
            work.push_back(std::move(a));
            continue;
        }
        if (!clipEars(part.x, part.y, made))
            return -1;
    }
    // Written only after every part has succeeded, so a failure leaves results untouched.
    for (size_t i = 0; i < made.size(); ++i)
        results[i] = made[i];
    return static_cast<int32_t>(made.size());
}

// Greedily merges triangles into convex polygons. Each round seeds a polygon with the first unused
// triangle and offers it every unused triangle twice around the list, so a triangle skipped early
// can still join once its neighbours are in. A triangle joins when Add finds two shared vertices
// and the result stays convex within MaxPolygonVertices.
int32_t PolygonizeTriangles(const b2Triangle* triangles, int32_t count, b2Polygon* polys, int32_t maxPieces)
{
    if (count < 1)
        return 0;
    const size_t n = static_cast<size_t>(count);
    // Triangles with two exactly equal corners are marked used from the start and never form
    // pieces.
    std::vector<bool> covered(n, false);
    for (size_t i = 0; i < n; ++i) {
        const b2Triangle& t = triangles[i];
        const bool e01 = t.x[0] == t.x[1] && t.y[0] == t.y[1];
        const bool e12 = t.x[1] == t.x[2] && t.y[1] == t.y[2];
        const bool e02 = t.x[0] == t.x[2] && t.y[0] == t.y[2];
        covered[i] = e01 || e12 || e02;
    }
    int32_t pieces = 0;
    for (;;) {
        size_t current = n;
        for (size_t i = 0; i < n; ++i) {
            if (!covered[i]) {
                current = i;
                break;
            }
        }
        if (current == n)
            break;
        b2Polygon polygon(triangles[current]);
        covered[current] = true;
        for (size_t step = 0; step < 2 * n; ++step) {
            const size_t index = step % n;
            if (covered[index])
                continue;
            std::optional<b2Polygon> joined = polygon.Add(triangles[index]);
            if (!joined || joined->vertexCount > MaxPolygonVertices || !joined->IsConvex())
                continue;
            polygon.Set(*joined);
            covered[index] = true;
        }
        // Pieces beyond maxPieces are still counted but not stored, so the return value can exceed
        // maxPieces.
        if (pieces < maxPieces) {
            polygon.MergeParallelEdges(AngularSlop);
            // Repeated points can leave fewer than three vertices.
            if (polygon.vertexCount >= 3)
                polys[pieces].Set(polygon);
        }
        if (polygon.vertexCount >= 3)
            ++pieces;
    }
    return pieces;
}

// Triangulates p and merges the triangles into convex pieces in results. Returns 0 for null or
// fewer than three vertices, and -1 for too many vertices or a failed triangulation. The vertices
// of p are not changed, but IsCCW refreshes its cached area.
int32_t DecomposeConvex(b2Polygon* p, b2Polygon* results, int32_t maxPieces)
{
    if (!p || p->vertexCount < 3)
        return 0;
    if (p->vertexCount > MaxDecomposedPoints)
        return -1;
    std::vector<b2Triangle> triangles(static_cast<size_t>(p->vertexCount - 2));
    int32_t made;
    // Ear clipping expects clockwise order, so a counter-clockwise outline is triangulated from a
    // reversed copy.
    if (p->IsCCW()) {
        b2Polygon reversed;
        reversed.Set(*p);
        ReversePolygon(reversed);
        made = TriangulatePolygon(reversed.x.data(), reversed.y.data(), reversed.vertexCount, triangles.data());
    } else {
        made = TriangulatePolygon(p->x.data(), p->y.data(), p->vertexCount, triangles.data());
    }
    // An empty result also fails. Three points whose first and last coincide split into parts of
    // two vertices and one vertex, and neither part yields a triangle.
    if (made < 1)
        return -1;
    return PolygonizeTriangles(triangles.data(), made, results, maxPieces);
}

namespace {

void addPieceTo(const b2Polygon& piece, b2Body* body, const b2FixtureDef* base)
{
    b2Polygon candidate;
    // Copied because IsUsable computes the area, which needs a non-const polygon. Pieces that fail
    // IsUsable or AddTo are dropped without a report.
    candidate.Set(piece);
    if (!candidate.IsUsable(false))
        return;
    b2FixtureDef def = *base;
    b2PolygonShape shape;
    if (!candidate.AddTo(def, shape))
        return;
    HoldRotationIfInertiaFails(body, &shape, def.density);
    // CreateFixture clones the shape, so the local shape may end after this call.
    body->CreateFixture(&def);
}

} // namespace

// Decomposes p and adds each usable piece to body as a fixture built from a copy of base.
// Triangles with a nearly straight corner are first cut in two at the foot of the altitude from
// that corner.
void DecomposeConvexAndAddTo(b2Polygon* p, b2Body* body, const b2FixtureDef* base)
{
    if (!p || p->vertexCount < 3 || !body || !base)
        return;
    const int32_t room = p->vertexCount - 2;
    std::vector<b2Polygon> pieces(static_cast<size_t>(room));
    // The clamp ignores pieces counted beyond room; a -1 failure leaves made negative, and nothing
    // is added.
    const int32_t made = std::min(DecomposeConvex(p, pieces.data(), room), room);
    for (int32_t k = 0; k < made; ++k) {
        const b2Polygon& piece = pieces[static_cast<size_t>(k)];
        if (piece.vertexCount != 3) {
            addPieceTo(piece, body, base);
            continue;
        }
        int32_t sliver = -1;
        bool degenerate = false;
        // A corner is a sliver when its incoming and outgoing unit edges nearly line up in the
        // same direction, so the corner lies almost on the line through its neighbours.
        for (int32_t j = 0; j < 3 && sliver < 0; ++j) {
            const size_t c = static_cast<size_t>(j);
            const size_t prev = static_cast<size_t>(remainder(j - 1, 3));
            const size_t next = static_cast<size_t>(remainder(j + 1, 3));
            const float dx0 = piece.x[c] - piece.x[prev], dy0 = piece.y[c] - piece.y[prev];
            const float dx1 = piece.x[next] - piece.x[c], dy1 = piece.y[next] - piece.y[c];
            const float n0 = std::sqrt(dx0 * dx0 + dy0 * dy0);
            const float n1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
            // A zero-length edge makes the whole triangle be skipped.
            if (n0 == 0.0f || n1 == 0.0f) {
                degenerate = true;
                break;
            }
            const b2Vec2 d0(dx0 / n0, dy0 / n0), d1(dx1 / n1, dy1 / n1);
            if (std::fabs(cross(d0, d1)) < AngularSlop && b2Dot(d0, d1) > 0.0f)
                sliver = j;
        }
        if (degenerate)
            continue;
        if (sliver < 0) {
            addPieceTo(piece, body, base);
            continue;
        }
        const size_t j = static_cast<size_t>(sliver);
        const size_t prev = static_cast<size_t>(remainder(sliver - 1, 3));
        const size_t next = static_cast<size_t>(remainder(sliver + 1, 3));
        const float lx = piece.x[prev] - piece.x[next], ly = piece.y[prev] - piece.y[next];
        const float length = std::sqrt(lx * lx + ly * ly);
        if (length == 0.0f)
            continue;
        b2Polygon measured;
        measured.Set(piece);
        const float a = measured.GetArea();
        // reach is the triangle's height over the side from prev to next, so q is the corner moved
        // onto that side. For the counter-clockwise piece (0,0),(2,0),(1,0.001) with the sliver at
        // (1,0.001): prev is (2,0) and next is (0,0), l is (2,0), length 2, area 0.001, reach
        // 0.001, and q is (1,0), the foot of the altitude.
        const float reach = 2.0f * a / length;
        const float qx = piece.x[j] + reach * (ly / length);
        const float qy = piece.y[j] + reach * (-lx / length);
        // The halves (q, prev, corner) and (q, corner, next) each have a right angle at q; in the
        // example they are (1,0),(2,0),(1,0.001) and (1,0),(1,0.001),(0,0).
        const float firstX[3] = {qx, piece.x[prev], piece.x[j]};
        const float firstY[3] = {qy, piece.y[prev], piece.y[j]};
        const float secondX[3] = {qx, piece.x[j], piece.x[next]};
        const float secondY[3] = {qy, piece.y[j], piece.y[next]};
        addPieceTo(b2Polygon(firstX, firstY, 3), body, base);
        addPieceTo(b2Polygon(secondX, secondY, 3), body, base);
    }
}

// Tells whether b2PolygonShape::Set would accept these vertices, without touching a shape. Points
// within the weld distance are merged, and the convex hull is wrapped as Box2D wraps it. The hull
// must have three to b2_maxPolygonVertices corners, edges longer than b2_epsilon, and an area
// above b2_epsilon.
bool CanSetPolygonShape(const b2Vec2* vertices, int32_t count)
{
    if (!vertices || count < 3 || count > b2_maxPolygonVertices)
        return false;
    // Box2D welds points closer than half its linear slop.
    b2Vec2 points[b2_maxPolygonVertices];
    int32_t n = 0;
    // The weld distance is squared so that it can be compared with squared distances without
    // square roots.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (int32_t i = 0; i < count; ++i) {
        // Box2D squares coordinates for the inertia: far beyond any level's
        // scale they overflow (and a value without a number trips it at once).
        if (!(std::fabs(vertices[i].x) < MaxShapeCoordinate) || !(std::fabs(vertices[i].y) < MaxShapeCoordinate))
            return false;
        bool unique = true;
        for (int32_t j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(vertices[i], points[j]) >= weld;
        if (unique)
            points[n++] = vertices[i];
    }
    if (n < 3)
        return false;

    // The same gift wrapping as Box2D's, to see the hull it would keep.
    int32_t i0 = 0;
    // The hull starts at the point with the largest x, taking the lowest y among ties.
    float x0 = points[0].x;
    for (int32_t i = 1; i < n; ++i) {
        const float px = points[i].x;
        if (px > x0 || (px == x0 && points[i].y < points[i0].y)) {
            i0 = i;
            x0 = px;
        }
    }
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;) {
        // The bound on the hull array also ends a walk that never returns to its start.
        if (m >= b2_maxPolygonVertices)
            return false;
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = points[ie] - points[hull[m]];
            const b2Vec2 v = points[j] - points[hull[m]];
            // Candidate j replaces the current choice when it lies clockwise of it, or on the same
            // line but farther away, so the wrap keeps the outermost point.
            const float c = b2Cross(r, v);
            if (c < 0.0f)
                ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
                ie = j;
        }
        ++m;
        ih = ie;
        // Returning to the starting point ends the wrap.
        if (ie == i0)
            break;
    }
    if (m < 3)
        return false;

    // Edge lengths and the centroid's area, as Box2D asserts them.
    const b2Vec2 s = points[hull[0]];
    float area = 0.0f;
    for (int32_t i = 0; i < m; ++i) {
        const b2Vec2 a = points[hull[i]];
        const b2Vec2 b = points[hull[i + 1 < m ? i + 1 : 0]];
        if ((b - a).LengthSquared() <= b2_epsilon * b2_epsilon)
            return false;
        area += 0.5f * b2Cross(a - s, b - s);
    }
    // Points near the float range overflow Box2D's centroid and inertia.
    return area > b2_epsilon;
}

} // namespace VRN
