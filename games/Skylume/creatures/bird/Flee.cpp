/*
 * Adds "flee" and "tease" states to the node's CreatureBrain and steers FlyToPosition while either
 * is current. update keeps the isFleeing flag with hysteresis between startFleeingDistance and
 * safeDistance; the brain's transition rows read it, and the entry events call tease or flee.
 * While fleeing, update aims a fixed distance away from the foe, turned by a decaying zig-zag
 * angle that a repeating task sets to plus or minus 90 degrees. When that point is unreachable it
 * sweeps turned points in 5-degree steps. buildStates runs once the level has loaded, after
 * Pathfinder was found at INIT_TREE_BUILT.
 */
#include "creatures/bird/Flee.h"
#include "life/LifeEvents.h"
#include "creatures/CreatureEvents.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/logic/Pathfinder.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/FlyToPosition.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Flee, Component, UPDATE_4)

void Flee::describe(ComponentRows<Flee>& rows)
{
    rows.settings<&Flee::m_settings>()
        .bind<&Settings::foeName>(PropertyType::objectName, "foeName")
        .bind<&Settings::startFleeingDistance>(
            PropertyType::f32, "startFleeingDistance", "atLeast=0")
        .bind<&Settings::safeDistance>(PropertyType::f32, "safeDistance", "atLeast=0")
        .bind<&Settings::fleeTargetDistance>(
            PropertyType::f32, "fleeTargetDistance", "atLeast=0")
        .bind<&Settings::zigZagPauseRange>(
            PropertyType::V2f, "zigZagPauseRange", "atLeast=0 ordered=1")
        .bind<&Settings::useZigZag>(PropertyType::boolType, "useZigZag");
    rows.objectTable()
        .readOnly<&Flee::isFleeing>(PropertyType::boolType, "isFleeing")
        .readOnly<&Flee::zigZagAngle>(PropertyType::f32, "zigZagAngle");
}

// Named: a unity batch joins this file with others of the game.
namespace fleedetail {

glm::vec2 rotated(glm::vec2 v, float degrees)
{
    const double a = static_cast<double>(degrees) * 0.017453292519943295;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return glm::vec2(static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y));
}

} // namespace fleedetail

void Flee::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        m_zigZagAngle = 0.0f;
        m_searchStep = 0;
        m_isFleeing = false;
        m_hasFoe = false;
        m_flyToPosition = nullptr;
        m_hasPathfinder = false;
        m_brain = nullptr;
        m_fleeOffset = glm::vec2(0.0f);
        m_lastFoePosition = glm::vec2(0.0f);
        // Creates the zig-zag task only once; deInit clears m_hasTask, so a new one is made at the
        // next allocation.
        if (!m_hasTask) {
            auto* task = new Task0(this, &Flee::zigZag);
            m_zigZagTask = ownTask(task->handle());
            m_hasTask = true;
        }
        break;
    case INIT_DEF_APPLIED: {
        LevelValues::checkSettings(*this);
        break;
    }
    case INIT_TREE_BUILT:
        if (owner) {
            auto* finder = owner->getComponent<Pathfinder>();
            m_hasPathfinder = finder != nullptr;
            m_pathfinder = finder ? finder->handle : 0;
        }
        break;
    case INIT_LEVEL_LOADED:
        // Resolving the foe and joining the brain wait until every node of the level exists.
        if (owner)
            buildStates();
        break;
    default:
        break;
    }
}

