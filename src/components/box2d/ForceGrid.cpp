/*
 * Holds a wind field sampled on points spaced cellSize apart from the lower corner of the first
 * active camera's frame. Points are stored row-major at row * columns + column, each with a static
 * and a dynamic force. buildGrid, run at INIT_DEF_APPLIED, sizes the grid and copies static forces
 * from the named resource. filterMainLayer can zero static forces inside static environment
 * fixtures, and update fades dynamic forces within the camera's view. Lookups snap to the nearest
 * point or blend the four surrounding ones, both through m_worldOffset, which turns world
 * positions into grid coordinates.
 */
#include "components/box2d/ForceGrid.h"

#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/GridEvents.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"
#include "utils/DataLimits.h"
#include "utils/Enum.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ForceGrid, Spatial2d, UPDATE_128)

// Query of filterMainLayer: clears its copy of a point's static force when a
// static environment fixture overlaps the point's cell square.
class ForceGridCallback : public b2QueryCallback {
public:
    // The square is centred on the origin and moved to each point through transform before its
    // query.
    ForceGridCallback(float cellSize, uint16_t environmentBits)
        : environment(environmentBits)
    {
        square.SetAsBox(cellSize * 0.5f, cellSize * 0.5f);
        transform.SetIdentity();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        // Only non-sensor fixtures on static bodies in the environment category count; unlike the
        // collision grid's query, a Terrain gives no exception.
        if (fixture->IsSensor() || fixture->GetBody()->GetType() != b2_staticBody ||
            (fixture->GetFilterData().categoryBits & environment) == 0)
            return true;
        // touched marks any counted fixture the box query reported, even without exact overlap;
        // the copy then still holds the point's own force, so writing it back changes nothing.
        touched = true;
        if (b2TestOverlap(fixture->GetShape(), 0, &square, 0, fixture->GetBody()->GetTransform(), transform))
            force = glm::vec2(0.0f);
        // The query always runs through every candidate.
        return true;
    }

    glm::vec2 position{0.0f};
    uint32_t index = 0;
    glm::vec2 force{0.0f};
    bool touched = false;
    b2Transform transform;
    b2PolygonShape square;
    uint16_t environment = 0;
};

namespace {

// First and end index along one axis of a window from min to max, both
// already relative to the grid's origin: floor(min / cell), at least 0, and
// ceil(max / cell) + 1 (1 when the ceiling is negative), both at most count.
// Computed in floats so that the empty camera box (+max, -max) gives an
// empty range rather than an overflowing conversion.
void axisRange(float min, float max, float cellSize, uint32_t count, uint32_t* first, uint32_t* end)
{
    // For example, min 25 and max 75 at cell size 10 with 20 points give first 2 and end ceil(7.5)
    // + 1 = 9.
    const float f = std::floor(min / cellSize);
    const float c = std::ceil(max / cellSize);
    const float n = static_cast<float>(count);
    *first = f > 0.0f ? static_cast<uint32_t>(std::min(f, n)) : 0u;
    *end = c < 0.0f ? std::min(1u, count) : static_cast<uint32_t>(std::min(c + 1.0f, n));
    if (!(f == f) || !(c == c)) { // NaN: nothing
        *first = 0;
        *end = 0;
    }
}

} // namespace

void ForceGrid::describe(ComponentRows<ForceGrid>& rows)
{
    rows.settings<&ForceGrid::m_settings>()
        .bind<&Settings::cellSize>(PropertyType::f32, "cellSize", "above=0")
        .bind<&Settings::resourceName>(PropertyType::symbol, "resourceName");
}

void ForceGrid::staticInitialise()
{
    new Enum("ForceType", PropertyType::ForceType,
             {{combinedForce, "combinedForce"}, {staticForce, "staticForce"}, {dynamicForce, "dynamicForce"}});
}

void ForceGrid::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        // Bounds start unlimited so that the first resize narrows them to its box alone.
        m_boundsMin = glm::vec2(-FLT_MAX);
        m_boundsMax = glm::vec2(FLT_MAX);
        m_worldOffset = glm::vec2(0.0f);
        m_columns = m_rows = 0;
        m_points.clear();
        break;
    case INIT_DEF_APPLIED:
        // The grid is laid and filled from the resource as soon as the definition is applied, so
        // an active camera is needed by then.
        buildGrid();
        break;
    case INIT_LEVEL_LOADED:
        // The addToScene event is raised in the node's path scope only when the node has a path
        // name.
        if (owner && owner->pathName())
            Singleton<EventManager>::instance()->getEvent(owner->pathName(), GridEvents::addToScene)->emit(this);
        break;
    default:
        break;
    }
}

