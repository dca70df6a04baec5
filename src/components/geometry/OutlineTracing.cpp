/*
 * Traces the outer boundary of a polygon whose edges may cross, and builds convex hulls. TraceEdge
 * turns the vertices into a graph of nodes linked to their ring neighbours. It splits every pair
 * of crossing edges at a new node and merges nodes that coincide. It then walks from the lowest
 * node, taking the rightmost turn at each node until it returns to the start. ConvexHull wraps the
 * points by repeatedly taking the point that needs the smallest turn from the current heading,
 * then merges nearly parallel edges. Failures are logged and give an empty polygon.
 */
#include "components/geometry/OutlineTracing.h"

#include "platform/Logger.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <vector>

namespace VRN {

namespace {

// Unit length unless too short to tell a direction.
b2Vec2 unitOrShort(b2Vec2 v)
{
    const float length = v.Length();
    // Vectors shorter than FLT_EPSILON stay as they are, possibly zero, rather than being divided
    // by a near-zero length.
    if (length >= FLT_EPSILON)
        v *= 1.0f / length;
    return v;
}

b2Polygon polygonOf(const std::vector<b2Vec2>& points)
{
    b2Polygon polygon(points.data(), static_cast<int32_t>(points.size()));
    // The area is left marked unknown, so the next GetArea or IsCCW computes it.
    polygon.hasArea = false;
    return polygon;
}

// Both ways; false when either list is full.
bool linkBoth(b2PolyNode& a, b2PolyNode& b) { return a.AddConnection(b) && b.AddConnection(a); }

} // namespace

// ---- Graph nodes ------------------------------------------------------------------------

bool b2PolyNode::AddConnection(b2PolyNode& other)
{
    // A duplicate link counts as success without using a slot, so linking twice is harmless.
    if (IsConnectedTo(other))
        return true;
    if (neighbourCount >= MaxConnected)
        return false;
    neighbours[neighbourCount++] = &other;
    return true;
}

void b2PolyNode::RemoveConnection(b2PolyNode& other)
{
    for (int32_t i = 0; i < neighbourCount; ++i) {
        if (neighbours[i] == &other) {
            RemoveConnectionByIndex(i);
            return;
        }
    }
}

void b2PolyNode::RemoveConnectionByIndex(int32_t index)
{
    if (index < 0 || index >= neighbourCount)
        return;
    // Shifting down keeps the remaining neighbours in order, and the freed last slot is cleared.
    for (int32_t i = index; i + 1 < neighbourCount; ++i)
        neighbours[i] = neighbours[i + 1];
    neighbours[--neighbourCount] = nullptr;
}

bool b2PolyNode::IsConnectedTo(b2PolyNode& other) const
{
    for (int32_t i = 0; i < neighbourCount; ++i) {
        if (neighbours[i] == &other)
            return true;
    }
    return false;
}

bool IsRighter(float sinA, float cosA, float sinB, float cosB)
{
    // The sines and cosines are of each direction's angle from the arrival. With sinA below zero,
    // A turns right and beats any left turn and any right turn that is no sharper. With sinA at
    // zero or above, A beats only a left turn that bends further. Apart from an exact reversal,
    // the order runs from sharpest right through straight on to sharpest left.
    if (sinA < 0.0f)
        return sinB > 0.0f || cosB >= cosA;
    return sinB >= 0.0f && cosB < cosA;
}

namespace {

// The most clockwise neighbour of node for the arrival direction, skipping
// `skip` (compared by identity).
b2PolyNode* rightest(const b2PolyNode& node, const b2Vec2& arrival, const b2PolyNode* skip)
{
    const b2Vec2 in = unitOrShort(arrival);
    b2PolyNode* best = nullptr;
    for (int32_t i = 0; i < node.neighbourCount; ++i) {
        b2PolyNode* candidate = node.neighbours[i];
        if (candidate == skip)
            continue;
        if (!best) {
            best = candidate;
            continue;
        }
        const b2Vec2 t = unitOrShort(candidate->position - node.position);
        const b2Vec2 b = unitOrShort(best->position - node.position);
        // Example: arriving along (1, 0), a candidate at (0, -1) has cross -1, a right turn. It
        // replaces a best at (0, 1), which has cross 1, a left turn.
        if (IsRighter(b2Cross(in, t), b2Dot(in, t), b2Cross(in, b), b2Dot(in, b)))
            best = candidate;
    }
    return best;
}

} // namespace

b2PolyNode* b2PolyNode::GetRightestConnection(b2PolyNode* previous)
{
    if (neighbourCount == 0)
        return nullptr;
    // A dead end sends the walk back.
    if (neighbourCount == 1)
        return previous;
    // The arrival is the direction travelled into this node, with east assumed when there is no
    // previous node. Excluding the previous node stops the walk bouncing back while another way
    // exists.
    return rightest(*this, previous ? position - previous->position : b2Vec2(1.0f, 0.0f), previous);
}

b2PolyNode* b2PolyNode::GetRightestConnection(const b2Vec2& arrival)
{
    if (neighbourCount == 0)
        return nullptr;
    return rightest(*this, arrival, nullptr);
}

// ---- Outline tracing --------------------------------------------------------------------

namespace {

// Splits crossing edges at their crossing until none cross; false when a
// limit is reached.
bool splitCrossings(std::deque<b2PolyNode>& nodes, size_t maxNodes)
{
    // After each split the search starts over, because the two crossing edges were replaced by
    // four new ones. It ends only on a pass that finds no crossing.
    for (;;) {
        bool found = false;
        for (size_t i = 0; i < nodes.size() && !found; ++i) {
            b2PolyNode& ni = nodes[i];
            for (int32_t ai = 0; ai < ni.neighbourCount && !found; ++ai) {
                b2PolyNode* a = ni.neighbours[ai];
                for (size_t j = 0; j < nodes.size() && !found; ++j) {
                    b2PolyNode& nj = nodes[j];
                    // Pairs of edges that share a node are skipped.
                    if (j == i || &nj == a)
                        continue;
                    for (int32_t bi = 0; bi < nj.neighbourCount; ++bi) {
                        b2PolyNode* b = nj.neighbours[bi];
                        b2Vec2 q;
                        if (b == a || b == &ni || !intersect(ni.position, a->position, nj.position, b->position, q))
                            continue;
                        if (nodes.size() >= maxNodes) {
                            VRN_LOG(Warning, "outline tracing: more than %zu nodes; no outline", maxNodes);
                            return false;
                        }
                        // Both crossing edges are removed in both directions before the crossing
                        // node takes their four ends.
                        a->RemoveConnection(ni);
                        ni.RemoveConnection(*a);
                        b->RemoveConnection(nj);
                        nj.RemoveConnection(*b);
                        // The deque keeps ni, nj, a and b in place while the new node is appended.
                        b2PolyNode& crossing = nodes.emplace_back(q);
                        if (!linkBoth(crossing, ni) || !linkBoth(crossing, nj) || !linkBoth(crossing, *a) || !linkBoth(crossing, *b)) {
                            VRN_LOG(Warning, "outline tracing: a node with more than %d neighbours; no outline",
                                    b2PolyNode::MaxConnected);
                            return false;
                        }
                        found = true;
                        break;
                    }
                }
            }
        }
        if (!found)
            return true;
    }
}

enum class Join { Done, TooFew, Full };

// Joins nodes within FLT_EPSILON of each other into the first of them.
Join joinCoincident(std::deque<b2PolyNode>& nodes)
{
    // active counts nodes still in use; a node with no links counts as removed and is skipped.
    size_t active = nodes.size();
    // Passes repeat until one of them joins nothing.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < nodes.size(); ++i) {
            b2PolyNode& ni = nodes[i];
            if (ni.neighbourCount == 0)
                continue;
            for (size_t j = i + 1; j < nodes.size(); ++j) {
                b2PolyNode& nj = nodes[j];
                if (nj.neighbourCount == 0)
                    continue;
                const b2Vec2 d = nj.position - ni.position;
                if (d.LengthSquared() > FLT_EPSILON * FLT_EPSILON)
                    continue;
                // Merging when three or fewer nodes remain would leave no outline, so the trace
                // stops.
                if (active <= 3)
                    return Join::TooFew;
                // Example: A and B coincide, and B links to C and D. A gains links to C and D, C
                // and D forget B, and B is left empty. The c != &ni test keeps A from linking to
                // itself when B linked to A.
                std::vector<b2PolyNode*> neighbours(nj.neighbours, nj.neighbours + nj.neighbourCount);
                for (b2PolyNode* c : neighbours) {
                    if (c != &ni && !linkBoth(ni, *c))
                        return Join::Full;
                }
                for (b2PolyNode* c : neighbours)
                    c->RemoveConnection(nj);
                nj.neighbourCount = 0;
                --active;
                joined = true;
            }
        }
    }
    return Join::Done;
}

} // namespace