namespace {

// Indices into kFleeParts; each transition condition names the part whose property it reads.
enum FleePart : unsigned { FleeSelf, FleeDweller, FleeTargetGrabber };
const StateTable::Part kFleeParts[] = {{"Flee"}, {"Dweller"}, {"TargetGrabber"}};
const StateTable::StateRow kFleeStates[] = {{"flee"}, {"tease"}};
// Flees a visitor while fleeing, teases it from near by while not, and
// flees again once it carries the target.
const StateTable::TransitionRow kFleeTransitions[] = {
    {{"flee", "tease"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
    {{"accomplished", "routine"}, nullptr, {{FleeSelf, "isFleeing", true}, {FleeDweller, "hasVisitors", true}}, "flee"},
    {{"flee"}, nullptr, {{FleeSelf, "isFleeing", false}}, "tease"},
    {{"tease"}, nullptr, {{FleeSelf, "isFleeing", true}, {FleeTargetGrabber, "hasTarget", true}}, "flee"},
    {{"tease", "flee"}, nullptr, {{FleeTargetGrabber, "hasTarget", false}}, "alarm"},
    {{"tease"}, nullptr, {{FleeDweller, "hasVisitors", false}}, "routine"},
};
// Compiled once into one table that buildStates hands to the brain.
constexpr StateTable::Table kFleeRows = StateTable::table("Flee", false, kFleeStates, kFleeTransitions, kFleeParts);

} // namespace

void Flee::buildStates()
{
    // The foe is resolved only here, so a node named later is never fled from.
    Node* foe = m_settings.foeName
                    ? Singleton<NodeManager>::instance()->getNodeBySymbol(Symbolize(m_settings.foeName))
                    : nullptr;
    // Fleeing from itself, the creature would run from where it is for ever.
    const bool ownNode = foe && foe == owner;
    if (ownNode)
        foe = nullptr;
    m_hasFoe = foe != nullptr;
    m_foe = foe ? foe->handle : 0;
    if (ownNode)
        VRN_COMPONENT_LOG(Warning, "\"foeName\" \"%s\" is the creature's own node; the creature does not flee",
                          m_settings.foeName);
    m_flyToPosition = owner->getComponent<FlyToPosition>();
    m_brain = owner->getComponent<CreatureBrain>();
    // Without any of these the flight would steer nothing or read freed
    // state: the behaviour stays out of the brain altogether.
    const char* missing = !m_brain || !m_brain->stateMachine() ? "CreatureBrain"
                          : !m_flyToPosition                 ? "FlyToPosition"
                          : !m_hasPathfinder                 ? "Pathfinder"
                                                             : nullptr;
    if (missing) {
        VRN_COMPONENT_LOG(Warning, "no %s on the node; the creature does not flee", missing);
        // Clearing m_hasFoe makes foe() return null, which is what keeps update from reaching
        // m_brain unchecked.
        m_hasFoe = false;
        m_brain = nullptr;
        m_flyToPosition = nullptr;
        return;
    }
    if (!foe && !ownNode)
        VRN_COMPONENT_LOG(Warning, "foeName \"%s\" names no node; the creature does not flee",
                          m_settings.foeName ? m_settings.foeName : "");

    // Interned once so update can compare the brain's current state name by pointer.
    m_fleeSymbol = Symbolize("flee");
    m_teaseSymbol = Symbolize("tease");
    m_brain->addRows(kFleeRows, BrainPriority::Flee);

    const char* path = NodeEvents::ownerPath(*this);
    ownConnections();
    NodeEvents::connect<Flee, &Flee::tease>(this, path, CreatureEvents::enterTease);
    NodeEvents::connect<Flee, &Flee::flee>(this, path, CreatureEvents::enterFlee);
    NodeEvents::connect<Flee, &Flee::exitFlee>(this, path, CreatureEvents::exitFlee);
}

void Flee::deInit()
{
    m_hasTask = false;
    m_hasFoe = false;
    m_hasPathfinder = false;
    m_flyToPosition = nullptr;
    m_brain = nullptr;
    Component::deInit();
}

Node* Flee::foe() const
{
    return m_hasFoe ? Singleton<NodeManager>::instance()->getNode(m_foe) : nullptr;
}

Pathfinder* Flee::pathfinder() const
{
    return m_hasPathfinder ? Pathfinder::getComponent(m_pathfinder) : nullptr;
}

void Flee::tease(void*)
{
    if (!m_flyToPosition)
        return;
    m_flyToPosition->setActive(true);
    if (Node* f = foe())
        m_flyToPosition->setTarget(f->position());
    // Resets the sweep so the next flee starts from the straight flee point.
    m_searchStep = 0;
}

void Flee::scheduleZigZag()
{
    const double r = static_cast<double>(std::rand()) / RAND_MAX;
    // Example: the default pause range (5, 20) and r of 0.5 give a pause of 12.5.
    const float delay =
        static_cast<float>(m_settings.zigZagPauseRange.x +
                           (static_cast<double>(m_settings.zigZagPauseRange.y) - m_settings.zigZagPauseRange.x) * r);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Cancelling first keeps a single pending run of the task.
    tasks->cancel(m_zigZagTask, false);
    tasks->addTask(delay, m_zigZagTask, false, false);
}

void Flee::flee(void*)
{
    if (!m_flyToPosition)
        return;
    m_flyToPosition->setActive(true);
    if (m_settings.useZigZag) {
        // Each flight starts straight; the first swerve comes after a drawn pause.
        m_zigZagAngle = 0.0f;
        scheduleZigZag();
    }
}

void Flee::exitFlee(void*)
{
    if (m_settings.useZigZag && m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_zigZagTask, false);
}

void Flee::zigZag()
{
    // Each run reschedules itself, so swerves repeat until exitFlee cancels the task.
    m_zigZagAngle = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) > 0.5f ? 90.0f : -90.0f;
    scheduleZigZag();
}

void Flee::update(UpdateStage)
{
    Node* f = foe();
    if (!f || !owner)
        return;
    const glm::vec2 p = owner->position();
    const glm::vec2 foePosition = f->position();
    const glm::vec2 d = p - foePosition;
    const float dist = glm::length(d);
    // Hysteresis: with the defaults 50 and 150, fleeing starts when the foe comes nearer than 50
    // and goes on until it is 150 or more away.
    const float threshold = m_isFleeing ? m_settings.safeDistance : m_settings.startFleeingDistance;
    m_isFleeing = threshold > dist;

    // Distances are tracked in every state, but steering happens only in flee and tease.
    const char* current = m_brain->currentStateName();
    if (current != m_fleeSymbol && current != m_teaseSymbol)
        return;
    Pathfinder* finder = pathfinder();
    // No new target while a path search runs; the previous one is still being planned.
    if (!finder || finder->searching())
        return;
    if (!m_isFleeing) {
        m_flyToPosition->setTarget(foePosition);
        return;
    }
    if (!m_flyToPosition->isTargetReachable()) {
        m_zigZagAngle = 0.0f;
        // Sweeps turned flee points: steps 1, 2, 3 give +5, -10, +15 degrees, alternating and
        // widening, until one is reachable or a path search starts. At step 37 (185 degrees) the
        // sweep resets to step 0 and ends this update.
        for (;;) {
            ++m_searchStep;
            const uint32_t a = m_searchStep * 5u;
            if (a > 180u) {
                m_searchStep = 0;
                return;
            }
            const float angle = (m_searchStep & 1u) ? float(a) : -float(a);
            m_flyToPosition->setTarget(p + fleedetail::rotated(m_fleeOffset, angle));
            if (finder->searching() || m_flyToPosition->isTargetReachable())
                return;
        }
    }
    // A swept point is kept until the foe has moved more than 10 units from where the offset was
    // last set.
    if (m_searchStep != 0 && !(glm::length(foePosition - m_lastFoePosition) > 10.0f))
        return;
    m_searchStep = 0;
    m_lastFoePosition = foePosition;
    m_fleeOffset =
        dist < 1e-6f ? glm::vec2(m_settings.fleeTargetDistance, 0.0f) : d / dist * m_settings.fleeTargetDistance;
    // Moves the angle toward zero by 90 degrees per 1.5 units of TICK_DURATION. A swerve of 90
    // fades back to straight flight and then stays within one step of zero.
    const double step = (m_zigZagAngle < 0.0f ? 90.0 : -90.0) * GameClock::TICK_DURATION / 1.5;
    m_zigZagAngle = static_cast<float>(m_zigZagAngle + step);
    m_flyToPosition->setTarget(p + fleedetail::rotated(m_fleeOffset, m_zigZagAngle));
}

} // namespace VarnelGames
