/*
 * Runs a timed gust over the grid cells inside its node's fixture. At load it records the indices
 * of those grid points. Two tasks then alternate a random pause and a random blow. startBlowing
 * activates the component, and update ramps the cells' dynamic force up with the square of time.
 * At full force update deactivates and schedules stopBlowing after the drawn blow time.
 * stopBlowing zeroes the cells and schedules the next pause. Events mark both ends, and a child
 * "windGustWarning" node gets its WindFollowerManager jump-time properties set.
 */
#include "wind/LocalWindGust.h"
#include "wind/WindEvents.h"

#include "wind/WindDraws.h"

#include "components/box2d/Box2dFixture.h"
#include "components/box2d/ForceGrid.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(LocalWindGust, Component, UPDATE_512)

namespace {

TaskManager* gustTasks()
{
    return Singleton<TaskManager>::instance();
}

// The warning's followers speed up from this jump time to the other.
const glm::vec2 WarningJumpTimes{0.2f, 1.5f};

// Sample points of one area at most: 2048 x 2048 units.
constexpr double MaxSamples = 2048.0 * 2048.0;

} // namespace

void LocalWindGust::describe(ComponentRows<LocalWindGust>& rows)
{
    rows.settings<&LocalWindGust::m_settings>()
        .bind<&Settings::blowForce>(PropertyType::V2f, "blowForce")
        .bind<&Settings::blowDuration>(PropertyType::V2f, "blowDuration", "atLeast=0 ordered=1")
        .bind<&Settings::blowPause>(PropertyType::V2f, "blowPause", "atLeast=0 ordered=1")
        .bind<&Settings::startUpDuration>(PropertyType::f32, "startUpDuration", "step=0.1 min=0 atLeast=0");
}

void LocalWindGust::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    TaskManager* tasks = gustTasks();
    if (stage == INIT_ALLOCATED) {
        m_startTime = 0.0f;
        m_blowTime = 0.0f;
        m_warning = 0;
        m_grid = 0;
        m_points.clear();
        // Inactive until its first start-up.
        Component::setActive(false);
    } else if (stage == INIT_TREE_BUILT) {
        // Both tasks are made only if not already valid, so running this stage again does not
        // create a second pair.
        if (!tasks->isValid(m_startTask))
            m_startTask = (new Task0(this, &LocalWindGust::startBlowing))->handle();
        if (!tasks->isValid(m_stopTask))
            m_stopTask = (new Task0(this, &LocalWindGust::stopBlowing))->handle();
        Node* warning = owner ? owner->getChildBySymbol(Symbolize("windGustWarning"), false) : nullptr;
        m_warning = warning ? warning->handle : 0;
        if (warning)
            warning->setProperty("WindFollowerManager", "jumpTimeRange", WarningJumpTimes);
    } else if (stage == INIT_LEVEL_LOADED) {
        EventManager* events = Singleton<EventManager>::instance();
        if (owner) {
            // Both events are resolved against the owner's scope symbol. Without an owner they
            // stay unresolved.
            m_blowStarted = events->resolveEvent(owner->scopeSymbol(), WindEvents::blowStarted);
            m_blowStopped = events->resolveEvent(owner->scopeSymbol(), WindEvents::blowStopped);
        }
        m_grid = 0;
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode("forceGrid"))
            if (ForceGrid* field = node->getComponent<ForceGrid>())
                m_grid = field->handle;
        determineAffectedGridPoints();
        // Frame's deactivation of an inactive node does not stop the cycle.
        Component::setActive(false);
    } else if (stage == INIT_LEVEL_STARTED) {
        // The cycle starts here with a pause, never with a blow.
        schedulePause();
    }
}

void LocalWindGust::deInit()
{
    TaskManager* tasks = gustTasks();
    // Pending tasks are killed and their handles zeroed, so neither callback fires after teardown.
    for (PoolHandle* task : {&m_stopTask, &m_startTask}) {
        if (tasks->isValid(*task))
            tasks->kill(*task);
        *task = 0;
    }
    m_grid = m_warning = 0;
    m_blowStarted.reset();
    m_blowStopped.reset();
    Component::deInit();
}

