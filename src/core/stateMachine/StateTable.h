#pragma once
// A state machine written as rows: the states, the ways between them and the
// components whose bool properties those ways read. Every machine of a game
// is built by the same code, so a missing component is treated alike
// everywhere: named once in the log and every transition that reads it left
// out. Several tables may build into one machine (a brain and the behaviours
// plugged into it): they name each other's states, and each table's
// transitions take their place among a state's transitions by priority.
#include <initializer_list>
#include <string>
#include <vector>

namespace VRN {

class Component;
class Node;
class State;
class StateMachine;

namespace StateTable {

// A component the conditions read: on the machine's node, or on the named
// descendant of it (a name with dots is a path below the node).
struct Part {
    const char* typeName;
    const char* childName = nullptr;
};

struct StateRow {
    const char* name;
    const char* parent = nullptr; // a state of this table or one built before
    // Null: "enter<Name>" / "exit<Name>"; empty: no event.
    const char* enter = nullptr;
    const char* exit = nullptr;
    unsigned needs = 0; // left out unless every part of the mask is present
};

struct Condition {
    unsigned part; // index into the table's parts
    const char* property;
    bool expected;
    // Left out, rather than the transition, when the part is absent.
    bool dropWhenAbsent = false;
};

// One transition object, added to each state of `from` in that order; null
// `event`: a property transition. A node's event unless `globalEvent`.
struct TransitionRow {
    std::initializer_list<const char*> from;
    const char* event;
    std::initializer_list<Condition> conditions;
    const char* to;
    unsigned needs = 0;
    bool globalEvent = false;
};

struct Table {
    const char* owner; // names the machine in the log
    bool animationStates;
    const StateRow* states;
    unsigned stateCount;
    const TransitionRow* transitions;
    unsigned transitionCount;
    const Part* parts;
    unsigned partCount;
};

template <unsigned S, unsigned T, unsigned P>
constexpr Table table(const char* owner, bool animationStates, const StateRow (&states)[S],
                      const TransitionRow (&transitions)[T], const Part (&parts)[P])
{
    return {owner, animationStates, states, S, transitions, T, parts, P};
}

// States alone, moved from outside the table.
template <unsigned S>
constexpr Table table(const char* owner, bool animationStates, const StateRow (&states)[S])
{
    return {owner, animationStates, states, S, nullptr, 0, nullptr, 0};
}

// Rows that add transitions only, between states built before; without
// parts, they read no property.
template <unsigned T>
constexpr Table table(const char* owner, const TransitionRow (&transitions)[T])
{
    return {owner, false, nullptr, 0, transitions, T, nullptr, 0};
}

template <unsigned T, unsigned P>
constexpr Table table(const char* owner, const TransitionRow (&transitions)[T], const Part (&parts)[P])
{
    return {owner, false, nullptr, 0, transitions, T, parts, P};
}

// The node's component that implements the type, or null.
Component* findComponent(const Node* node, const char* typeName);
// Each part on the node (or its descendant), null where there is none.
std::vector<Component*> findParts(const Table& table, const Node* node);

// Builds the table's states and then its transitions into the machine.
// `parts` has one entry per part of the table (null: absent); `present` is
// the mask the rows' `needs` are tested against. A state whose name is
// taken already is not built again: the rows use the one there. The
// transitions go after those of the same or a lower priority already in
// each state. `scope` is the node's path; without one (null) the states'
// events are not named until nameEvents gives them a scope.
void build(StateMachine& machine, const Table& table, const char* scope, Component* const* parts, unsigned present,
           int priority = 0);

// Names the events of the table's states in the machine again, in `scope`
// (the node's path once it is final). The old names are unregistered.
void nameEvents(StateMachine& machine, const Table& table, const char* scope);

// The machine as text, one state a line in name order (parent, events,
// animation redirections) and below it its transitions in the order they
// are tested. Event names are written without `scope`.
std::string describe(const StateMachine& machine, const char* scope);

} // namespace StateTable

} // namespace VRN