void ForceGrid::deInit()
{
    Spatial2d::deInit();
    // Storage kept for the next level; no point answers any more.
    m_points.clear();
    m_columns = m_rows = 0;
}

void ForceGrid::buildGrid()
{
    Camera2D* camera = Singleton<RenderManager>::instance()->firstActiveCam();
    if (!camera) {
        VRN_COMPONENT_LOG(Warning, "no active camera to lay the force grid over; the grid stays empty");
        setGridSize(0, 0);
        return;
    }
    const glm::vec4 frame = camera->worldFrame();
    const glm::vec2 size(frame.z, frame.w);
    setSize(size);
    if (owner) {
        // The node is centred on the frame, and m_worldOffset is minus the frame's lower corner:
        // for a frame at (-40, 20) it is (40, -20), so that corner maps to grid coordinates (0,
        // 0).
        owner->setPosition(glm::vec2(frame.x, frame.y) + size * 0.5f);
        owner->setDirty();
        owner->setBoundingBoxDirty(true, true);
        m_worldOffset = -(owner->position() - size * 0.5f);
    } else {
        m_worldOffset = -glm::vec2(frame.x, frame.y);
    }
    ForceGridResource* resource =
        Singleton<ForceGridResourceManager>::instance()->getFor({this, "resourceName"}, m_settings.resourceName);

    uint32_t columns = 0, rows = 0;
    if (m_settings.cellSize > 0.0f && size.x > 0.0f && size.y > 0.0f) {
        // Truncation drops the partial edge: width 95 at cell size 10 gives 9 columns, whose
        // points lie at 0 to 80 from the corner.
        const double c = std::trunc(double(size.x) / m_settings.cellSize);
        const double r = std::trunc(double(size.y) / m_settings.cellSize);
        if (c * r > double(DataLimits::forceGridPoints))
            VRN_COMPONENT_LOG(Warning, "a frame of %g x %g at cell size %g needs more than %llu points; the grid stays empty",
                              size.x, size.y, m_settings.cellSize, DataLimits::forceGridPoints);
        else {
            columns = static_cast<uint32_t>(c);
            rows = static_cast<uint32_t>(r);
        }
    }
    setGridSize(columns, rows);
    // Resource forces are taken in row-major order as far as they reach; remaining points, or all
    // of them without a resource, get zero static force.
    const std::size_t available = resource ? resource->forces.size() : 0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        GridPoint& point = m_points[i];
        point.staticForce = i < available ? resource->forces[i] : glm::vec2(0.0f);
        point.staticForceLength = std::sqrt(point.staticForce.x * point.staticForce.x +
                                            point.staticForce.y * point.staticForce.y);
        // Every point reads FLT_MAX as its original stream force after a build, and
        // getOriginalStreamForceAt passes it on.
        point.originalStreamForce = FLT_MAX;
    }
}

void ForceGrid::setGridSize(uint32_t columns, uint32_t rows)
{
    m_columns = columns;
    m_rows = rows;
    // assign resets every point to its defaults, dropping dynamic forces and stamps too.
    m_points.assign(std::size_t(columns) * rows, GridPoint{});
}

glm::vec2 ForceGrid::pointPosition(uint32_t column, uint32_t row) const
{
    const float cell = m_settings.cellSize;
    // Points lie on multiples of the cell size from the grid corner; column 0 sits on the corner
    // itself, unlike the collision grid's centred cells.
    return glm::vec2(float(column) * cell - m_worldOffset.x, float(row) * cell - m_worldOffset.y);
}