b2Polygon TraceEdge(const b2Polygon* p)
{
    const int32_t n = p ? p->vertexCount : 0;
    // Fewer than three vertices, or coordinate lists shorter than the count, give the empty
    // polygon.
    if (n < 3 || static_cast<int32_t>(p->x.size()) < n || static_cast<int32_t>(p->y.size()) < n)
        return b2Polygon();
    // Nodes live in a deque: links point at them while more are appended.
    std::deque<b2PolyNode> nodes;
    for (int32_t i = 0; i < n; ++i)
        nodes.emplace_back(b2Vec2(p->x[static_cast<size_t>(i)], p->y[static_cast<size_t>(i)]));
    // Each vertex links to the next and the previous one, closing the ring from the last vertex
    // back to the first.
    for (int32_t i = 0; i < n; ++i) {
        b2PolyNode& node = nodes[static_cast<size_t>(i)];
        node.AddConnection(nodes[static_cast<size_t>((i + 1) % n)]);
        node.AddConnection(nodes[static_cast<size_t>((i + n - 1) % n)]);
    }
    // Splitting may add nodes up to n squared in all; reaching that limit ends the trace.
    const size_t maxNodes = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (!splitCrossings(nodes, maxNodes))
        return b2Polygon();
    switch (joinCoincident(nodes)) {
    case Join::TooFew:
        return b2Polygon();
    case Join::Full:
        VRN_LOG(Warning, "outline tracing: a node with more than %d neighbours; no outline", b2PolyNode::MaxConnected);
        return b2Polygon();
    case Join::Done:
        break;
    }

    // Only nodes with at least two links can lie on a closed outline. The lowest such node,
    // rightmost on a tie, lies on the outer boundary, so the walk starts there.
    b2PolyNode* start = nullptr;
    for (b2PolyNode& node : nodes) {
        if (node.neighbourCount < 2)
            continue;
        if (!start || node.position.y < start->position.y
            || (node.position.y == start->position.y && node.position.x > start->position.x))
            start = &node;
    }
    if (!start)
        return b2Polygon();

    // Steps are capped at four times the node count, so a walk that never returns to the start
    // ends with a warning.
    const size_t maxSteps = 4 * nodes.size();
    std::vector<b2Vec2> outline;
    outline.push_back(start->position);
    b2PolyNode* current = start;
    // Every neighbour of the lowest node lies at or above it, so against an eastward arrival none
    // counts as a right turn.
    b2PolyNode* next = start->GetRightestConnection(b2Vec2(1.0f, 0.0f));
    if (!next)
        return b2Polygon();
    while (next != start) {
        if (outline.size() >= maxSteps) {
            VRN_LOG(Warning, "outline tracing: the walk does not close within %zu steps; no outline", maxSteps);
            return b2Polygon();
        }
        outline.push_back(next->position);
        // A node with one link returns the walk to where it came from. Otherwise the rightmost
        // link other than the way in is taken.
        b2PolyNode* after = next->neighbourCount == 1 ? current : next->GetRightestConnection(current);
        current = next;
        next = after;
        // A node with no way on ends the walk, and the outline collected so far is returned.
        if (!next)
            break;
    }
    return polygonOf(outline);
}

