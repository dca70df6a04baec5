#include "creatures/CreatureBrain.h"

#include "environment/EnvironmentNeighbours.h"
#include "life/LifeEvents.h"

#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "core/ResourceKinds.h"
#include "core/Symbols.h"
#include "platform/Logger.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"

#include <string>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CreatureBrain, Component, UPDATE_4)

void CreatureBrain::staticInitialise()
{
    EnvironmentNeighbours::creatureBrain.install(_info, {[](const Component& brain) {
        return static_cast<const CreatureBrain&>(brain).stateMachine();
    }});
}

namespace {

// The brain's own states, built as it is allocated for the behaviours to
// name; their events are named once the node has a path, and again when
// the path is final.
const StateTable::StateRow kBrainStates[] = {
    {"routine"},
    {"alarm"},
    {"accomplished"},
};
constexpr StateTable::Table kBrainStateRows = StateTable::table("CreatureBrain", false, kBrainStates);

// The way back on a respawn.
const StateTable::TransitionRow kRespawn[] = {
    {{"alarm", "accomplished"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
};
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
        if (m_stateMachine)
            m_stateMachine->setDefaultState(m_routineState);
        break;
    default:
        break;
    }
}

void CreatureBrain::build()
{
    release();
    m_stateMachine = new StateMachine();
    const char* path = NodeEvents::ownerPath(*this);
    StateTable::build(*m_stateMachine, kBrainStateRows, *path ? path : nullptr, nullptr, ~0u);
    m_routineState = m_stateMachine->getState("routine");
    m_alarmState = m_stateMachine->getState("alarm");
    m_accomplishedState = m_stateMachine->getState("accomplished");
    m_eventScope = path;
}

void CreatureBrain::nameEvents(const char* path)
{
    // Renaming an event unregisters the old one for every listener, so the
    // events are named again only when the path has changed.
    if (!m_routineState || !path || !*path || m_eventScope == path)
        return;
    m_eventScope = path;
    StateTable::nameEvents(*m_stateMachine, kBrainStateRows, path);
}

void CreatureBrain::release()
{
    // The states hold their transitions.
    delete m_stateMachine;
    m_stateMachine = nullptr;
    m_alarmState = m_routineState = m_accomplishedState = nullptr;
}

void CreatureBrain::deInit()
{
    release();
    Component::deInit();
}

void CreatureBrain::update(UpdateStage)
{
    if (m_stateMachine)
        m_stateMachine->update();
}

void CreatureBrain::addRows(const StateTable::Table& table, int priority, Component* const* parts, unsigned present)
{
    if (!m_stateMachine)
        return;
    std::vector<Component*> found;
    if (!parts) {
        found = StateTable::findParts(table, owner);
        parts = found.data();
    }
    StateTable::build(*m_stateMachine, table, NodeEvents::ownerPath(*this), parts, present, priority);
}

VRN::State* CreatureBrain::getState(const char* name) const
{
    return m_stateMachine ? m_stateMachine->getState(name) : nullptr;
}

VRN::State* CreatureBrain::currentState() const
{
    return m_stateMachine ? m_stateMachine->currentState : nullptr;
}

const char* CreatureBrain::currentStateName() const
{
    return m_stateMachine && m_stateMachine->currentState ? m_stateMachine->currentState->name : nullptr;
}

void CreatureBrain::setCurrentStateName(const char* name)
{
    if (!m_stateMachine || !name || !*name)
        return;
    // A text that is no symbol names no state.
    const char* symbol = FindSymbol(name);
    if (symbol && m_stateMachine->getState(symbol)) {
        m_stateMachine->changeState(symbol);
        return;
    }
    // Before the level starts there is no state yet: the brain starts in routine.
    const char* current = currentStateName();
    const std::string instead = std::string(current ? "the brain stays in \"" : "the brain starts in \"") +
                                (current ? current : "routine") + "\"";
    ResourceKinds::sayMissing("state", name, {this, "currentState"}, instead.c_str());
}

} // namespace VarnelGames