int64_t ForceGrid::nearestIndex(const glm::vec2& position) const
{
    if (m_points.empty())
        return -1;
    // Truncation toward zero of u + 0.5: down to 1.5 cells before the first
    // point still maps to index 0.
    const float u = (position.x + m_worldOffset.x) / m_settings.cellSize + 0.5f;
    const float v = (position.y + m_worldOffset.y) / m_settings.cellSize + 0.5f;
    if (!(u > -1.0f && u < float(m_columns) && v > -1.0f && v < float(m_rows)))
        return -1;
    const auto column = static_cast<uint32_t>(std::max(u, 0.0f));
    const auto row = static_cast<uint32_t>(std::max(v, 0.0f));
    if (column >= m_columns || row >= m_rows)
        return -1;
    return int64_t(row) * m_columns + column;
}

glm::vec2 ForceGrid::forceOf(const GridPoint& point, int32_t type)
{
    switch (type) {
    case combinedForce: return point.staticForce + point.dynamicForce;
    case staticForce: return point.staticForce;
    case dynamicForce: return point.dynamicForce;
    // An unknown type gives zero force.
    default: return glm::vec2(0.0f);
    }
}

bool ForceGrid::getGridPoint(const glm::vec2& position, GridPoint** point)
{
    const int64_t index = nearestIndex(position);
    if (index < 0)
        return false;
    // The pointer is optional; when given, it receives a point inside m_points, which buildGrid,
    // setGridSize or deInit may invalidate.
    if (point)
        *point = &m_points[std::size_t(index)];
    return true;
}

glm::vec2 ForceGrid::getForceAt(const glm::vec2& position, int32_t type) const
{
    const int64_t index = nearestIndex(position);
    // Positions outside the grid give zero force of any type.
    return index < 0 ? glm::vec2(0.0f) : forceOf(m_points[std::size_t(index)], type);
}

glm::vec2 ForceGrid::getInterpolatedForceAt(const glm::vec2& position, int32_t type) const
{
    const float u = (position.x + m_worldOffset.x) / m_settings.cellSize;
    const float v = (position.y + m_worldOffset.y) / m_settings.cellSize;
    // The last column and row are reached only as the far corners of their
    // neighbours; fewer than two of either leaves no cell at all.
    if (m_columns < 2 || m_rows < 2 || !(u >= 0.0f && u < float(m_columns - 1) && v >= 0.0f && v < float(m_rows - 1)))
        return glm::vec2(0.0f);
    const auto c = static_cast<uint32_t>(u);
    const auto r = static_cast<uint32_t>(v);
    if (c + 1 >= m_columns || r + 1 >= m_rows) // float rounding just below the last point
        return glm::vec2(0.0f);
    // For example, u = 2.25 and v = 1.5 pick points (2, 1) to (3, 2) with s = 0.25 and t = 0.5, so
    // f00 and f01 each weigh 0.375 and f10 and f11 each 0.125.
    const float s = u - float(c);
    const float t = v - float(r);
    const std::size_t i00 = std::size_t(r) * m_columns + c;
    const glm::vec2 f00 = forceOf(m_points[i00], type);
    const glm::vec2 f10 = forceOf(m_points[i00 + 1], type);
    const glm::vec2 f01 = forceOf(m_points[i00 + m_columns], type);
    const glm::vec2 f11 = forceOf(m_points[i00 + m_columns + 1], type);
    return ((1.0f - s) * f00 + s * f10) * (1.0f - t) + ((1.0f - s) * f01 + s * f11) * t;
}

void ForceGrid::setForceAt(const glm::vec2& position, const glm::vec2& force, int32_t type)
{
    const int64_t index = nearestIndex(position);
    if (index < 0)
        return;
    GridPoint& point = m_points[std::size_t(index)];
    // Both parts are replaced: staticForce writes the static part and zeroes the dynamic one,
    // dynamicForce the reverse, and combinedForce or any other type zeroes both.
    point.staticForce = force * (type == staticForce ? 1.0f : 0.0f);
    point.dynamicForce = force * (type == dynamicForce ? 1.0f : 0.0f);
}

uint32_t ForceGrid::getTypeAt(const glm::vec2& position) const
{
    const int64_t index = nearestIndex(position);
    // OutsideType marks positions outside the grid.
    return index < 0 ? OutsideType : m_points[std::size_t(index)].type;
}

float ForceGrid::getOriginalStreamForceAt(const glm::vec2& position) const
{
    const int64_t index = nearestIndex(position);
    return index < 0 ? 0.0f : m_points[std::size_t(index)].originalStreamForce;
}

