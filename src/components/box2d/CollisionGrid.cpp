/*
 * Rasterises the level for path finding. buildGrid lays fresh cells over the first active camera's
 * frame and centres the node on it. checkArea then takes each cell's cost from a Box2D query
 * around its centre, adds the static wind of every active force grid, and softens costs beside
 * blocked cells. INIT_LEVEL_LOADED runs both and raises addToScene, and setCellSize repeats them
 * once cells exist. Cells are stored row-major at row * columns + column.
 */
#include "components/box2d/CollisionGrid.h"

#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/ForceGrid.h"
#include "components/box2d/GridEvents.h"
#include "components/box2d/Terrain.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "math/Math.h"
#include "platform/Logger.h"
#include "ui/Primitives.h"
#include "utils/DataLimits.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>

namespace VRN {

// No registered parent: the grid is a Spatial2d in code only.
VRN_REGISTER_COMPONENT(CollisionGrid, Component, UPDATE_1024)

const CollisionGrid::GridPoint CollisionGrid::DEFAULT_GRID_VALUES{};

// Query of one cell: the highest cost among the fixtures overlapping the
// cell's square, stopping at fully blocked.
class CollisionGridCallback : public b2QueryCallback {
public:
    // The square is centred on the origin; checkArea moves it to each cell's centre through
    // transform before every query.
    CollisionGridCallback(float cellSize, uint16_t environmentBits)
        : environment(environmentBits)
    {
        square.SetAsBox(cellSize * 0.5f, cellSize * 0.5f);
        transform.SetIdentity();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        auto* component = reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer);
        const Terrain* terrain =
            component && component->owner ? component->owner->getComponent<Terrain>() : nullptr;
        // Fixtures on a node with a Terrain always count; any other fixture counts only when it is
        // not a sensor, sits on a static body and shares a category bit with the environment mask.
        if (!terrain && (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody ||
                         (fixture->GetFilterData().categoryBits & environment) == 0))
            return true;
        uint8_t candidate = 0;
        // QueryAABB reports fixtures by bounding box, so the exact shape test decides; an
        // overlapping terrain gives its own cost, any other counted fixture 255.
        if (b2TestOverlap(fixture->GetShape(), 0, &square, 0, fixture->GetBody()->GetTransform(), transform))
            candidate = terrain ? terrain->cost() : uint8_t(255);
        cost = std::max(cost, candidate);
        // Returning false stops the query once the cost reaches 255, since no further fixture can
        // raise it.
        return cost < 255;
    }

    glm::vec2 centre{0.0f};
    uint8_t cost = 0;
    b2Transform transform;
    b2PolygonShape square;
    uint16_t environment = 0;
};

void CollisionGrid::describe(ComponentRows<CollisionGrid>& rows)
{
    rows.bind<&Def::cellSize, &CollisionGrid::cellSize, &CollisionGrid::setCellSize>(PropertyType::f32, "cellSize",
                                                                                                "above=0");
    rows.settings<&CollisionGrid::m_settings>().bind<&Settings::visible>(PropertyType::boolType, "visible");
}

void CollisionGrid::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    // INIT_ALLOCATED only empties the grid; building and checking wait for INIT_LEVEL_LOADED.
    if (stage == INIT_ALLOCATED) {
        m_columns = m_rows = 0;
        m_cells.clear();
    } else if (stage == INIT_LEVEL_LOADED) {
        buildGrid();
        checkArea(glm::uvec2(0u), glm::uvec2(m_columns, m_rows));
        if (owner && owner->pathName())
            Singleton<EventManager>::instance()->getEvent(owner->pathName(), GridEvents::addToScene)->emit(this);
    }
}

void CollisionGrid::deInit()
{
    Spatial2d::deInit();
    m_cells.clear();
    m_columns = m_rows = 0;
}

void CollisionGrid::setSize(const glm::vec2& size)
{
    Spatial2d::setSize(size);
    m_halfSize = size * 0.5f;
}

void CollisionGrid::setCellSize(float cellSize)
{
    m_settings.cellSize = cellSize;
    // rebuildGrid returns while m_cells is empty, so a cell size set before the level has loaded
    // is the one INIT_LEVEL_LOADED builds with.
    rebuildGrid();
}

void CollisionGrid::initGrid()
{
    checkArea(glm::uvec2(0u), glm::uvec2(m_columns, m_rows));
}

void CollisionGrid::rebuildGrid()
{
    if (m_cells.empty())
        return;
    buildGrid();
    checkArea(glm::uvec2(0u), glm::uvec2(m_columns, m_rows));
}

