#pragma once
// The physics world's debug view: Box2D's draw callbacks turned into debug
// primitives, outlines and lines opaque, fills at alpha 0.1.

#include <box2d/b2_draw.h>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {

// The three drawing operations the debug view needs. The default target
// files them with the immediate primitives; tests record them.
class DebugPrimitives {
public:
    virtual ~DebugPrimitives() = default;
    virtual void drawPath(const glm::vec2* points, uint32_t count, const glm::vec4& colour, bool closed,
                          bool filled) = 0;
    virtual void drawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, bool filled) = 0;
    virtual void drawLine(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour) = 0;

    // The target that draws with the immediate primitives (a process-wide object).
    static DebugPrimitives* immediate();
};

class Box2dDebugRenderer : public b2Draw {
public:
    static constexpr float FILL_ALPHA = 0.1f;
    // Radius of a point marker, world units.
    static constexpr float POINT_RADIUS = 0.05f;

    explicit Box2dDebugRenderer(DebugPrimitives* target = nullptr);

    // Null restores the immediate primitives.
    void setTarget(DebugPrimitives* target);
    DebugPrimitives* target() const { return m_target; }

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

private:
    DebugPrimitives* m_target;
};

} // namespace VRN
