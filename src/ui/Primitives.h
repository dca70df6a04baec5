#pragma once
// Line and filled shapes for debug and editor drawing, filed as faces with
// the render manager on the layer "UI_EDITOR_WORLD" (drawn over the window
// last, in world units) with the material
// "defaultEditorMaterial" (a shader with a colour attribute and no texture
// coordinates: vertices are x, y, r, g, b, a). Every shape is one or two
// paths filed through drawPath. Transforms are three columns of two floats
// (x axis, y axis, translation); points are 2-D vectors or flat x, y pairs.
#include <glm/mat3x2.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {

class Primitives {
public:
    // GL primitive modes the paths use.
    static constexpr uint32_t LineLoop = 2;
    static constexpr uint32_t LineStrip = 3;
    static constexpr uint32_t TriangleFan = 6;
    static constexpr uint32_t CircleSegments = 32;

    // The core: a line loop when closed, else a line strip; a triangle fan
    // when solid. Every point is moved by the offset.
    static void drawPath(const float* points, uint32_t count, const glm::mat3x2& transform, const glm::vec4& colour,
                         bool closed, bool solid, const glm::vec2& offset);
    static void drawPath(const glm::vec2* points, uint32_t count, const glm::vec4& colour, bool closed, bool solid,
                         const glm::vec2& offset = glm::vec2(0.0f));
    static void drawPath(const float* points, uint32_t count, const glm::vec4& colour, bool closed, bool solid,
                         const glm::vec2& offset = glm::vec2(0.0f));
    // With a GL primitive mode in place of closed / solid.
    static void drawPath(const float* points, uint32_t count, const glm::mat3x2& transform, const glm::vec4& colour,
                         uint32_t mode, const glm::vec2& offset);
    // Four colour floats per point.
    static void drawColoredPath(const float* points, const float* colours, uint32_t count,
                                const glm::mat3x2& transform, uint32_t mode, const glm::vec2& offset);

    static void drawPolygon(const float* points, uint32_t count, const glm::vec4& colour);
    // A fan at half the colour (alpha included), then the outline.
    static void drawSolidPolygon(const float* points, uint32_t count, const glm::vec4& colour);
    static void drawSegment(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour);
    static void drawLine(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour);
    // 32 points from angle 0 counter-clockwise.
    static void drawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, bool solid);
    // Corners (min.x, max.y), (max.x, max.y), (max.x, min.y), (min.x, min.y).
    static void drawAABB(const glm::vec2& min, const glm::vec2& max, const glm::mat3x2& transform,
                         const glm::vec4& colour);
    static void drawSolidAABB(const glm::vec2& min, const glm::vec2& max, const glm::mat3x2& transform,
                              const glm::vec4& colour);
    static void drawRect(const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour);
    // The corners in the order p1, p3, p2, p0.
    static void drawRect(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                         const glm::vec4& colour);
    // A fan in the colour; outlined: a fan at half the colour, then the outline.
    static void drawSolidRect(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                              const glm::vec4& colour, bool outlined);
    static void drawCaret(const glm::vec2& centre, const glm::vec2& halfSize, const glm::mat3x2& transform,
                          const glm::vec4& colour);
    // Draw nothing.
    static void drawSolidCircle(const glm::vec2&, float, float, const glm::vec4&) {}
    static void drawPoint(const glm::vec2&, float, const glm::vec4&) {}
};

} // namespace VRN
