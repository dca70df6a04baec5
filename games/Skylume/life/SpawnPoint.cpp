/*
 * Keeps one static list of live spawn points and the current one, shared by every instance and,
 * through makeCurrent, by PlayableCharacter. Each point lists itself and connects onActivate to
 * its node's ignition event. At level load, the first point that finds no current one becomes the
 * start point and has its Burnable lit. s_running turns on at level start, so only a later
 * ignition sets s_reached. Jumps cycle through the list in load order.
 */
#include "life/SpawnPoint.h"

#include "bird/BirdEvents.h"
#include "life/LifeNeighbours.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(SpawnPoint, Component, UPDATE_512)

std::vector<SpawnPoint*> SpawnPoint::s_points;
SpawnPoint* SpawnPoint::s_current = nullptr;
bool SpawnPoint::s_running = false;
bool SpawnPoint::s_reached = false;

void SpawnPoint::describe(ComponentRows<SpawnPoint>& rows)
{
    rows.settings<&SpawnPoint::m_settings>()
        .bind<&Settings::isStartPoint>(PropertyType::boolType, "isStartPoint");
    rows.objectTable().readOnly<&SpawnPoint::isActivated>(PropertyType::boolType, "isActivated");
}

void SpawnPoint::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_joined = nullptr;
        m_activated = false;
        m_withdrawn = false;
    } else if (m_withdrawn) {
        return;
    } else if (stage == INIT_DEF_APPLIED) {
        // The first of a new level's: nothing of the last level is reached.
        if (s_points.empty())
            s_running = s_reached = false;
        if (std::find(s_points.begin(), s_points.end(), this) == s_points.end())
            s_points.push_back(this);
    } else if (stage == INIT_TREE_BUILT) {
        // Components made in code skip the definition stage.
        if (std::find(s_points.begin(), s_points.end(), this) == s_points.end())
            s_points.push_back(this);
        // The same rejoin with nullptr, in withdraw, deInit and onActivate, undoes this.
        NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onActivate>(this, m_joined, BirdEvents::ignition);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // A current point whose node is gone counts as none, and the new start point is marked as
        // such even without the setting.
        if (!s_current || !s_current->owner) {
            m_settings.isStartPoint = true;
            makeCurrent(this);
        }
        if (m_settings.isStartPoint) {
            if (Component* burnable = LifeNeighbours::burnable.on(owner))
                LifeNeighbours::burnable.calls().setBurning(*burnable, true);
            else
                VRN_COMPONENT_LOG(Warning, "no Burnable on the node; the start point's fire cannot be lit");
        }
    } else if (stage == INIT_LEVEL_STARTED) {
        s_running = true;
    }
}

void SpawnPoint::withdraw()
{
    m_withdrawn = true;
    NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onActivate>(this, m_joined, nullptr);
    unlist();
}

void SpawnPoint::unlist()
{
    s_points.erase(std::remove(s_points.begin(), s_points.end(), this), s_points.end());
    if (s_current == this)
        makeCurrent(nullptr);
    if (s_points.empty())
        s_running = s_reached = false;
}

void SpawnPoint::deInit()
{
    NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onActivate>(this, m_joined, nullptr);
    // Only itself: a cresset takes its spawn point away mid-load in a match,
    // and the others must stay listed.
    unlist();
    Component::deInit();
}

void SpawnPoint::onActivate(void*)
{
    // Each point activates once; the rejoin below detaches it from later ignitions.
    if (m_activated)
        return;
    m_activated = true;
    makeCurrent(this);
    // The start point's own fire, lit while the level loads, reaches nothing.
    s_reached = s_running;
    NodeEvents::rejoin<SpawnPoint, &SpawnPoint::onActivate>(this, m_joined, nullptr);
}

void SpawnPoint::makeCurrent(SpawnPoint* point)
{
    s_current = point;
    PlayableCharacter::setSpawnPoint(point);
}

Node* SpawnPoint::actual()
{
    return s_current ? s_current->owner : nullptr;
}

Node* SpawnPoint::reached()
{
    return s_reached ? actual() : nullptr;
}

void SpawnPoint::setActual(SpawnPoint* point)
{
    if (std::find(s_points.begin(), s_points.end(), point) != s_points.end())
        makeCurrent(point);
}

Node* SpawnPoint::jump(int step)
{
    if (s_points.empty())
        return nullptr;
    const auto n = static_cast<long>(s_points.size());
    const long at = std::find(s_points.begin(), s_points.end(), s_current) - s_points.begin();
    long next;
    // A current point that is not in the list, or null, counts as none. With 3 points, current
    // index 0 and step -1, the result is ((0 - 1) % 3 + 3) % 3 = 2.
    if (at >= n)
        next = step > 0 ? 0 : n - 1;
    else
        next = ((at + step) % n + n) % n;
    makeCurrent(s_points[static_cast<std::size_t>(next)]);
    // A jump counts as reaching the point even before the level runs.
    s_reached = true;
    return s_current->owner;
}

Node* SpawnPoint::jumpToNext()
{
    return jump(1);
}

Node* SpawnPoint::jumpToPrevious()
{
    return jump(-1);
}

} // namespace VarnelGames
