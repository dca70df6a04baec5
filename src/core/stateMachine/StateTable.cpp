/*
 * Turns static row tables into state machines. findParts finds each part's component on a node or
 * a descendant. build creates the table's states, then one transition per transition row, with
 * conditions read from those components, inserted by priority into every source state. A mask of
 * present parts filters rows, and a missing part drops its conditions or whole transitions with
 * one log line. nameEvents renames events once the node's path is known, and describe renders a
 * machine as sorted text.
 */
#include "core/stateMachine/StateTable.h"

#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/EventTransition.h"
#include "core/stateMachine/StateMachine.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace VRN::StateTable {

namespace {

// "enter"/"exit" and the name with its first letter in upper case, as a
// state names its own events.
std::string defaultEventName(const char* prefix, const char* name)
{
    // Example: prefix "enter" and name "idle" give "enterIdle"; an empty name leaves just "enter",
    // since nothing follows the prefix to raise.
    std::string event = std::string(prefix) + name;
    const std::size_t first = std::strlen(prefix);
    if (event.size() > first)
        event[first] = static_cast<char>(std::toupper(static_cast<unsigned char>(event[first])));
    return event;
}

void nameStateEvents(State& state, const StateRow& row, const char* scope)
{
    // A null row event takes the default name; an empty one sets nothing, leaving any event the
    // state already has.
    const std::string enter = row.enter ? row.enter : defaultEventName("enter", row.name);
    const std::string exit = row.exit ? row.exit : defaultEventName("exit", row.name);
    if (!enter.empty())
        state.setEnterEvent(scope, enter.c_str());
    if (!exit.empty())
        state.setExitEvent(scope, exit.c_str());
}

State* makeState(const Table& table, const StateRow& row, const char* scope)
{
    // States are made with createEvents false, so the constructor names no event; with a null
    // scope they stay without events until nameEvents.
    const char* path = scope ? scope : "";
    State* state =
        table.animationStates ? new AnimationState(row.name, false, path) : new State(row.name, false, path);
    if (scope)
        nameStateEvents(*state, row, scope);
    return state;
}

// needs 0b101 passes with present 0b111 and fails with 0b011; needs 0 always passes.
bool has(unsigned present, unsigned needs) { return (needs & present) == needs; }

} // namespace

Component* findComponent(const Node* node, const char* typeName)
{
    if (!node)
        return nullptr;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    const uint32_t typeId = components->typeSafe(Symbol::find(typeName));
    return typeId == ComponentInfo::NONE ? nullptr : components->getComponentThatImplements(typeId, node->components());
}

std::vector<Component*> findParts(const Table& table, const Node* node)
{
    std::vector<Component*> parts(table.partCount, nullptr);
    for (unsigned i = 0; i < table.partCount; ++i) {
        const Part& part = table.parts[i];
        const Node* holder = node;
        // A name with a dot is a path below the node, any other a child's symbol; a null node
        // leaves the holder null, so the part is null.
        if (part.childName && node)
            holder = std::strchr(part.childName, '.') ? node->getChildByPath(part.childName)
                                                      : node->getChildBySymbol(FixedSymbolize(part.childName), true);
        parts[i] = findComponent(holder, part.typeName);
    }
    return parts;
}

void build(StateMachine& machine, const Table& table, const char* scope, Component* const* parts, unsigned present,
           int priority)
{
    const char* path = scope ? scope : "";
    for (unsigned i = 0; i < table.stateCount; ++i) {
        const StateRow& row = table.states[i];
        if (!has(present, row.needs) || machine.getState(row.name))
            continue;
        State* state = makeState(table, row, scope);
        // The parent is looked up now, so its row must come earlier here or in a table built
        // before; otherwise, or when its row was left out, the state has no parent.
        state->parent = row.parent ? machine.getState(row.parent) : nullptr;
        if (!machine.registerState(state))
            delete state;
    }

    // A missing part leaves out what reads it, named once.
    std::vector<bool> reported(table.partCount, false);
    for (unsigned i = 0; i < table.transitionCount; ++i) {
        const TransitionRow& row = table.transitions[i];
        State* to = machine.getState(row.to);
        if (!has(present, row.needs) || !to)
            continue;
        std::vector<State*> from;
        // Source states that do not exist are skipped; the row is dropped only when none remain.
        for (const char* name : row.from)
            if (State* state = machine.getState(name))
                from.push_back(state);
        if (from.empty())
            continue;
        bool complete = true;
        for (const Condition& condition : row.conditions) {
            // A condition on a missing part spoils the transition unless it is marked
            // dropWhenAbsent; the loop still runs on so every missing part gets logged.
            if (parts[condition.part] || condition.dropWhenAbsent)
                continue;
            complete = false;
            if (!reported[condition.part]) {
                reported[condition.part] = true;
                const Part& part = table.parts[condition.part];
                std::string where;
                if (part.childName)
                    where = std::string(" on the child \"") + part.childName + "\"";
                VRN_LOG(Warning, "%s on \"%s\": no %s%s; the transitions that read it are left out", table.owner,
                        path, part.typeName, where.c_str());
            }
        }
        if (!complete)
            continue;
        // An EventTransition is also a PropertyTransition, so event rows carry conditions as well.
        PropertyTransition* transition = nullptr;
        if (!row.event)
            transition = new PropertyTransition(to);
        else if (row.globalEvent)
            transition = new EventTransition(to, row.event);
        else
            transition = new EventTransition(to, path, row.event);
        transition->priority = priority;
        for (const Condition& condition : row.conditions)
            if (Component* component = parts[condition.part])
                transition->addProperty(component->info->name, condition.property, condition.expected,
                                        component->owner);
        for (State* state : from)
            state->insertTransition(transition);
    }
}

