/*
 * Keeps a grid of columns x rows control points, row by row, in the node's local frame. A
 * dimension change rebuilds a unit grid only when the point count changes, and point edits go
 * through reposition. reposition derives size and centre from the points' bounding box. With
 * autoCenter it also moves the node onto that centre and shifts the points back by it. Pooled
 * meshes are reset at allocation and rebuilt once the def is applied.
 */
#include "components/geometry/Mesh.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x2.hpp>
#include <glm/vec3.hpp>

#include <cfloat>

namespace VRN {

VRN_REGISTER_COMPONENT(Mesh, Spatial2d, UPDATE_NONE)

// The dimensions before the points: a record's points replace the grid a
// new count makes.
void Mesh::describe(ComponentRows<Mesh>& rows)
{
    // The explicit pointer type picks the glm::uvec2 overload of setDimensions out of the two.
    constexpr void (Mesh::*setDims)(glm::uvec2) = &Mesh::setDimensions;
    rows.bind<&Def::dimensions, &Mesh::dimensions, setDims>(PropertyType::V2u, "dimensions");
    rows.settings<&Mesh::m_settings>()
        .bind<&Settings::points>(PropertyType::V2fArray, "points", "visible=false")
        .bind<&Settings::autoCenter>(PropertyType::boolType, "autoCenter");
}

void Mesh::create() { m_settings.points.reserve(20); }

void Mesh::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused; the point list keeps its room.
        const Settings defaults;
        m_settings.points.clear();
        m_settings.dimensions = defaults.dimensions;
        m_settings.autoCenter = defaults.autoCenter;
        m_center = glm::vec2(0.0f);
        m_size = glm::vec2(0.0f);
    } else if (stage == INIT_DEF_APPLIED) {
        // The default grid of the current dimensions.
        if (m_settings.points.empty())
            setDimensions(m_settings.dimensions);
        // This runs even when the record supplied points, so loaded points are centred too.
        reposition();
    }
}

void Mesh::setDimensions(glm::uvec2 dimensions)
{
    m_settings.dimensions = dimensions;
    const uint64_t count = uint64_t(dimensions.x) * uint64_t(dimensions.y);
    // The same count keeps the points: going from 2 x 3 to 3 x 2 keeps all six, now read with
    // three columns.
    if (count == m_settings.points.size())
        return;
    m_settings.points.clear();
    if (count > MaxPoints) {
        VRN_COMPONENT_LOG(Warning, "a grid of %u x %u is too large; the mesh has no points", dimensions.x,
                          dimensions.y);
        return;
    }
    m_settings.points.reserve(static_cast<size_t>(count));
    // Point (c, r) sits at column c, row r, so a 2 x 2 grid is (0,0), (1,0), (0,1), (1,1).
    for (uint32_t r = 0; r < dimensions.y; ++r)
        for (uint32_t c = 0; c < dimensions.x; ++c)
            m_settings.points.emplace_back(float(c), float(r));
}

void Mesh::setPoint(uint32_t column, uint32_t row, const glm::vec2& point)
{
    // A column past the column count spills into the next row: with 3 columns, (4, 0) is index 4,
    // the point at (1, 1).
    const uint64_t index = uint64_t(row) * m_settings.dimensions.x + column;
    if (index < m_settings.points.size())
        m_settings.points[static_cast<size_t>(index)] = point;
    reposition();
}

glm::vec2 Mesh::getPoint(uint32_t column, uint32_t row) const
{
    const uint64_t index = uint64_t(row) * m_settings.dimensions.x + column;
    const std::vector<glm::vec2>& list = m_settings.points;
    return index < list.size() ? list[static_cast<size_t>(index)] : glm::vec2(FLT_MAX, FLT_MAX);
}

glm::uvec2 Mesh::getClosestPoint(const glm::vec2& point) const
{
    uint32_t found = 0xFFFFFFFFu;
    float best = FLT_MAX;
    for (size_t i = 0; i < m_settings.points.size(); ++i) {
        const float d = glm::distance(m_settings.points[i], point);
        // Strictly less keeps the first, lower index when distances are equal.
        if (d < best) {
            best = d;
            found = static_cast<uint32_t>(i);
        }
    }
    // No column count gives no grid position to name.
    const uint32_t columns = m_settings.dimensions.x;
    if (columns == 0)
        return glm::uvec2(0xFFFFFFFFu, 0xFFFFFFFFu);
    // Example: with 3 columns, index 7 is column 1, row 2.
    return glm::uvec2(found % columns, found / columns);
}

void Mesh::reposition()
{
    // Without points, size and centre keep their previous values.
    if (m_settings.points.empty())
        return;
    glm::vec2 lo(FLT_MAX, FLT_MAX);
    glm::vec2 hi(-FLT_MAX, -FLT_MAX);
    for (const glm::vec2& p : m_settings.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    setSize(hi - lo);
    m_center = lo + size() * 0.5f;
    if (!m_settings.autoCenter)
        return;
    if (owner) {
        // The grid keeps its place in the parent's frame while the node
        // moves onto its centre.
        glm::mat3x2 local(1.0f);
        owner->localTransformation(&local);
        // The centre is mapped through the node's local transformation into the parent frame and
        // becomes the node's position.
        owner->setPosition(local * glm::vec3(m_center, 1.0f));
        owner->setDirty();
        owner->setBoundingBoxDirty(true, true);
    }
    // Shifting the points by the same centre cancels the node's move, so the grid stays where it
    // was while its centre becomes the origin.
    for (glm::vec2& p : m_settings.points)
        p -= m_center;
    m_center = glm::vec2(0.0f);
}

} // namespace VRN