void ForceGrid::resize(const glm::vec4& box)
{
    // Bounds only narrow to their intersection with each box, until INIT_ALLOCATED resets them;
    // the point count and the stored forces are not changed.
    m_boundsMin = glm::max(m_boundsMin, glm::vec2(box.x, box.y));
    m_boundsMax = glm::min(m_boundsMax, glm::vec2(box.z, box.w));
    // The new offset puts the grid's first point at the narrowed lower corner, so every point
    // moves in the world.
    m_worldOffset = -m_boundsMin;
}

ForceGrid::IndexBox ForceGrid::getIndices(const glm::vec4& box) const
{
    IndexBox out;
    const float cell = m_settings.cellSize;
    axisRange(box.x + m_worldOffset.x, box.z + m_worldOffset.x, cell, m_columns, &out.firstColumn, &out.endColumn);
    axisRange(box.y + m_worldOffset.y, box.w + m_worldOffset.y, cell, m_rows, &out.firstRow, &out.endRow);
    return out;
}

ForceGrid::IndexBox ForceGrid::getVisibleIndices(const Camera2D& camera) const
{
    const AxisAlignedBox2<float>& view = camera.boundingBox();
    const float cell = m_settings.cellSize;
    // The view is widened by one cell each side so points just outside it are included.
    return getIndices(glm::vec4(view.x0 - cell, view.y0 - cell, view.x1 + cell, view.y1 + cell));
}

void ForceGrid::update(UpdateStage)
{
    if (m_points.empty())
        return;
    const float now = GameClock::get()->currentTime();
    const IndexBox window = getIndices(Singleton<RenderManager>::instance()->getActiveCameraAABB());
    // An empty row range ends early; an empty column range leaves the inner loop with nothing to
    // do.
    if (window.firstRow >= window.endRow)
        return;
    for (uint32_t row = window.firstRow; row < window.endRow; ++row) {
        GridPoint* point = &m_points[std::size_t(row) * m_columns + window.firstColumn];
        for (uint32_t column = window.firstColumn; column < window.endColumn; ++column, ++point) {
            // A stamp of 0 or less means no fade is running.
            if (point->dynamicStamp <= 0.0f)
                continue;
            const float age = now - point->dynamicStamp;
            if (age < 0.0f)
                continue; // stamped for later: held until then
            // Once the age reaches fadeDuration the force and stamp are cleared; otherwise, with
            // fadeDuration 2, an age of 0.5 scales the force by 0.75 this frame.
            if (age >= point->fadeDuration) {
                point->dynamicForce = glm::vec2(0.0f);
                point->dynamicStamp = 0.0f;
            } else {
                // Applied to the already faded value every frame, so the fade
                // compounds (and depends on the frame rate).
                point->dynamicForce *= 1.0f - age / point->fadeDuration;
            }
        }
    }
}

void ForceGrid::filterMainLayer()
{
    b2World* world = Singleton<Box2dManager>::instance()->world();
    // Needs a world and a built grid; each point is then tested at its own position.
    if (!world || m_points.empty())
        return;
    const float cell = m_settings.cellSize;
    ForceGridCallback callback(cell, Singleton<Box2dManager>::instance()->collisionCategory("environment"));
    const float half = cell * 0.5f;
    for (uint32_t row = 0; row < m_rows; ++row) {
        for (uint32_t column = 0; column < m_columns; ++column) {
            const uint32_t index = row * m_columns + column;
            GridPoint& point = m_points[index];
            callback.position = pointPosition(column, row);
            callback.index = index;
            // The callback starts from the point's current static force and writes back only when
            // a counted fixture was reported.
            callback.force = point.staticForce;
            callback.touched = false;
            callback.transform.Set(b2Vec2(callback.position.x, callback.position.y), 0.0f);
            b2AABB box;
            box.lowerBound.Set(callback.position.x - half, callback.position.y - half);
            box.upperBound.Set(callback.position.x + half, callback.position.y + half);
            world->QueryAABB(&callback, box);
            if (callback.touched)
                point.staticForce = callback.force;
            // The length is recomputed for every point, cleared or not.
            point.staticForceLength = std::sqrt(point.staticForce.x * point.staticForce.x +
                                                point.staticForce.y * point.staticForce.y);
        }
    }
}

} // namespace VRN