void nameEvents(StateMachine& machine, const Table& table, const char* scope)
{
    // States missing from the machine are skipped; each setter unregisters the previous name
    // before registering the new one.
    for (unsigned i = 0; i < table.stateCount; ++i)
        if (State* state = machine.getState(table.states[i].name))
            nameStateEvents(*state, table.states[i], scope);
}

namespace {

const char* nameOf(const State* state) { return state && state->name ? state->name : "-"; }

std::string eventText(const std::string& fullName, const std::string& prefix)
{
    // Example: with prefix "a.b.", "a.b.enterIdle" prints as "enterIdle" and "enterIdle" as
    // "enterIdle (global)"; with no prefix every name is marked global.
    if (!prefix.empty() && fullName.compare(0, prefix.size(), prefix) == 0)
        return fullName.substr(prefix.size());
    return fullName + " (global)";
}

} // namespace

std::string describe(const StateMachine& machine, const char* scope)
{
    const std::string prefix = scope && *scope ? std::string(scope) + "." : std::string();
    std::vector<const State*> states;
    for (const auto& [name, state] : machine.states())
        states.push_back(state);
    // The map is ordered by address, not by text.
    std::sort(states.begin(), states.end(),
              [](const State* a, const State* b) { return std::strcmp(nameOf(a), nameOf(b)) < 0; });

    std::string text = std::string("default ") + nameOf(machine.defaultState) + "\n";
    for (const State* state : states) {
        text += nameOf(state);
        if (state->parent)
            text += std::string(" in ") + nameOf(state->parent);
        if (!state->enterEventName().empty())
            text += " enter " + eventText(state->enterEventName(), prefix);
        if (!state->exitEventName().empty())
            text += " exit " + eventText(state->exitEventName(), prefix);
        text += "\n";
        if (const auto* animation = dynamic_cast<const AnimationState*>(state)) {
            // Keyed by address: in the order of the left state's name, each
            // key's entries in their own order.
            std::vector<std::string> lines;
            // A null key is written as "any"; each line names the state played and the state it
            // plays as coming from.
            for (const auto& [left, plays] : animation->redirections)
                lines.push_back(std::string(left ? nameOf(left) : "any") + ": plays " + nameOf(plays.second) +
                                " as from " + nameOf(plays.first));
            // Sorted on the text before the first colon; the stable sort keeps equal keys in their
            // map order.
            std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
                return a.substr(0, a.find(':')) < b.substr(0, b.find(':'));
            });
            for (const std::string& line : lines)
                text += "  after " + line + "\n";
        }
        for (const Transition* transition : state->transitions) {
            text += std::string("  -> ") + nameOf(transition->target);
            // Both branches may apply to one transition: its events come first, then its
            // conditions.
            if (const auto* onEvent = dynamic_cast<const EventTransition*>(transition))
                for (const std::string& event : onEvent->eventNames())
                    text += " on " + eventText(event, prefix);
            if (const auto* onProperties = dynamic_cast<const PropertyTransition*>(transition)) {
                // Example: two conditions, requireAll false, the second expecting false, print "
                // if A.x or not B.y".
                const char* joiner = " if ";
                for (const PropertyTransition::PropertyCondition* condition : onProperties->conditions) {
                    text += joiner;
                    joiner = onProperties->requireAll ? " and " : " or ";
                    if (!condition->expected)
                        text += "not ";
                    text += condition->property && condition->property->fullName() ? condition->property->fullName()
                                                                                    : "(none)";
                }
            }
            text += "\n";
        }
    }
    return text;
}

} // namespace VRN::StateTable
