#pragma once
// The wind field of a level: a regular grid of points over the world frame of
// the first active camera. Every point keeps a static force from a force-grid
// resource and a dynamic force that other components write at run time and
// that fades out by itself. Wind readers find the grid on the root node
// "forceGrid" (or as the first ForceGrid of the scene).
#include "components/spatial/Spatial2d.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Camera2D;

// Which force a lookup returns (the enumeration "ForceType"); any other value
// returns (0, 0).
enum ForceType : int32_t { combinedForce = 0, staticForce = 1, dynamicForce = 2 };

class ForceGrid : public Spatial2d {
    VRN_COMPONENT(ForceGrid)
    static void staticInitialise();
public:
    struct Settings {
        float cellSize = 6.0f;
        // The force-grid resource giving the static forces; none leaves them 0.
        const char* resourceName = nullptr;
    };
    struct Def : Spatial2d::Def, Settings {};

    struct GridPoint {
        glm::vec2 staticForce{0.0f};
        // Readers divide staticForce by it for the wind direction.
        float staticForceLength = 0.0f;
        float originalStreamForce = 0.0f;
        // Game time from which dynamicForce fades; 0: no fade pending.
        float dynamicStamp = 0.0f;
        float fadeDuration = 0.0f;
        glm::vec2 dynamicForce{0.0f};
        uint32_t type = 0;
    };

    // Column, row and end column, end row (ends exclusive).
    struct IndexBox {
        uint32_t firstColumn = 0;
        uint32_t firstRow = 0;
        uint32_t endColumn = 0;
        uint32_t endRow = 0;
    };

    // The type a lookup outside the grid answers.
    static constexpr uint32_t OutsideType = 5;

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // Fades the dynamic forces of the cells in the active cameras' view.
    void update(UpdateStage stage);

    // Nearest grid point; false (point untouched) outside the grid.
    bool getGridPoint(const glm::vec2& position, GridPoint** point);
    glm::vec2 getForceAt(const glm::vec2& position, int32_t type) const;
    // Bilinear over the four surrounding points; (0, 0) outside them.
    glm::vec2 getInterpolatedForceAt(const glm::vec2& position, int32_t type) const;
    // staticForce <- force for staticForce, dynamicForce <- force for
    // dynamicForce, the other one zero (combinedForce zeroes both).
    void setForceAt(const glm::vec2& position, const glm::vec2& force, int32_t type);
    uint32_t getTypeAt(const glm::vec2& position) const;
    float getOriginalStreamForceAt(const glm::vec2& position) const;

    void setWorldOffset(const glm::vec2& offset) { m_worldOffset = offset; }
    glm::vec2 worldOffset() const { return m_worldOffset; }
    // Intersects the bounds with the box (min x, min y, max x, max y); the
    // world offset becomes the negated minimum corner.
    void resize(const glm::vec4& box);
    void setGridSize(uint32_t columns, uint32_t rows);
    IndexBox getIndices(const glm::vec4& box) const;
    // The camera's view box widened by one cell on every side.
    IndexBox getVisibleIndices(const Camera2D& camera) const;
    // Zeroes the static force of every point whose cell square overlaps
    // static "environment" geometry.
    void filterMainLayer();

    // Builds the grid over the first active camera's world frame with the
    // static forces of the resource; no active camera leaves it empty.
    void buildGrid();

    float cellSize() const { return m_settings.cellSize; }
    uint32_t columns() const { return m_columns; }
    uint32_t rows() const { return m_rows; }
    const std::vector<GridPoint>& gridPoints() const { return m_points; }
    // The point of a flat index (row by row, as gridPoints), null past the end.
    GridPoint* pointAt(std::size_t index) { return index < m_points.size() ? &m_points[index] : nullptr; }
    // World position of the point of column c and row r.
    glm::vec2 pointPosition(uint32_t column, uint32_t row) const;

    const Settings& settings() const { return m_settings; }

private:
    // Index of the nearest point, or -1 outside.
    int64_t nearestIndex(const glm::vec2& position) const;
    static glm::vec2 forceOf(const GridPoint& point, int32_t type);

    Settings m_settings;
    glm::vec2 m_worldOffset{0.0f};
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    std::vector<GridPoint> m_points;
    glm::vec2 m_boundsMin{0.0f};
    glm::vec2 m_boundsMax{0.0f};
};

} // namespace VRN
