/*
 * Holds one creature's search state. At level load it finds the AStar on the root node
 * "collisionGrid" and keeps it by handle. findPath clears the way points and cursor, marks a
 * search as running and hands itself to that AStar, which fills the way points and later reports
 * through setFoundPath. getNextTarget then walks the way points with the cursor.
 */
#include "components/logic/Pathfinder.h"

#include "components/logic/AStar.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "ui/Primitives.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Pathfinder, Component, UPDATE_1024)

void Pathfinder::describe(ComponentRows<Pathfinder>& rows)
{
    rows.settings<&Pathfinder::m_settings>()
        .bind<&Settings::visible>(PropertyType::boolType, "visible")
        .bind<&Settings::fromPosition>(PropertyType::V2f, "fromPosition")
        .bind<&Settings::toPosition>(PropertyType::V2f, "toPosition");
    rows.objectTable().writeOnly<&Pathfinder::setFindPath>(PropertyType::boolType, "findPath");
}

void Pathfinder::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // A newly allocated slot starts with no grid, no path and the cursor at 0.
    if (stage == INIT_ALLOCATED) {
        m_astar = 0;
        m_found = m_searching = false;
        m_wayPoints.clear();
        m_cursor = 0;
    } else if (stage == INIT_LEVEL_LOADED) {
        Node* gridNode = Singleton<NodeManager>::instance()->getNode("collisionGrid");
        AStar* astar = gridNode ? gridNode->getComponent<AStar>() : nullptr;
        // Handle 0 means no grid search: gridSearch then returns null, findPath does nothing and
        // isReachable gives false.
        m_astar = astar ? astar->handle : 0;
    }
}

AStar* Pathfinder::gridSearch() const
{
    return m_astar ? AStar::getComponent(m_astar) : nullptr;
}

void Pathfinder::findPath()
{
    AStar* astar = gridSearch();
    if (!astar)
        return;
    m_searching = true;
    m_found = false;
    m_wayPoints.clear();
    m_cursor = 0;
    astar->findPath(this);
}

void Pathfinder::setFindPath(bool start)
{
    if (start)
        findPath();
}

void Pathfinder::setFoundPath(bool ok)
{
    m_searching = false;
    // A success with no way points still counts as not found, so neither drawing nor found() sees
    // it.
    m_found = ok && !m_wayPoints.empty();
    m_cursor = 0;
}

bool Pathfinder::hasNextTarget() const
{
    return m_cursor + 1 < m_wayPoints.size();
}

bool Pathfinder::getNextTarget(glm::vec2& target)
{
    if (m_wayPoints.empty())
        return false;
    // Example: with way points A, B, C the calls give B (true), C (true), then C again (false); A
    // is never handed out, and the goal repeats once the path is done.
    const bool next = hasNextTarget();
    if (next)
        ++m_cursor;
    target = m_wayPoints[m_cursor];
    return next;
}

bool Pathfinder::isReachable(const glm::vec2& position) const
{
    AStar* astar = gridSearch();
    return astar && astar->isReachable(position, true);
}

void Pathfinder::draw(bool withSearchState)
{
    // Opaque green, and only after a successful search.
    if (m_found && !m_wayPoints.empty())
        Primitives::drawPath(m_wayPoints.data(), static_cast<uint32_t>(m_wayPoints.size()),
                             glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), false, false, glm::vec2(0.0f));
    if (withSearchState)
        if (AStar* astar = gridSearch())
            astar->drawState();
}

void Pathfinder::update(UpdateStage)
{
    // Gated on found as well, so nothing is drawn while a search runs.
    if (m_settings.visible && m_found)
        draw(false);
}

} // namespace VRN
