#include "creatures/CreatureBrain.h"

#include "environment/EnvironmentNeighbours.h"

#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "core/Symbols.h"
#include "platform/Logger.h"
#include "core/stateMachine/EventTransition.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"

#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CreatureBrain, Component, UPDATE_4)

void CreatureBrain::staticInitialise()
{
    EnvironmentNeighbours::creatureBrain.install(_info, {[](const Component& brain) {
        return static_cast<const CreatureBrain&>(brain).stateMachine;
    }});
}

namespace {

const StateTable::TransitionRow kRespawn[] = {
    {{"alarm", "accomplished"}, "respawnStarted", {}, "routine", 0, true},
};
// The brain's own states are built by hand (their events are named once the
// node's path is final); its rows are the way back on a respawn.
constexpr StateTable::Table kBrainRows = StateTable::table("CreatureBrain", kRespawn);

} // namespace

void CreatureBrain::describe(ComponentRows<CreatureBrain>& rows)
{
    rows.bind<&Def::currentState, &CreatureBrain::currentStateName, &CreatureBrain::setCurrentStateName>(
        PropertyType::symbol, "currentState");
}

void CreatureBrain::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        build();
        break;
    case INIT_TREE_BUILT:
        // The node's path is final now.
        nameEvents(NodeEvents::ownerPath(*this));
        break;
    case INIT_LEVEL_LOADED:
        addRows(kBrainRows, BrainPriority::Respawn);
        break;
    case INIT_LEVEL_STARTED:
        if (stateMachine)
            stateMachine->setDefaultState(routineState);
        break;
    default:
        break;
    }
}

void CreatureBrain::build()
{
    release();
    stateMachine = new StateMachine();
    const char* path = NodeEvents::ownerPath(*this);
    routineState = new VRN::State("routine", false, path);
    stateMachine->registerState("routine", routineState);
    alarmState = new VRN::State("alarm", false, path);
    stateMachine->registerState("alarm", alarmState);
    accomplishedState = new VRN::State("accomplished", false, path);
    stateMachine->registerState("accomplished", accomplishedState);
    m_eventScope.clear();
    nameEvents(path);
}

void CreatureBrain::nameEvents(const char* path)
{
    // Renaming an event unregisters the old one for every listener, so the
    // events are named again only when the path has changed.
    if (!routineState || !path || !*path || m_eventScope == path)
        return;
    m_eventScope = path;
    routineState->setEnterEvent(path, "enterRoutine");
    routineState->setExitEvent(path, "exitRoutine");
    alarmState->setEnterEvent(path, "enterAlarm");
    alarmState->setExitEvent(path, "exitAlarm");
    accomplishedState->setEnterEvent(path, "enterAccomplished");
    accomplishedState->setExitEvent(path, "exitAccomplished");
}

void CreatureBrain::release()
{
    // The states hold their transitions.
    delete stateMachine;
    stateMachine = nullptr;
    alarmState = routineState = accomplishedState = nullptr;
}

void CreatureBrain::deInit()
{
    release();
    Component::deInit();
}

void CreatureBrain::update(UpdateStage)
{
    if (stateMachine)
        stateMachine->update();
}

void CreatureBrain::addRows(const StateTable::Table& table, int priority, Component* const* parts, unsigned present)
{
    if (!stateMachine)
        return;
    std::vector<Component*> found;
    if (!parts) {
        found = StateTable::findParts(table, owner);
        parts = found.data();
    }
    StateTable::build(*stateMachine, table, NodeEvents::ownerPath(*this), parts, present, priority);
}

void CreatureBrain::registerState(const char* name, VRN::State* plugged)
{
    if (!plugged || !stateMachine)
        return;
    plugged->addTransition(new EventTransition(routineState, "respawnStarted"));
    stateMachine->registerState(name, plugged);
}

void CreatureBrain::registerState(VRN::State* plugged)
{
    if (!plugged || !stateMachine)
        return;
    plugged->addTransition(new EventTransition(routineState, "respawnStarted"));
    stateMachine->registerState(plugged);
}

VRN::State* CreatureBrain::getState(const char* name) const
{
    return stateMachine ? stateMachine->getState(name) : nullptr;
}

VRN::State* CreatureBrain::currentState() const
{
    return stateMachine ? stateMachine->currentState : nullptr;
}

const char* CreatureBrain::currentStateName() const
{
    return stateMachine && stateMachine->currentState ? stateMachine->currentState->name : nullptr;
}

void CreatureBrain::setCurrentStateName(const char* name)
{
    // A text that is no symbol names no state.
    const char* symbol = name ? FindSymbol(name) : nullptr;
    if (stateMachine && symbol)
        stateMachine->changeState(symbol);
}

} // namespace VarnelGames
