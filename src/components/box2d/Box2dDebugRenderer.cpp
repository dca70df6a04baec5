/*
 * Draws Box2D's debug shapes by forwarding its draw callbacks to a DebugPrimitives target,
 * converting Box2D vectors and colours to glm. Without a given target, a single shared target
 * draws straight through Primitives. Solid shapes are drawn as an opaque outline plus a fill at
 * FILL_ALPHA. Polygons are first copied into a fixed stack buffer.
 */
#include "components/box2d/Box2dDebugRenderer.h"

#include "ui/Primitives.h"

#include <algorithm>

namespace VRN {

namespace {

class ImmediatePrimitives final : public DebugPrimitives {
public:
    void drawPath(const glm::vec2* points, uint32_t count, const glm::vec4& colour, bool closed, bool filled) override
    {
        Primitives::drawPath(points, count, colour, closed, filled, glm::vec2(0.0f));
    }
    void drawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, bool filled) override
    {
        Primitives::drawCircle(centre, radius, colour, filled);
    }
    void drawLine(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour) override
    {
        Primitives::drawLine(a, b, colour);
    }
};

// The alpha given here replaces the Box2D colour's own alpha.
glm::vec4 rgba(const b2Color& c, float alpha) { return glm::vec4(c.r, c.g, c.b, alpha); }

glm::vec2 glmVec(const b2Vec2& v) { return glm::vec2(v.x, v.y); }

// Box2D polygons have at most b2_maxPolygonVertices (8) vertices; chains
// hand segments, not polygons, so a small fixed buffer is enough.
constexpr int32 MAX_VERTICES = 16;

uint32_t copyVertices(const b2Vec2* vertices, int32 count, glm::vec2* out)
{
    // A negative count draws nothing, and a count above 16 is cut to the first 16 vertices (for
    // example, 20 gives 16), so the buffer is never overrun.
    const int32 n = std::clamp(count, 0, MAX_VERTICES);
    for (int32 i = 0; i < n; ++i)
        out[i] = glmVec(vertices[i]);
    return static_cast<uint32_t>(n);
}

} // namespace

DebugPrimitives* DebugPrimitives::immediate()
{
    // One function-local instance is built on the first call and shared by every renderer that has
    // no target of its own.
    static ImmediatePrimitives target;
    return &target;
}

Box2dDebugRenderer::Box2dDebugRenderer(DebugPrimitives* target)
    : m_target(target ? target : DebugPrimitives::immediate())
{
}

void Box2dDebugRenderer::setTarget(DebugPrimitives* target)
{
    m_target = target ? target : DebugPrimitives::immediate();
}

void Box2dDebugRenderer::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    glm::vec2 points[MAX_VERTICES];
    const uint32_t n = copyVertices(vertices, vertexCount, points);
    // Draws the closed outline only, always opaque.
    m_target->drawPath(points, n, rgba(color, 1.0f), true, false);
}

void Box2dDebugRenderer::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    glm::vec2 points[MAX_VERTICES];
    const uint32_t n = copyVertices(vertices, vertexCount, points);
    m_target->drawPath(points, n, rgba(color, 1.0f), true, false);
    // The translucent fill is drawn after the opaque outline, so it lies on top of it.
    m_target->drawPath(points, n, rgba(color, FILL_ALPHA), true, true);
}

void Box2dDebugRenderer::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    m_target->drawCircle(glmVec(center), radius, rgba(color, 1.0f), false);
}

void Box2dDebugRenderer::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
    const glm::vec2 c = glmVec(center);
    m_target->drawCircle(c, radius, rgba(color, FILL_ALPHA), true);
    m_target->drawCircle(c, radius, rgba(color, 1.0f), false);
    // A radius-long line from the centre along axis shows the circle's orientation.
    m_target->drawLine(c, c + radius * glmVec(axis), rgba(color, 1.0f));
}

void Box2dDebugRenderer::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    m_target->drawLine(glmVec(p1), glmVec(p2), rgba(color, 1.0f));
}

void Box2dDebugRenderer::DrawTransform(const b2Transform& xf)
{
    const glm::vec2 p = glmVec(xf.p);
    // Draws unit-length axes of the rotation: red along its x column (c, s), green along its y
    // column (-s, c).
    m_target->drawLine(p, p + glm::vec2(xf.q.c, xf.q.s), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    m_target->drawLine(p, p + glm::vec2(-xf.q.s, xf.q.c), glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
}

// The size argument is ignored, and every point is drawn as a filled circle of POINT_RADIUS.
void Box2dDebugRenderer::DrawPoint(const b2Vec2& p, float, const b2Color& color)
{
    // Box2D gives the size in pixels; the view draws in world units.
    m_target->drawCircle(glmVec(p), POINT_RADIUS, rgba(color, 1.0f), true);
}

} // namespace VRN