glm::uvec2 CollisionGrid::gridPoint(const glm::vec2& position) const
{
    const glm::vec2 origin = (owner ? owner->position() : glm::vec2(0.0f)) - m_halfSize;
    // For example, a node at (50, 30) with size 100 x 60 puts the corner at (0, 0); at cell size
    // 10, position (25, 7) gives (2.5, 0.7) and so cell (2, 0).
    const glm::vec2 cell = (position - origin) / m_settings.cellSize;
    // Left of or below the grid, even by less than a cell (or no number at
    // all), gives an index no count reaches.
    auto axis = [](float value) -> uint32_t {
        // The upper bound keeps the float-to-unsigned conversion in range, where it would
        // otherwise be undefined.
        if (!(value >= 0.0f) || value >= 4294967295.0f)
            return 0xFFFFFFFFu;
        return static_cast<uint32_t>(value);
    };
    return glm::uvec2(axis(cell.x), axis(cell.y));
}

glm::vec2 CollisionGrid::worldPoint(uint32_t column, uint32_t row) const
{
    const glm::vec2 node = owner ? owner->position() : glm::vec2(0.0f);
    // Centres sit half a cell in: with cell size 10, node x 50 and half width 50, column 2 lies at
    // x 25.
    return glm::vec2((float(column) + 0.5f) * m_settings.cellSize + node.x - m_halfSize.x,
                     (float(row) + 0.5f) * m_settings.cellSize + node.y - m_halfSize.y);
}

const CollisionGrid::GridPoint& CollisionGrid::cellAt(const glm::uvec2& cell) const
{
    // Outside the grid a reference to the shared static default is returned, so callers always get
    // a valid cell.
    return inside(cell) ? m_cells[std::size_t(cell.y) * m_columns + cell.x] : DEFAULT_GRID_VALUES;
}

void CollisionGrid::buildGrid()
{
    Camera2D* camera = Singleton<RenderManager>::instance()->firstActiveCam();
    if (!camera) {
        VRN_COMPONENT_LOG(Warning, "no active camera to lay the collision grid over; the grid stays empty");
        m_columns = m_rows = 0;
        m_cells.clear();
        return;
    }
    // The frame holds its lower corner in x, y and its width and height in z, w.
    const glm::vec4 frame = camera->worldFrame();
    setSize(glm::vec2(frame.z, frame.w));
    if (owner) {
        owner->setPosition(glm::vec2(frame.x + frame.z * 0.5f, frame.y + frame.w * 0.5f));
        owner->setDirty();
        owner->setBoundingBoxDirty(true, true);
    }
    uint32_t columns = 0, rows = 0;
    if (m_settings.cellSize > 0.0f && frame.z > 0.0f && frame.w > 0.0f) {
        // Ceilings give a partial edge cell its own column or row: width 95 at cell size 10 gives
        // 10 columns. Doubles keep the product from overflowing before the limit check.
        const double c = std::ceil(double(frame.z) / m_settings.cellSize);
        const double r = std::ceil(double(frame.w) / m_settings.cellSize);
        if (c * r > double(DataLimits::forceGridPoints))
            VRN_COMPONENT_LOG(Warning, "a frame of %g x %g at cell size %g needs more than %llu cells; the grid stays empty",
                              frame.z, frame.w, m_settings.cellSize, DataLimits::forceGridPoints);
        else {
            columns = static_cast<uint32_t>(c);
            rows = static_cast<uint32_t>(r);
        }
    }
    m_columns = columns;
    m_rows = rows;
    // Every cell restarts at the defaults, cost 255 and no wind; checkArea adds to windSum, so it
    // counts on this reset.
    m_cells.assign(std::size_t(columns) * rows, GridPoint{});
}

