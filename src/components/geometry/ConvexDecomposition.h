#pragma once
// Cuts a simple outline into convex pieces Box2D accepts: pinch points are
// split off, the outline is triangulated by clipping the best-shaped ear each
// time, and the triangles are merged greedily into convex polygons of at most
// eight vertices. The two value types carry Box2D's name prefix but belong to
// the engine; Box2D is used only for its vector, polygon shape, fixture
// definition and body.

#include <box2d/b2_math.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class b2Body;
class b2PolygonShape;
struct b2FixtureDef;

namespace VRN {

// Largest vertex count of a piece (Box2D's polygon maximum).
constexpr int32_t MaxPolygonVertices = 8;
// Outlines with more points are not decomposed (the work grows with the
// square of the count).
constexpr int32_t MaxDecomposedPoints = 4096;
// Two degrees: parallel-edge tolerance, smallest corner turn, sliver test.
constexpr float AngularSlop = 0.034906588f;

class b2Polygon;

// A triangle stored counter-clockwise: the first vertex stays first.
class b2Triangle {
public:
    b2Triangle() = default;
    b2Triangle(float x1, float y1, float x2, float y2, float x3, float y3);

    void Set(const b2Triangle& other) { *this = other; }
    // Boundary and vertices count as inside.
    bool IsInside(float px, float py) const;

    std::array<float, 3> x{};
    std::array<float, 3> y{};
};

// A polygon value (deep copy). area holds the signed area as last computed
// by GetArea, IsCCW or IsUsable.
class b2Polygon {
public:
    // Why IsUsable refused a polygon; the order is the rank of the
    // preliminary checks.
    enum Reason : int32_t {
        VertexCount = 0,
        NotConvex = 1,
        NotSimple = 2,
        AreaTooSmall = 3,
        NearlyParallel = 4,
        TooThin = 5,
        EdgePastCentroid = 6,
    };

    b2Polygon() = default;
    b2Polygon(const float* xv, const float* yv, int32_t count);
    b2Polygon(const b2Vec2* vertices, int32_t count);
    explicit b2Polygon(const b2Triangle& triangle);

    float GetArea();
    bool IsCCW();
    bool IsConvex() const;
    bool IsSimple() const;
    // Box2D's polygon requirements. With report, a refusal prints
    // "Found invalid polygon, " and the reason's text to standard output.
    bool IsUsable(bool report = false) { return IsUsable(report, nullptr); }
    bool IsUsable(bool report, int32_t* reason);
    static const char* ReasonText(int32_t reason);
    void MergeParallelEdges(float tolerance);
    std::vector<b2Vec2> GetVertexVecs() const;
    // This polygon with the triangle joined along two shared vertices, or
    // nothing when the triangle shares fewer than two.
    std::optional<b2Polygon> Add(const b2Triangle& triangle) const;
    // Gives fd a polygon shape, kept in the caller's shape, from the vertices
    // without repeated neighbours. False (fd and shape untouched) when Box2D
    // could not take them.
    bool AddTo(b2FixtureDef& fd, b2PolygonShape& shape) const;
    void Set(const b2Polygon& other);
    void printFormatted() const;

    std::vector<float> x;
    std::vector<float> y;
    int32_t vertexCount = 0;
    float area = 0.0f;
    bool hasArea = false;
};

// True when the segments cross at an interior point (written to out).
// Segments sharing an end point never cross.
bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2, b2Vec2& out);
bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2);
int32_t remainder(int32_t x, int32_t modulus);
void ReversePolygon(b2Polygon& polygon);
void ReversePolygon(float* x, float* y, int32_t count);
bool ResolvePinchPoint(const b2Polygon& source, b2Polygon& partA, b2Polygon& partB);
// Vertex i of the clockwise polygon is an ear.
bool IsEar(int32_t i, const float* x, const float* y, int32_t count);
// Triangles of the clockwise polygon into results (room for count - 2);
// their number, or -1 when no ear was found before any triangle, for more
// than MaxDecomposedPoints points, or when the program is asked to quit.
int32_t TriangulatePolygon(const float* x, const float* y, int32_t count, b2Triangle* results);
// Convex pieces of the triangles; all of them are counted, the first
// maxPieces are written to polys.
int32_t PolygonizeTriangles(const b2Triangle* triangles, int32_t count, b2Polygon* polys, int32_t maxPieces);
// The convex pieces of p into results (maxPieces default polygons): their
// number, 0 for fewer than 3 vertices, -1 when triangulation fails (or is
// refused, see TriangulatePolygon).
int32_t DecomposeConvex(b2Polygon* p, b2Polygon* results, int32_t maxPieces);
// Adds the usable pieces of p (slivers split at their flat corner) to the
// body as fixtures made from the base definition.
void DecomposeConvexAndAddTo(b2Polygon* p, b2Body* body, const b2FixtureDef* base);

// Whether b2PolygonShape::Set takes these vertices without tripping its
// assertions: at least 3 after welding, a hull of 3 or more, a positive area.
bool CanSetPolygonShape(const b2Vec2* vertices, int32_t count);

} // namespace VRN