// ---- Convex hull ------------------------------------------------------------------------

b2Polygon ConvexHull(const float* x, const float* y, int32_t n)
{
    if (!x || !y || n < 2)
        return b2Polygon();
    // The walk starts at the lowest point, the first one on a tie, which always lies on the hull.
    int32_t start = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (y[i] < y[start])
            start = i;
    }
    std::vector<b2Vec2> hull;
    // Heading west from the lowest point, each step takes the point whose unit direction has the
    // largest dot product with the heading, that is, the smallest turn. The wrap therefore goes
    // round the hull clockwise.
    b2Vec2 direction(-1.0f, 0.0f);
    int32_t current = start;
    for (int32_t step = 0; step < n; ++step) {
        // -2 lies below any dot product of unit or zero vectors, so the first candidate always
        // becomes best.
        float bestDot = -2.0f;
        int32_t best = -1;
        b2Vec2 bestDirection(0.0f, 0.0f);
        for (int32_t i = 0; i < n; ++i) {
            if (i == current)
                continue;
            b2Vec2 d(x[i] - x[current], y[i] - y[current]);
            const float length = d.Length();
            // A point on top of the current one gets a zero direction and a dot product of 0.
            d = length > 0.0f ? (1.0f / length) * d : b2Vec2(0.0f, 0.0f);
            const float dot = b2Dot(d, direction);
            if (dot > bestDot) {
                bestDot = dot;
                best = i;
                bestDirection = d;
            }
        }
        if (best < 0)
            break;
        // The start is appended when the wrap returns to it, so it ends the vertex list rather
        // than opening it.
        hull.emplace_back(x[best], y[best]);
        direction = bestDirection;
        current = best;
        if (best == start) {
            b2Polygon polygon(hull.data(), static_cast<int32_t>(hull.size()));
            // Nearly collinear hull vertices, within AngularSlop, are merged away.
            polygon.MergeParallelEdges(AngularSlop);
            return polygon;
        }
    }
    // After n steps without reaching the start, the wrap counts as failed.
    VRN_LOG(Warning, "convex hull of %d points does not close; no hull", n);
    return b2Polygon();
}

b2Polygon ConvexHull(const b2Vec2* v, int32_t n)
{
    if (!v || n < 1)
        return b2Polygon();
    // The vectors are copied into separate x and y arrays for the float overload. A single point
    // passes through, and that overload returns the empty polygon for fewer than two.
    std::vector<float> x(static_cast<size_t>(n));
    std::vector<float> y(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = v[i].x;
        y[static_cast<size_t>(i)] = v[i].y;
    }
    return ConvexHull(x.data(), y.data(), n);
}

} // namespace VRN
