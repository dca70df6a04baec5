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
    constexpr void (Mesh::*setDims)(glm::uvec2) = &Mesh::setDimensions;
    rows.bind<&Def::dimensions, &Mesh::dimensions, setDims>(PropertyType::V2u, "dimensions")
        .bind<&Def::points, &Mesh::m_points>(PropertyType::V2fArray, "points", "visible=false")
        .bind<&Def::autoCenter, &Mesh::m_autoCenter>(PropertyType::boolType, "autoCenter");
}

void Mesh::create() { m_points.reserve(20); }

void Mesh::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused.
        m_points.clear();
        m_dimensions = glm::uvec2(2u, 2u);
        m_center = glm::vec2(0.0f);
        m_size = glm::vec2(0.0f);
        m_autoCenter = true;
    } else if (stage == INIT_DEF_APPLIED) {
        // The default grid of the current dimensions.
        if (m_points.empty())
            setDimensions(m_dimensions);
        reposition();
    }
}

void Mesh::setDimensions(glm::uvec2 dimensions)
{
    m_dimensions = dimensions;
    const uint64_t count = uint64_t(dimensions.x) * uint64_t(dimensions.y);
    if (count == m_points.size())
        return;
    m_points.clear();
    if (count > MaxPoints) {
        VRN_COMPONENT_LOG(Warning, "a grid of %u x %u is too large; the mesh has no points", dimensions.x,
                          dimensions.y);
        return;
    }
    m_points.reserve(static_cast<size_t>(count));
    for (uint32_t r = 0; r < dimensions.y; ++r)
        for (uint32_t c = 0; c < dimensions.x; ++c)
            m_points.emplace_back(float(c), float(r));
}

void Mesh::setPoint(uint32_t column, uint32_t row, const glm::vec2& point)
{
    const uint64_t index = uint64_t(row) * m_dimensions.x + column;
    if (index < m_points.size())
        m_points[static_cast<size_t>(index)] = point;
    reposition();
}

glm::vec2 Mesh::getPoint(uint32_t column, uint32_t row) const
{
    const uint64_t index = uint64_t(row) * m_dimensions.x + column;
    return index < m_points.size() ? m_points[static_cast<size_t>(index)] : glm::vec2(FLT_MAX, FLT_MAX);
}

glm::uvec2 Mesh::getClosestPoint(const glm::vec2& point) const
{
    uint32_t found = 0xFFFFFFFFu;
    float best = FLT_MAX;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const float d = glm::distance(m_points[i], point);
        if (d < best) {
            best = d;
            found = static_cast<uint32_t>(i);
        }
    }
    // No column count gives no grid position to name.
    const uint32_t columns = m_dimensions.x;
    if (columns == 0)
        return glm::uvec2(0xFFFFFFFFu, 0xFFFFFFFFu);
    return glm::uvec2(found % columns, found / columns);
}

void Mesh::reposition()
{
    if (m_points.empty())
        return;
    glm::vec2 lo(FLT_MAX, FLT_MAX);
    glm::vec2 hi(-FLT_MAX, -FLT_MAX);
    for (const glm::vec2& p : m_points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    setSize(hi - lo);
    m_center = lo + size() * 0.5f;
    if (!m_autoCenter)
        return;
    if (owner) {
        // The grid keeps its place in the parent's frame while the node
        // moves onto its centre.
        glm::mat3x2 local(1.0f);
        owner->localTransformation(&local);
        owner->setPosition(local * glm::vec3(m_center, 1.0f));
        owner->setDirty();
        owner->setBoundingBoxDirty(true, true);
    }
    for (glm::vec2& p : m_points)
        p -= m_center;
    m_center = glm::vec2(0.0f);
}

} // namespace VRN
