/*
 * Turns shapes into vertex lists and files them with the render manager. Every public drawing call
 * ends in drawPath, which hands its points, a single colour or per-point colours, a transform and
 * a GL primitive mode to the local function file. file looks up the editor material and builds a
 * render mask from mode, layer and material. It then checks that the material takes six floats per
 * vertex, asks the render manager for space, and writes each point's offset position and colour.
 * Outlined solid shapes are filed as two paths over the same points: a fan at half the colour,
 * then a line loop.
 */
#include "ui/Primitives.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderInfo.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "math/Math.h"
#include "platform/Logger.h"

#include <cmath>

namespace VRN {

namespace {

constexpr uint32_t FloatsPerVertex = 6; // x, y, r, g, b, a

// Columns (1,0), (0,1), (0,0): no rotation, no scale and no translation, used by the overloads
// that take no transform.
const glm::mat3x2 identity(1.0f);

// Halves alpha too, so (1, 0, 0, 1) becomes (0.5, 0, 0, 0.5), and fills drawn with it are dimmer
// and more transparent than their outlines.
glm::vec4 half(const glm::vec4& colour) { return colour * 0.5f; }

// Files one path: colours holds four floats per point, or is null for the
// single colour.
void file(const float* points, const float* colours, uint32_t count, const glm::mat3x2& transform,
          const glm::vec4& colour, uint32_t mode, const glm::vec2& offset)
{
    // Said once until the material is usable again (debug drawing runs
    // every frame).
    static bool reported = false;
    Material* material = Singleton<MaterialManager>::instance()->getAsserted(Symbols::defaultEditorMaterial);
    if (!material) {
        if (!reported)
            VRN_LOG(Warning, "%s", "Primitives: the material \"defaultEditorMaterial\" is not loaded; nothing is drawn");
        reported = true;
        return;
    }
    RenderInfo info;
    RenderMask::setPrimitiveMode(info.mask, mode);
    RenderMask::setLayer(info.mask, Layer::UI_EDITOR_WORLD);
    RenderMask::setMaterial(info.mask, material);
    // Anything but position and colour would not match the vertices below.
    if (RenderMask::getVertexSize(info.mask) != FloatsPerVertex) {
        if (!reported)
            VRN_LOG(Warning, "Primitives: \"defaultEditorMaterial\" has %u floats a vertex, not 6 (position and "
                             "colour); nothing is drawn",
                             RenderMask::getVertexSize(info.mask));
        reported = true;
        return;
    }
    // The flag is shared by both checks above and cleared only once both pass, so a later failure
    // is reported again.
    reported = false;
    RenderManager* manager = Singleton<RenderManager>::instance();
    manager->registerMask(info.mask);
    info.transform = transform;
    float* out = nullptr;
    // On success registerFace sets out to where the vertices go, and the loop writes
    // FloatsPerVertex floats for each of count points. On false, nothing is written.
    if (!points || !manager->registerFace(info, &out, count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        *out++ = points[2 * i] + offset.x;
        *out++ = points[2 * i + 1] + offset.y;
        // Per-point colours advance four floats per point; otherwise every point reuses the four
        // contiguous components of colour.
        const float* c = colours ? colours + 4 * i : &colour[0];
        *out++ = c[0];
        *out++ = c[1];
        *out++ = c[2];
        *out++ = c[3];
    }
}

// solid takes precedence over closed, so a filled path is always a fan.
uint32_t pathMode(bool closed, bool solid)
{
    if (solid)
        return Primitives::TriangleFan;
    return closed ? Primitives::LineLoop : Primitives::LineStrip;
}

// Example: min (0, 0) and max (2, 1) give (0, 1), (2, 1), (2, 0), (0, 0). This walks clockwise
// round the box in y-up coordinates, so the order works for both a loop and a fan.
void boxCorners(const glm::vec2& min, const glm::vec2& max, float out[8])
{
    const float corners[8] = {min.x, max.y, max.x, max.y, max.x, min.y, min.x, min.y};
    for (unsigned i = 0; i < 8; ++i)
        out[i] = corners[i];
}

void quadCorners(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, float out[8])
{
    const float corners[8] = {p1.x, p1.y, p3.x, p3.y, p2.x, p2.y, p0.x, p0.y};
    for (unsigned i = 0; i < 8; ++i)
        out[i] = corners[i];
}

} // namespace

void Primitives::drawPath(const float* points, uint32_t count, const glm::mat3x2& transform, const glm::vec4& colour,
                          bool closed, bool solid, const glm::vec2& offset)
{
    file(points, nullptr, count, transform, colour, pathMode(closed, solid), offset);
}

void Primitives::drawPath(const glm::vec2* points, uint32_t count, const glm::vec4& colour, bool closed, bool solid,
                          const glm::vec2& offset)
{
    // glm::vec2 is two tightly packed floats.
    static_assert(sizeof(glm::vec2) == 2 * sizeof(float));
    // A null array passes null through, so file draws nothing; otherwise the vectors are read as 2
    // * count floats.
    drawPath(points ? &points[0].x : nullptr, count, identity, colour, closed, solid, offset);
}

void Primitives::drawPath(const float* points, uint32_t count, const glm::vec4& colour, bool closed, bool solid,
                          const glm::vec2& offset)
{
    drawPath(points, count, identity, colour, closed, solid, offset);
}

void Primitives::drawPath(const float* points, uint32_t count, const glm::mat3x2& transform, const glm::vec4& colour,
                          uint32_t mode, const glm::vec2& offset)
{
    file(points, nullptr, count, transform, colour, mode, offset);
}

void Primitives::drawColoredPath(const float* points, const float* colours, uint32_t count,
                                 const glm::mat3x2& transform, uint32_t mode, const glm::vec2& offset)
{
    // Without colours nothing is filed. When colours are given, the white passed on is never read,
    // because file takes each point's colour from colours.
    if (!colours)
        return;
    file(points, colours, count, transform, glm::vec4(1.0f), mode, offset);
}

void Primitives::drawPolygon(const float* points, uint32_t count, const glm::vec4& colour)
{
    drawPath(points, count, identity, colour, true, false, glm::vec2(0.0f));
}

// A fan anchored at the first point fills the polygon exactly only when every point is visible
// from that point, as in any convex polygon. The full-colour outline is filed after the fill as a
// separate line loop.
void Primitives::drawSolidPolygon(const float* points, uint32_t count, const glm::vec4& colour)
{
    drawPath(points, count, identity, half(colour), true, true, glm::vec2(0.0f));
    drawPath(points, count, identity, colour, true, false, glm::vec2(0.0f));
}

void Primitives::drawSegment(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour)
{
    const float points[4] = {a.x, a.y, b.x, b.y};
    drawPath(points, 2, identity, colour, false, false, glm::vec2(0.0f));
}

void Primitives::drawLine(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour) { drawSegment(a, b, colour); }

void Primitives::drawCircle(const glm::vec2& centre, float radius, const glm::vec4& colour, bool solid)
{
    float points[2 * CircleSegments];
    // step is 2π/32, about 0.196 radians. The last point sits at 31 steps, and the loop or fan
    // closes the gap back to angle 0.
    const float step = 2.0f * Math<float>::PI / static_cast<float>(CircleSegments);
    float angle = 0.0f;
    for (uint32_t k = 0; k < CircleSegments; ++k) {
        points[2 * k] = centre.x + radius * std::cos(angle);
        points[2 * k + 1] = centre.y + radius * std::sin(angle);
        angle += step;
    }
    // A solid circle is a fan of the 32 rim points anchored at the point at angle 0, with no
    // centre vertex.
    drawPath(points, CircleSegments, identity, colour, true, solid, glm::vec2(0.0f));
}

void Primitives::drawAABB(const glm::vec2& min, const glm::vec2& max, const glm::mat3x2& transform,
                          const glm::vec4& colour)
{
    float points[8];
    boxCorners(min, max, points);
    drawPath(points, 4, transform, colour, true, false, glm::vec2(0.0f));
}

void Primitives::drawSolidAABB(const glm::vec2& min, const glm::vec2& max, const glm::mat3x2& transform,
                               const glm::vec4& colour)
{
    float points[8];
    boxCorners(min, max, points);
    drawPath(points, 4, transform, half(colour), true, true, glm::vec2(0.0f));
    drawPath(points, 4, transform, colour, true, false, glm::vec2(0.0f));
}

void Primitives::drawRect(const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour)
{
    drawAABB(min, max, identity, colour);
}

void Primitives::drawRect(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                          const glm::vec4& colour)
{
    float points[8];
    quadCorners(p0, p1, p2, p3, points);
    drawPath(points, 4, identity, colour, true, false, glm::vec2(0.0f));
}

void Primitives::drawSolidRect(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                               const glm::vec4& colour, bool outlined)
{
    float points[8];
    quadCorners(p0, p1, p2, p3, points);
    // Without an outline, the fill keeps the full colour instead of half.
    if (!outlined) {
        drawPath(points, 4, identity, colour, true, true, glm::vec2(0.0f));
        return;
    }
    drawPath(points, 4, identity, half(colour), true, true, glm::vec2(0.0f));
    drawPath(points, 4, identity, colour, true, false, glm::vec2(0.0f));
}

void Primitives::drawCaret(const glm::vec2& centre, const glm::vec2& halfSize, const glm::mat3x2& transform,
                           const glm::vec4& colour)
{
    // The box spans 2 * halfSize: centre (5, 5) and halfSize (1, 2) give min (4, 3) and max (6,
    // 7).
    drawSolidAABB(centre - halfSize, centre + halfSize, transform, colour);
}

} // namespace VRN
