/*
 * Runs an elder's state machine from trigger visitors and two delayed tasks. The state table is
 * built when the tree is built. The trigger events and both tasks are set up once the level is
 * loaded. Sleep becomes the default state when the level starts. A visitor entering wakes the
 * elder and restarts its look timer, and the last visitor leaving schedules sleep. Every timer
 * change cancels the pending task before adding it again, so at most one look and one sleep are
 * queued.
 */
#include "creatures/Elder.h"

#include "components/NodeEvents.h"
#include "components/logic/Trigger.h"
#include "components/logic/TriggerEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "core/Node.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"

namespace VarnelGames {

using namespace VRN;

// Registered as an animation state machine subtype, updated in the fourth stage.
VRN_REGISTER_COMPONENT(Elder, AnimationStateMachine, UPDATE_4)

void Elder::describe(ComponentRows<Elder>& rows)
{
    // Both delays are bound as floats that must not be negative, and they are checked once the def
    // is applied.
    rows.settings<&Elder::m_settings>()
        .bind<&Settings::lookDelay>(PropertyType::f32, "lookDelay", "atLeast=0")
        .bind<&Settings::sleepDelay>(PropertyType::f32, "sleepDelay", "atLeast=0");
}

void Elder::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    // Reset on allocation so that a reused instance starts with no tasks, no count and no
    // connections.
    if (stage == INIT_ALLOCATED) {
        m_lookTask = 0;
        m_sleepTask = 0;
        m_watching = false;
        m_visitors = 0;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner && stateMachine()) {
        build();
        m_look = Symbolize("look");
        m_sleep = Symbolize("sleep");
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Only a node carrying a trigger is watched, and m_watching keeps a second level-loaded
        // stage from making the tasks and connections twice.
        if (!m_watching && owner->getComponentThatImplements<Trigger>()) {
            m_watching = true;
            m_lookTask = ownTask((new Task0(this, &Elder::look))->handle());
            m_sleepTask = ownTask((new Task0(this, &Elder::sleep))->handle());
            ownConnections();
            const char* path = NodeEvents::ownerPath(*this);
            NodeEvents::connect<Elder, &Elder::onVisitorEntered>(this, path, TriggerEvents::enter);
            NodeEvents::connect<Elder, &Elder::onVisitorLeft>(this, path, TriggerEvents::leave);
        }
    } else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("sleep")) {
        stateMachine()->setDefaultState("sleep");
    }
}

void Elder::fromDef(const Component::Def* def, bool callInit)
{
    // Passing false keeps the base from running init itself. The call below then runs this init
    // once for the def-applied stage, and that init also calls the base's init for that stage.
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

// Adds nothing of its own, because the states only change through the visitor handlers, the tasks
// and level logic.
void Elder::update(UpdateStage stage)
{
    AnimationStateMachine::update(stage);
}

void Elder::onVisitorEntered(void*)
{
    static const char* const wakeUp = FixedSymbolize("wakeUp");
    ++m_visitors;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // The pending sleep is cancelled before waking, so a sleep queued by an earlier departure
    // cannot put the elder back to sleep under a new visitor.
    tasks->cancel(m_sleepTask, false);
    changeState(wakeUp);
    // Cancelling and re-adding restarts the look timer for every visitor. With the default of 2, a
    // visitor at time 0 would make it look at 2, but a second visitor at 1 pushes the look to 3.
    tasks->cancel(m_lookTask, false);
    tasks->addTask(m_settings.lookDelay, m_lookTask, false, false);
}

void Elder::onVisitorLeft(void*)
{
    // The count is clamped at zero, so a leave without a matching enter cannot make it negative
    // and block the next sleep.
    if (m_visitors > 0)
        --m_visitors;
    if (m_visitors != 0)
        return;
    // Only the last leave reaches here. A look not yet fired is dropped, and sleep follows after
    // sleepDelay, which is 3 by default.
    TaskManager* tasks = Singleton<TaskManager>::instance();
    tasks->cancel(m_lookTask, false);
    tasks->cancel(m_sleepTask, false);
    tasks->addTask(m_settings.sleepDelay, m_sleepTask, false, false);
}

namespace {

// Moved by level logic and the visitors alone: states without transitions,
// announcing their entry only.
const StateTable::StateRow kElderStates[] = {
    {"idle", nullptr, "enterIdle", ""},
    {"look", nullptr, "enterLook", ""},
    {"sleep", nullptr, "enterSleep", ""},
    {"wakeUp", nullptr, "enterWakeUp", ""},
};
// The table is built at compile time from the four rows.
constexpr StateTable::Table kElderTable = StateTable::table("Elder", false, kElderStates);

} // namespace

void Elder::build()
{
    // A state already there (a second tree stage) is kept.
    const char* path = owner->pathName();
    // An owner without a path name builds under an empty path.
    StateTable::build(*stateMachine(), kElderTable, path ? path : "", nullptr, ~0u);
}

} // namespace VarnelGames
