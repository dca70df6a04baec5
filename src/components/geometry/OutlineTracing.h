#pragma once
// Two polygon utilities beside the convex decomposition: TraceEdge turns a
// self-intersecting polygon into its outer outline (crossings become
// vertices, coincident vertices are joined, the outline is walked from its
// lowest point always taking the most clockwise turn), ConvexHull wraps a
// point set by gift wrapping.

#include "components/geometry/ConvexDecomposition.h"

#include <cstdint>

namespace VRN {

// A vertex of the graph TraceEdge walks.
class b2PolyNode {
public:
    static constexpr int32_t MaxConnected = 32;

    b2PolyNode() = default;
    explicit b2PolyNode(const b2Vec2& pos)
        : position(pos)
    {
    }

    // Appends other unless already connected; false when the list is full.
    bool AddConnection(b2PolyNode& other);
    // Drops the first occurrence, keeping the order of the rest.
    void RemoveConnection(b2PolyNode& other);
    void RemoveConnectionByIndex(int32_t index);
    bool IsConnectedTo(b2PolyNode& other) const;
    // The connection of the most clockwise turn for a walk arriving from
    // previous: previous itself when it is the only connection, null when
    // nothing else is connected.
    b2PolyNode* GetRightestConnection(b2PolyNode* previous);
    // The same arriving along a direction, from a virtual node at
    // position - arrival; a lone connection is returned.
    b2PolyNode* GetRightestConnection(const b2Vec2& arrival);

    b2Vec2 position{0.0f, 0.0f};
    b2PolyNode* neighbours[MaxConnected] = {};
    int32_t neighbourCount = 0;
    bool marked = false;
};

// Whether direction A (sine and cosine of its turn from the arrival) is the
// more clockwise turn than direction B.
bool IsRighter(float sinA, float cosA, float sinB, float cosB);

// The outline of p (hasArea false); an empty polygon when coincident
// vertices leave too few nodes, or when a limit of the walk is reached
// (logged): 32 connections per node, n * n nodes, 4 * nodes steps.
b2Polygon TraceEdge(const b2Polygon* p);

// The hull, clockwise for y up, straight stretches merged; an empty polygon
// for fewer than three points or a hull that does not close (logged).
b2Polygon ConvexHull(const float* x, const float* y, int32_t n);
b2Polygon ConvexHull(const b2Vec2* v, int32_t n);

} // namespace VRN
