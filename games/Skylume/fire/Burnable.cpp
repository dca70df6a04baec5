#include "fire/Burnable.h"
#include "environment/EnvironmentEvents.h"

#include "bird/BirdEvents.h"
#include "life/LifeNeighbours.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/tasks/TaskManager.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Burnable, Component, 0)

void Burnable::staticInitialise()
{
    LifeNeighbours::burnable.install(_info, {[](Component& burnable, bool burning) {
        static_cast<Burnable&>(burnable).setBurning(burning);
    }});
}

namespace {
// Durations at or below this count as none: the object burns until put out.
constexpr float kZeroTolerance = 0.000001f;
} // namespace

void Burnable::describe(ComponentRows<Burnable>& rows)
{
    // The state last: a definition lights the object with its own duration.
    rows.settings<&Burnable::m_settings>()
        .bind<&Settings::burningDuration>(PropertyType::f32, "burningDuration", "step=1 min=0 atLeast=0")
        .bind<&Settings::extinguishOutOfFire>(PropertyType::boolType, "extinguishOutOfFire");
    rows.bind<&Def::isBurning, &Burnable::isBurning, &Burnable::setBurning>(PropertyType::boolType, "isBurning");
}

void Burnable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_settings.isBurning = false;
        m_hasTask = false;
    }
    // The node's path is final from here: resolve the events again.
    if (stage == INIT_ALLOCATED || stage == INIT_TREE_BUILT) {
    }
}

void Burnable::deInit()
{
    // A removed object's countdown must not reach the slot's next tenant.
    cancelTask(true);
    m_settings.isBurning = false;
    Component::deInit();
}

void Burnable::makeTask()
{
    if (m_hasTask && Singleton<TaskManager>::instance()->isValid(m_task))
        return;
    auto* task = new Task0(this, &Burnable::extinguish);
    m_task = task->handle();
    m_hasTask = Singleton<TaskManager>::instance()->isValid(m_task);
}

void Burnable::cancelTask(bool kill)
{
    if (!m_hasTask || !Singleton<TaskManager>::exists())
        return;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    if (tasks->isValid(m_task))
        tasks->cancel(m_task, kill);
    if (kill)
        m_hasTask = false;
}

void Burnable::raise(const char* fixedName, void* payload)
{
    // Found by the owner's interned path and the name's address: nothing is
    // built or made, and a fire nobody listens to sends nothing.
    EventManager* events = Singleton<EventManager>::instance();
    events->emitFound(events->findFixedEvent(NodeEvents::ownerPath(*this), fixedName), payload);
}

void Burnable::ignite(void* igniter)
{
    if (m_settings.isBurning || !active())
        return;
    cancelTask(false);
    if (m_settings.burningDuration > kZeroTolerance) {
        makeTask();
        if (m_hasTask)
            Singleton<TaskManager>::instance()->addTask(m_settings.burningDuration, m_task, false, false);
    }
    m_settings.isBurning = true;
    raise(BirdEvents::ignition, igniter);
}

void Burnable::extinguish()
{
    // Only a fire that burns goes out: a cold object loaded as such is quiet.
    if (!m_settings.isBurning)
        return;
    cancelTask(false);
    m_settings.isBurning = false;
    raise(EnvironmentEvents::extinction, this);
}

void Burnable::setBurning(bool burning)
{
    if (burning)
        ignite(this);
    else
        extinguish();
}

} // namespace VarnelGames
