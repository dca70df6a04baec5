/*
 * Wraps an owned StateMachine as a component whose rows apply the dynamic-states flag, the state
 * list, the default and the current state through the setters below. setAllStates creates
 * AnimationState objects and records their names in m_order, which allStates and the tree-built
 * stage both walk. At INIT_TREE_BUILT the machine's change event and the dynamic states' enter
 * events are bound under the node's final path. At INIT_LEVEL_STARTED, for dynamic machines only,
 * the default is re-entered or the first listed state is made the default. Every accessor returns
 * null or nothing while no machine exists, before allocation or after deInit.
 */
#include "components/spatial/AnimationStateMachine.h"

#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "platform/Logger.h"
#include "components/spatial/AnimationEvents.h"

#include <algorithm>
#include <cstring>

namespace VRN {

VRN_REGISTER_COMPONENT(AnimationStateMachine, Component, UPDATE_4)

// In this order: the states exist before a default or current one is named.
void AnimationStateMachine::describe(ComponentRows<AnimationStateMachine>& rows)
{
    using M = AnimationStateMachine;
    // The flag is bound before the list because setAllStates returns at once while it is false, so
    // it must already be set when "allStates" is applied.
    rows.settings<&M::m_settings>().bind<&Settings::useDynamicStates>(PropertyType::boolType, "useDynamicStates");
    rows.bind<&Def::allStates, &M::allStates, &M::setAllStates>(PropertyType::symbolArray, "allStates")
        .bind<&Def::defaultState, &M::defaultState, &M::setDefaultState>(PropertyType::symbol, "defaultState")
        .bind<&Def::currentState, &M::currentStateName, &M::changeState>(PropertyType::symbol, "currentState");
}

AnimationStateMachine::AnimationStateMachine() = default;
AnimationStateMachine::~AnimationStateMachine() = default;

void AnimationStateMachine::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    // A new machine on each allocation destroys any earlier one with its states, and lets the
    // warning about a cut list be raised once again.
    case INIT_ALLOCATED:
        m_machine = std::make_unique<StateMachine>();
        m_order.clear();
        m_statesCutReported = false;
        m_settings = Settings{};
        break;
    case INIT_TREE_BUILT:
        if (m_machine && owner) {
            m_machine->stateChangedEvent =
                Singleton<EventManager>::instance()->getEvent(owner->pathName(), AnimationEvents::stateChanged);
            // The states from the data were named while the record was
            // applied, when a nested node's path was still its slot number:
            // named again under the final path.
            for (const char* name : m_order) {
                VRN::State* state = m_machine->getState(name);
                // Only the states named in m_order are renamed, so states a derived machine
                // registered in code keep their events. States whose event already has the scoped
                // name are left alone.
                if (state && state->enterEventName() != EventManager::scopedName(owner->pathName(), name))
                    state->setEnterEvent(owner->pathName(), name);
            }
        }
        break;
    case INIT_LEVEL_STARTED:
        // A machine without dynamic states is not touched at level start.
        if (!m_settings.useDynamicStates || !m_machine)
            break;
        if (m_machine->defaultState) {
            // Entered when the record was applied, before anyone listened:
            // entered again, announced this time.
            m_machine->changeState(m_machine->defaultState);
        } else {
            // Example: "allStates" is ["idle", "walk"] and no "defaultState" is given, so "idle"
            // becomes the default here.
            std::vector<const char*> names = allStates();
            if (!names.empty())
                setDefaultState(names.front());
        }
        break;
    default:
        break;
    }
}

void AnimationStateMachine::deInit()
{
    m_machine.reset();
    m_order.clear();
    Component::deInit();
}

void AnimationStateMachine::fromDef(const Component::Def* def, bool callInit)
{
    // The rows apply the dynamic flag, the list, the default and the current
    // state in that order.
    Component::fromDef(def, false);
    // Passing false to the base defers the stage-1 init until every row has been applied, and it
    // then runs only when the caller asks for it.
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void AnimationStateMachine::update(UpdateStage)
{
    // A machine without a current state has no transitions to test.
    if (m_machine && m_machine->currentState)
        m_machine->update();
}

VRN::State* AnimationStateMachine::ownState(const void* payload) const
{
    return m_machine ? m_machine->ownState(payload) : nullptr;
}

VRN::State* AnimationStateMachine::currentState() const { return m_machine ? m_machine->currentState : nullptr; }

const char* AnimationStateMachine::currentStateName() const
{
    return m_machine ? m_machine->currentStateName() : nullptr;
}

const char* AnimationStateMachine::lastStateName() const
{
    return m_machine && m_machine->previousState ? m_machine->previousState->name : nullptr;
}

bool AnimationStateMachine::isInState(const char* nameSymbol) const
{
    VRN::State* current = currentState();
    return current && nameSymbol && current->isDerivedFrom(nameSymbol, true);
}

void AnimationStateMachine::changeState(const char* nameSymbol)
{
    if (nameSymbol && m_machine)
        m_machine->changeState(nameSymbol);
}

std::vector<const char*> AnimationStateMachine::allStates() const
{
    std::vector<const char*> names;
    if (!m_machine)
        return names;
    // Two passes. The first keeps the data's order and skips names that are no longer registered.
    // The second appends states registered in code, in the map's own order. find compares
    // pointers, which match because each name in m_order is the same pointer that was passed to
    // registerState. Example: m_order [walk, idle] with a map also holding jump and
    // AnimationEditor gives [walk, idle, jump].
    const StateMachine::StateMap& states = m_machine->states();
    for (const char* name : m_order)
        if (states.count(name))
            names.push_back(name);
    for (const auto& [name, state] : states)
        if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
            names.push_back(name);
    // This compares the text, so a state named "AnimationEditor" is hidden whatever pointer holds
    // its name.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const char* name) { return name && std::strcmp(name, "AnimationEditor") == 0; }),
                names.end());
    return names;
}

void AnimationStateMachine::setAllStates(std::vector<const char*> names)
{
    // Machines built in code ignore the list, so writing "allStates" to them creates nothing.
    if (!m_settings.useDynamicStates || !m_machine)
        return;
    const char* scope = owner ? owner->pathName() : nullptr;
    for (const char* text : names) {
        const char* name = FixedSymbolize(text);
        // Names already registered, including repeats within the same list, are skipped before the
        // cap is checked, so they never use up one of the MaxStates slots.
        if (!name || m_machine->states().count(name))
            continue;
        // The cap counts only the states in m_order, not those registered in code. Example: a list
        // of 300 new names makes 256 states, names the 257th in a single warning, and drops the
        // rest.
        if (m_order.size() >= MaxStates) {
            if (!m_statesCutReported)
                VRN_COMPONENT_LOG(Warning, "\"allStates\" names %zu states, more than %zu; \"%s\" and those after it are not made",
                                  names.size(), MaxStates, name);
            m_statesCutReported = true;
            break;
        }
        auto* state = new AnimationState(name);
        // The state's own name in the node's scope, on entry only.
        state->setEnterEvent(scope, name);
        // On success the machine keeps the state and m_order gets its name. On failure the state
        // was never handed over, so it is deleted here.
        if (m_machine->registerState(name, state))
            m_order.push_back(name);
        else
            delete state;
    }
}

const char* AnimationStateMachine::defaultState() const
{
    return m_machine && m_machine->defaultState ? m_machine->defaultState->name : nullptr;
}

void AnimationStateMachine::setDefaultState(const char* name)
{
    if (!m_machine)
        return;
    // Unknown names change nothing, silently: data may name none.
    if (VRN::State* state = m_machine->getState(name))
        m_machine->setDefaultState(state);
}

} // namespace VRN
