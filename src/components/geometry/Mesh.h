#pragma once
// The grid-shaped counterpart of the path: columns x rows control points in
// the node's local frame, row by row, whose bounding box gives the size and
// centre and, with autoCenter, the node's position (the points shift so that
// the grid keeps its place). Configured and read through its properties; it
// never runs per frame.

#include "components/spatial/Spatial2d.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Mesh : public Spatial2d {
    VRN_COMPONENT(Mesh)
public:
    // Larger grids are refused (no points).
    static constexpr uint64_t MaxPoints = 1u << 16;

    struct Settings {
        glm::uvec2 dimensions{2u, 2u};
        std::vector<glm::vec2> points;
        bool autoCenter = true;
    };
    struct Def : Spatial2d::Def, Settings {};

    void create() override;
    // Stage 1: a mesh without points gets the default grid, then the
    // repositioning.
    void init(void* data, InitStage stage) override;
    glm::vec2 center() const override { return m_center; }

    // (columns, rows).
    glm::uvec2 dimensions() const { return m_settings.dimensions; }
    // A new point count replaces the points by the unit grid from the
    // origin; nothing is repositioned.
    void setDimensions(glm::uvec2 dimensions);
    void setDimensions(uint32_t columns, uint32_t rows) { setDimensions(glm::uvec2(columns, rows)); }
    // The point at index row * columns + column (changed only below the
    // point count); repositions in every case.
    void setPoint(uint32_t column, uint32_t row, const glm::vec2& point);
    // (FLT_MAX, FLT_MAX) at or past the point count.
    glm::vec2 getPoint(uint32_t column, uint32_t row) const;
    // (column, row) of the nearest point, the lower index on a tie; all
    // bits set in both without points or columns.
    glm::uvec2 getClosestPoint(const glm::vec2& point) const;
    void reposition();

    const std::vector<glm::vec2>& points() const { return m_settings.points; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    glm::vec2 m_center{0.0f, 0.0f};
};

} // namespace VRN