void CollisionGrid::checkArea(glm::uvec2 from, glm::uvec2 to)
{
    // Only the end is clamped to the grid; an empty or inverted range does nothing.
    to = glm::min(to, glm::uvec2(m_columns, m_rows));
    if (from.x >= to.x || from.y >= to.y)
        return;
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    b2World* world = physics->world();
    CollisionGridCallback callback(m_settings.cellSize, physics->collisionCategory("environment"));
    const float halfCell = m_settings.cellSize * 0.5f;

    std::vector<Component*> forceGrids;
    Singleton<ComponentManager>::instance()->getComponents(forceGrids, ForceGrid::_info.id);
    std::erase_if(forceGrids, [](Component* grid) { return !grid->active(); });

    for (uint32_t row = from.y; row < to.y; ++row) {
        for (uint32_t column = from.x; column < to.x; ++column) {
            GridPoint& cell = m_cells[std::size_t(row) * m_columns + column];
            callback.centre = worldPoint(column, row);
            callback.cost = 0;
            callback.transform.Set(b2Vec2(callback.centre.x, callback.centre.y), 0.0f);
            if (world) {
                b2AABB box;
                box.lowerBound.Set(callback.centre.x - halfCell, callback.centre.y - halfCell);
                box.upperBound.Set(callback.centre.x + halfCell, callback.centre.y + halfCell);
                world->QueryAABB(&callback, box);
            }
            // A cell that no counted fixture overlaps, or only terrain of cost 0, gets FREE (100).
            cell.cost = callback.cost ? callback.cost : FREE;
            for (Component* grid : forceGrids)
                cell.windSum += static_cast<ForceGrid*>(grid)->getInterpolatedForceAt(callback.centre, staticForce);
            cell.windStrength = std::sqrt(cell.windSum.x * cell.windSum.x + cell.windSum.y * cell.windSum.y);
            // Below the tolerance the direction is left as it was, zero after buildGrid.
            if (cell.windStrength > Math<float>::ZERO_TOLERANCE)
                cell.windDirection = cell.windSum / cell.windStrength;
        }
    }

    // Smoothing next to blocked cells, from the costs the first pass left.
    m_smoothed.clear();
    for (uint32_t row = from.y; row < to.y; ++row) {
        for (uint32_t column = from.x; column < to.x; ++column) {
            const uint32_t index = row * m_columns + column;
            const unsigned cost = m_cells[index].cost;
            if (cost >= BLOCKED)
                continue;
            unsigned blocked = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // At column or row 0, a dx or dy of -1 wraps to 0xFFFFFFFF, which inside()
                    // rejects; the cell itself is never counted, as it is not blocked.
                    const glm::uvec2 neighbour(column + uint32_t(dx), row + uint32_t(dy));
                    if (inside(neighbour) && m_cells[std::size_t(neighbour.y) * m_columns + neighbour.x].cost >= BLOCKED)
                        ++blocked;
                }
            }
            if (blocked == 0)
                continue;
            // For a cost of 100, one to five blocked neighbours give (100 + 400) / 3 = 166 and six
            // to eight give (200 + 1) / 3 = 67; both forms stay below BLOCKED for any cost under
            // it, e.g. (199 + 400) / 3 = 199.
            m_smoothed.emplace_back(index, static_cast<uint8_t>(blocked <= 5 ? (cost + 400) / 3 : (2 * cost + 1) / 3));
        }
    }
    for (const auto& [index, cost] : m_smoothed)
        m_cells[index].cost = cost;
}

void CollisionGrid::update(UpdateStage)
{
    if (!m_settings.visible || m_cells.empty())
        return;
    const float halfCell = m_settings.cellSize * 0.5f;
    const glm::vec4 box = Singleton<RenderManager>::instance()->getActiveCameraAABB();
    const glm::vec2 origin = (owner ? owner->position() : glm::vec2(0.0f)) - m_halfSize;
    auto range = [this](float min, float max, float originAxis, uint32_t count, uint32_t* first, uint32_t* end) {
        // The view box is widened by one cell each side and clamped: with the corner at 0, cell
        // size 10 and a view from 25 to 75, columns 1 to 8 (exclusive) are drawn, fewer if the
        // grid is narrower.
        const float f = std::trunc((min - originAxis) / m_settings.cellSize) - 1.0f;
        const float e = std::trunc((max - originAxis) / m_settings.cellSize) + 1.0f;
        *end = e > 0.0f ? static_cast<uint32_t>(std::min(e, float(count))) : 0u;
        *first = f > 0.0f && f < float(*end) ? static_cast<uint32_t>(f) : 0u;
    };
    uint32_t c0, c1, r0, r1;
    range(box.x, box.z, origin.x, m_columns, &c0, &c1);
    range(box.y, box.w, origin.y, m_rows, &r0, &r1);
    for (uint32_t row = r0; row < r1; ++row) {
        for (uint32_t column = c0; column < c1; ++column) {
            const glm::vec2 c = worldPoint(column, row);
            // Grey falls with cost: FREE (100) draws at about 0.61 and fully blocked (255) black,
            // all at half opacity.
            const float g = 1.0f - float(m_cells[std::size_t(row) * m_columns + column].cost) / 255.0f;
            Primitives::drawSolidRect(c + glm::vec2(-halfCell, -halfCell), c + glm::vec2(halfCell, -halfCell),
                                      c + glm::vec2(halfCell, halfCell), c + glm::vec2(-halfCell, halfCell),
                                      glm::vec4(g, g, g, 0.5f), false);
        }
    }
}

} // namespace VRN
