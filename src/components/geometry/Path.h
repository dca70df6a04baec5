#pragma once
// The engine's general outline: an ordered point list in its node's local
// frame. Fixtures make collision shapes of it, renderers fill or trace it,
// emitters and movers pick points on it. It keeps its size (the points'
// bounding box), its centre and, with autoCenter, its node on that centre.
// It is never updated and sends no event: "onPathEdited" is the name under
// which listeners hear of edits made by others.

#include "components/spatial/Spatial2d.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace VRN {

class b2Polygon;

class Path : public Spatial2d {
    VRN_COMPONENT(Path)
    static void staticInitialise();
public:
    static constexpr unsigned PoolCapacity = 2048;
    static constexpr uint32_t NoPoint = 0xFFFFFFFFu;
    static constexpr std::size_t PointRoom = 20;

    struct Settings {
        std::vector<glm::vec2> points;
        bool closed = true;
        // Keeps the points clockwise (see modernize).
        bool autoreverse = false;
        bool autoCenter = true;
        glm::vec2 offset{0.0f, 0.0f};
    };
    struct Def : Spatial2d::Def, Settings {};

    // The room init keeps for the points, made with the slot's object.
    Path() { m_settings.points.reserve(PointRoom); }

    void create() override;
    // Stage 1: a path without points gets the default triangle, then the
    // recomputation.
    void init(void* data, InitStage stage) override;
    glm::vec2 center() const override { return m_center; }

    uint32_t pointCount() const { return static_cast<uint32_t>(m_settings.points.size()); }
    const std::vector<glm::vec2>& points() const { return m_settings.points; }
    // Stored as they stand: nothing is recomputed (see resize).
    void setPoints(std::vector<glm::vec2> points) { m_settings.points = std::move(points); }

    // Editing. Every operation but setPoint, reverse and modernize
    // recomputes size, centre and (with autoCenter) the node's position.
    int32_t appendPoint(const glm::vec2& point);
    // Before the point at the index clamped to 0 ... count - 1 (never
    // appends); the index used.
    int32_t insertPoint(const glm::vec2& point, int32_t index);
    // Halfway between the point before the index and the point at it; the
    // new point's index, or 0 when nothing was inserted.
    int32_t insertAvgPoint(int32_t index);
    // Next to the nearest point, toward the nearer of its two neighbours.
    int32_t insertClosestPoint(const glm::vec2& point);
    void removePoint(int32_t index);
    void movePoint(const glm::vec2& delta, int32_t index);
    void setPoint(const glm::vec2& point, int32_t index);
    // (FLT_MAX, FLT_MAX) outside 0 ... count - 1.
    glm::vec2 getPoint(int32_t index) const;
    // The nearest point's index (lower on a tie); NoPoint for an empty path.
    uint32_t getClosestPoint(const glm::vec2& point) const;
    void addControlPoints(const std::vector<glm::vec2>& points);
    void reverse();
    void modernize();
    void resize();
    float area() const;

    // Linear and Catmull-Rom samples; the closing segment is never sampled.
    glm::vec2 getInterpolatedPoint(float t) const;
    glm::vec2 getCatmullRomPoint(float t) const;
    void getCatmullRomPoints(std::vector<glm::vec2>* out, uint32_t count) const;

    // The outline's convex pieces (3 to 8 vertices, counter-clockwise).
    // get replaces out's contents (empties it when none), append adds to
    // its end; both return the number of pieces handed out.
    uint32_t getConvexPolygons(std::vector<b2Polygon>* out, uint32_t max) const;
    uint32_t appendConvexPolygons(std::vector<b2Polygon>* out, uint32_t max) const;

    // Reflected as they stand: writing them changes nothing else.
    bool closed() const { return m_settings.closed; }
    void setClosed(bool closed) { m_settings.closed = closed; }
    bool autoreverse() const { return m_settings.autoreverse; }
    void setAutoreverse(bool on) { m_settings.autoreverse = on; }
    bool autoCenter() const { return m_settings.autoCenter; }
    void setAutoCenter(bool on) { m_settings.autoCenter = on; }
    // Added to the points by the renderers that draw them as they stand (the
    // fan, triangle and trishape renderers); outlines and cut pieces ignore it.
    const glm::vec2& offset() const { return m_settings.offset; }
    void setOffset(const glm::vec2& offset) { m_settings.offset = offset; }

    const Settings& settings() const { return m_settings; }

private:
    int32_t decompose(std::vector<b2Polygon>* pieces, uint32_t max) const;

    Settings m_settings;
    glm::vec2 m_center{0.0f, 0.0f};
};

} // namespace VRN
