#pragma once
// The level rasterised for path finding: square cells over the first active
// camera's world frame, each with a traversal cost (100 free, 200 and above
// blocked, 255 fully blocked, a Terrain's cost on terrain) and the summed
// static wind of every force grid at its centre. The grid search (AStar) on
// the same root node "collisionGrid" reads the cells directly. Computed when
// the level has loaded and again when the cell size changes; it does not
// follow moving objects.
#include "components/spatial/Spatial2d.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class CollisionGrid : public Spatial2d {
    VRN_COMPONENT(CollisionGrid)
public:
    struct Settings {
        float cellSize = 10.0f;
        // Draws the cells in view (see update).
        bool visible = false;
    };
    struct Def : Component::Def, Settings {};

    struct GridPoint {
        uint8_t cost = 255;
        glm::vec2 windSum{0.0f};
        glm::vec2 windDirection{0.0f};
        float windStrength = 0.0f;
    };

    // Costs from here on count as blocked.
    static constexpr uint8_t BLOCKED = 200;
    static constexpr uint8_t FREE = 100;
    // What readers use for positions outside the grid: blocked, no wind.
    static const GridPoint DEFAULT_GRID_VALUES;

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // Debug drawing of the cells in view (stage 1024: never run by the loop).
    void update(UpdateStage stage);

    void setSize(const glm::vec2& size) override;

    float cellSize() const { return m_settings.cellSize; }
    // Rebuilds and checks the whole grid when it has cells.
    void setCellSize(float cellSize);

    // The cell of a world point, truncated toward zero; not bounds-checked:
    // compare with columns() and rows() (inside() does).
    glm::uvec2 gridPoint(const glm::vec2& position) const;
    bool inside(const glm::uvec2& cell) const { return cell.x < m_columns && cell.y < m_rows; }
    // The cell's centre.
    glm::vec2 worldPoint(uint32_t column, uint32_t row) const;
    // The cell, or DEFAULT_GRID_VALUES outside the grid.
    const GridPoint& cellAt(const glm::uvec2& cell) const;

    // Lays fresh cells (blocked, no wind) over the first active camera's
    // world frame; no active camera leaves the grid empty.
    void buildGrid();
    // Costs and winds of the cells from `from` to `to` (exclusive), then the
    // smoothing next to blocked cells.
    void checkArea(glm::uvec2 from, glm::uvec2 to);
    void initGrid();
    void rebuildGrid();

    uint32_t columns() const { return m_columns; }
    uint32_t rows() const { return m_rows; }
    const std::vector<GridPoint>& cells() const { return m_cells; }
    std::vector<GridPoint>& cells() { return m_cells; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    glm::vec2 m_halfSize{0.0f};
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    std::vector<GridPoint> m_cells;
    // The smoothing pass's changes, written after it.
    std::vector<std::pair<uint32_t, uint8_t>> m_smoothed;
};

} // namespace VRN