void LocalWindGust::setActive(bool active)
{
    // Activation takes effect only while a ramp is running (m_startTime above 0). Any other
    // request for true leaves the component inactive.
    Component::setActive(active && m_startTime > 0.0f);
}

ForceGrid* LocalWindGust::grid() const
{
    ForceGrid* field = m_grid ? ForceGrid::getComponent(m_grid) : nullptr;
    return field && field->state != FREE ? field : nullptr;
}

void LocalWindGust::determineAffectedGridPoints()
{
    m_points.clear();
    ForceGrid* field = grid();
    Box2dFixture* fixture = owner ? owner->getComponent<Box2dFixture>() : nullptr;
    if (!field || !fixture)
        return;
    const Node::Box& box = owner->boundingBox();
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
        return;
    // Counts the unit sample points before looping. For example, x from 2.5 to 5.2 starts at 2 and
    // gives floor(3.2) + 1 = 4 columns.
    const double samples = (std::floor(box.x1 - std::trunc(box.x0)) + 1.0) * (std::floor(box.y1 - std::trunc(box.y0)) + 1.0);
    if (samples > MaxSamples) {
        VRN_COMPONENT_LOG(Warning, "an area of %g x %g units is too large to sample; the gust touches no cell",
                          static_cast<double>(box.x1 - box.x0), static_cast<double>(box.y1 - box.y0));
        return;
    }
    const ForceGrid::GridPoint* first = field->gridPoints().data();
    // Unit steps in world units from the box's corner truncated toward zero.
    for (float x = std::trunc(box.x0); x <= box.x1; x += 1.0f) {
        for (float y = std::trunc(box.y0); y <= box.y1; y += 1.0f) {
            ForceGrid::GridPoint* point = nullptr;
            if (fixture->isInside({x, y}) && field->getGridPoint({x, y}, &point) && point)
                m_points.push_back(static_cast<uint32_t>(point - first));
        }
    }
    std::sort(m_points.begin(), m_points.end());
    m_points.erase(std::unique(m_points.begin(), m_points.end()), m_points.end());
}

void LocalWindGust::schedulePause()
{
    if (gustTasks()->isValid(m_startTask))
        gustTasks()->addTask(std::max(0.0f, WindDraws::between(m_settings.blowPause) - m_settings.startUpDuration), m_startTask, false,
                             false);
}

void LocalWindGust::startBlowing()
{
    m_startTime = WindDraws::now();
    m_blowTime = WindDraws::between(m_settings.blowDuration);
    if (Node* warning = m_warning ? Node::getNode(m_warning) : nullptr)
        warning->setProperty("WindFollowerManager", "jumpTimeInterpolationDuration", m_blowTime + m_settings.startUpDuration);
    setActive(true);
    Singleton<EventManager>::instance()->emitEvent(m_blowStarted, this);
}

void LocalWindGust::writeForce(const glm::vec2& force)
{
    ForceGrid* field = grid();
    if (!field)
        return;
    for (const uint32_t index : m_points)
        if (ForceGrid::GridPoint* point = field->pointAt(index))
            point->dynamicForce = force;
}

void LocalWindGust::update(UpdateStage)
{
    const float t = m_settings.startUpDuration <= 0.0f
                        ? 1.0f
                        : std::clamp((WindDraws::now() - m_startTime) / m_settings.startUpDuration, 0.0f, 1.0f);
    // The ramp is eased in quadratically. For example, start-up 2 and 1 second in give t 0.5 and
    // 25% force. A zero start-up goes straight to full force.
    const float m = t * t;
    // The blow time counts from the end of the ramp. Clearing m_startTime first makes this
    // setActive(false) and any later activation request stick until the next start.
    if (m >= 1.0f) {
        writeForce(m_settings.blowForce);
        m_startTime = 0.0f;
        setActive(false);
        if (gustTasks()->isValid(m_stopTask))
            gustTasks()->addTask(m_blowTime, m_stopTask, false, false);
        return;
    }
    writeForce(m_settings.blowForce * m);
}

void LocalWindGust::stopBlowing()
{
    // Zeroing the recorded cells ends the gust's contribution before the next pause is scheduled.
    writeForce({0.0f, 0.0f});
    schedulePause();
    Singleton<EventManager>::instance()->emitEvent(m_blowStopped, this);
}

} // namespace VarnelGames
