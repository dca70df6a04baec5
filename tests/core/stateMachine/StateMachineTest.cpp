/*
 * Exercises the state machine through the events it raises: the order and payloads of enter and
 * exit events across nested states, how event names are built, and how event and property
 * transitions fire, take precedence and let go of their events. The fixture registers each state
 * in the "level.bird" scope and connects an EventRecorder to its enter and exit events, so every
 * emit appends a "label(payload)" string to a shared log that the tests compare. Property
 * transitions read a small reflected Gauge through the property manager.
 */
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/EventTransition.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// The event manager is a process-wide singleton, so the fixture clears it at the start and end of
// every test.
EventManager* events()
{
    return Singleton<EventManager>::instance();
}

// Writes "<label>(<payload state's name>)" for every emit it hears.
struct EventRecorder {
    std::vector<std::string>* log = nullptr;
    std::string label;

    // The payload is read as a State; a null payload or a nameless state prints "null", as in
    // "enterC(null)" for the very first change.
    void onEvent(void* payload)
    {
        const State* state = static_cast<const State*>(payload);
        log->push_back(label + "(" + (state && state->name ? state->name : "null") + ")");
    }
};

// Events, symbols and machines are per test.
class StateMachineTest : public ::testing::Test {
protected:
    // Every state made by addState and every recorder uses this scope, so event names come out as
    // "level.bird.enterX".
    static constexpr const char* scope = "level.bird";

    void SetUp() override { events()->clear(); }
    // The machine goes first, before the events its states and transitions are connected to are
    // cleared, and symbols go last. The hierarchy test also calls this between cases to reset
    // everything without a new SetUp.
    void TearDown() override
    {
        machine.reset();
        recorders.clear();
        events()->clear();
        ClearSymbols();
    }

    // The true argument, as in the naming test, gives the state enter and exit events; a State
    // built from its name alone has none.
    State* addState(const char* name, State* parent = nullptr)
    {
        State* state = new State(name, true, scope);
        state->parent = parent;
        machine->registerState(state);
        // Upper-cases the first letter and keeps the rest, so "c" becomes "enterC" and "other"
        // becomes "enterOther"; it assumes the name starts with a lowercase ASCII letter.
        listen(std::string("enter") + char(name[0] - 'a' + 'A') + (name + 1));
        listen(std::string("exit") + char(name[0] - 'a' + 'A') + (name + 1));
        return state;
    }

    // The vector owns each recorder, so the pointer handed to the event stays valid until the
    // fixture clears it.
    void listen(const std::string& eventName)
    {
        auto recorder = std::make_unique<EventRecorder>();
        recorder->log = &log;
        recorder->label = eventName;
        EventSignal* event = events()->getEvent(scope, eventName.c_str());
        event->connectMethod<EventRecorder, &EventRecorder::onEvent>(recorder.get());
        recorders.push_back(std::move(recorder));
    }

    std::unique_ptr<StateMachine> machine = std::make_unique<StateMachine>();
    std::vector<std::unique_ptr<EventRecorder>> recorders;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Tree: a > b > c, a > f, d > e.
struct HierarchyCase {
    const char* what;
    // These changes are applied and then the log is cleared, so only the change to "to" is
    // checked.
    std::vector<const char*> before; // changes made first, not recorded
    const char* to;
    Log expected;
};

TEST_F(StateMachineTest, NestedStatesRaiseEnterAndExitEventsInOrderWithPayloads)
{
    // Exit payloads are the state being entered and enter payloads the state being left. From c to
    // d, c, b and a are exited with payload d, then d is entered with payload c. Going to e enters
    // e before its parent d.
    const HierarchyCase cases[] = {
        {"first change enters only the state itself", {}, "c", {"enterC(null)"}},
        {"down into a child does not exit the parent", {"b"}, "c", {"enterC(b)"}},
        {"up into the parent does not enter it again", {"b", "c"}, "b", {"exitC(b)"}},
        {"out of the tree exits inner to outer, then enters",
         {"c"},
         "d",
         {"exitC(d)", "exitB(d)", "exitA(d)", "enterD(c)"}},
        {"into a nested state elsewhere enters inner to outer",
         {"c"},
         "e",
         {"exitC(e)", "exitB(e)", "exitA(e)", "enterE(c)", "enterD(c)"}},
        {"to a sibling branch stops at the common ancestor", {"c"}, "f", {"exitC(f)", "exitB(f)", "enterF(c)"}},
        {"the current state again exits and enters it", {"b", "c"}, "c", {"exitC(c)", "enterC(c)"}},
    };
    for (const HierarchyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs fresh events, recorders and symbols, and the same tree rebuilt in a new
        // machine.
        TearDown();
        machine = std::make_unique<StateMachine>();
        State* a = addState("a");
        State* b = addState("b", a);
        addState("c", b);
        State* d = addState("d");
        addState("e", d);
        addState("f", a);
        for (const char* name : c.before)
            machine->changeState(machine->getState(name));
        log.clear();
        machine->changeState(machine->getState(c.to));
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(machine->currentState, machine->getState(c.to));
    }
}

TEST_F(StateMachineTest, EventNamesAreScopedAndCapitalised)
{
    // The scope and the capitalised name are joined with a dot.
    State scoped("idleAir", true, "level.bird");
    EXPECT_EQ(scoped.enterEventName(), "level.bird.enterIdleAir");
    EXPECT_EQ(scoped.exitEventName(), "level.bird.exitIdleAir");
    EXPECT_EQ(scoped.enterEvent(), events()->getEvent("level.bird", "enterIdleAir"));

    // Unscoped states get plain names, not the event manager's empty name
    // that every unscoped state would share.
    State plain("glide", true, nullptr);
    EXPECT_EQ(plain.enterEventName(), "enterGlide");
    EXPECT_EQ(plain.exitEventName(), "exitGlide");

    State quiet("quiet");
    EXPECT_TRUE(quiet.enterEventName().empty());
    EXPECT_EQ(quiet.enterEvent(), nullptr);

    // An 80-character name is cut down: "enterX" is 6 characters plus 57 more x's, 63 in all.
    const std::string longName(80, 'x');
    State longOne(longName.c_str(), true, nullptr);
    EXPECT_EQ(longOne.enterEventName(), "enterX" + std::string(57, 'x'));
}

TEST_F(StateMachineTest, ReplacingAnEnterEventDestroysTheOldOneForEveryListener)
{
    State* state = addState("a");
    // addState connected exactly one recorder to enterA.
    ASSERT_EQ(events()->getEvent(scope, "enterA")->connectionCount(), 1u);
    // After the replacement the old event has no listeners left and the new name takes the scope.
    state->setEnterEvent(scope, "arrive");
    EXPECT_EQ(events()->getEvent(scope, "enterA")->connectionCount(), 0u);
    EXPECT_EQ(state->enterEventName(), "level.bird.arrive");
}

// The state must raise the enterA event created after the clear. Only enterA has a listener here,
// so the exit of b is silent.
TEST_F(StateMachineTest, EventsSurviveAClearedEventManager)
{
    State* a = addState("a");
    addState("b");
    events()->clear();
    recorders.clear();
    listen("enterA");
    machine->changeState(machine->getState("b"));
    machine->changeState(a);
    EXPECT_EQ(log, (Log{"enterA(b)"}));
}

TEST_F(StateMachineTest, EventSentBeforeTheStateIsEnteredDoesNotFire)
{
    State* a = addState("a");
    State* b = addState("b");
    // The transition listens to the unscoped event "go".
    a->addTransition(new EventTransition(b, "go"));
    machine->changeState(b);

    events()->emitEvent("go", nullptr); // a is not current yet
    machine->changeState(a);
    machine->update();
    EXPECT_EQ(machine->currentState, a);

    events()->emitEvent("go", nullptr);
    machine->update();
    EXPECT_EQ(machine->currentState, b);
}

// Both events are latched, but update takes the transition added first; the other keeps its flag
// until its state is entered again.
TEST_F(StateMachineTest, FirstMatchingTransitionWinsAndTheOtherStaysTriggered)
{
    State* a = addState("a");
    State* b = addState("b");
    State* c = addState("c");
    a->addTransition(new EventTransition(b, "first"));
    auto* second = static_cast<EventTransition*>(a->addTransition(new EventTransition(c, "second")));
    machine->changeState(a);

    events()->emitEvent("second", nullptr);
    events()->emitEvent("first", nullptr);
    machine->update();
    EXPECT_EQ(machine->currentState, b);
    EXPECT_TRUE(second->triggered);

    machine->changeState(a); // entering clears it
    EXPECT_FALSE(second->triggered);
}

// b has no "leave" transition, so its parent a's transition fires, exiting b and a before d is
// entered. For "shared", b's own transition wins.
TEST_F(StateMachineTest, ParentTransitionsFireWhenTheChildsDoNot)
{
    State* a = addState("a");
    State* b = addState("b", a);
    State* d = addState("d");
    State* e = addState("e");
    a->addTransition(new EventTransition(d, "leave"));
    a->addTransition(new EventTransition(d, "shared"));
    b->addTransition(new EventTransition(e, "shared"));

    machine->changeState(b);
    events()->emitEvent("leave", nullptr);
    log.clear();
    machine->update();
    EXPECT_EQ(machine->currentState, d);
    EXPECT_EQ(log, (Log{"exitB(d)", "exitA(d)", "enterD(b)"}));

    // The child's own transition takes precedence over its parent's.
    machine->changeState(b);
    events()->emitEvent("shared", nullptr);
    machine->update();
    EXPECT_EQ(machine->currentState, e);
}

// A transition whose target is the current state is skipped: nothing is exited or entered, and its
// trigger stays set.
TEST_F(StateMachineTest, TransitionToTheCurrentStateIsNotEvaluated)
{
    State* a = addState("a");
    auto* self = static_cast<EventTransition*>(a->addTransition(new EventTransition(a, "again")));
    machine->changeState(a);
    events()->emitEvent("again", nullptr);
    log.clear();
    machine->update();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(self->triggered);
}

TEST_F(StateMachineTest, DestroyedEventTransitionsLeaveTheirEvents)
{
    State* a = addState("a");
    State* b = addState("b");
    // One transition listens to two events, the unscoped "go" and the scoped "alsoGo".
    auto* transition = new EventTransition(b, "go");
    transition->setEvent(scope, "alsoGo");
    a->addTransition(transition);
    b->addTransition(transition); // shared: deleted with the last state
    ASSERT_EQ(events()->getEvent("go")->connectionCount(), 1u);
    ASSERT_EQ(events()->getEvent(scope, "alsoGo")->connectionCount(), 1u);

    // Clearing the states destroys the shared transition, which must disconnect from both events.
    machine->clearStates();
    EXPECT_EQ(events()->getEvent("go")->connectionCount(), 0u);
    EXPECT_EQ(events()->getEvent(scope, "alsoGo")->connectionCount(), 0u);
    events()->emitEvent("go", nullptr); // would reach freed memory
}

// The events and symbols are gone before the machine is destroyed, so the transition's destructor
// runs with nothing left to disconnect from; the final emit only finds a fresh, empty event.
TEST_F(StateMachineTest, TransitionOutlivingItsEventsIsDestroyedSafely)
{
    State* a = addState("a");
    a->addTransition(new EventTransition(a, "go"));
    events()->clear();
    ClearSymbols();
    machine.reset();
    events()->emitEvent("go", nullptr);
}

// A listener that changes state and sends events while the machine is in the
// middle of a change.
struct Meddler {
    StateMachine* machine = nullptr;
    State* next = nullptr;
    bool clear = false;
    bool busy = false;

    void onEvent(void*)
    {
        if (clear) {
            machine->clearStates();
            return;
        }
        if (busy)
            return;
        busy = true;
        machine->changeState(next);
        events()->emitEvent("go", nullptr);
        events()->emitEvent("level.bird.enterB", nullptr); // the event now being emitted
        busy = false;
    }
};

TEST_F(StateMachineTest, ListenerChangingStateRunsItsChangeFirst)
{
    State* a = addState("a");
    State* b = addState("b");
    State* c = addState("c");
    State* d = addState("d");
    c->addTransition(new EventTransition(d, "go"));
    machine->changeState(a);

    // Changes to c when it hears enterB; clear and busy keep their false defaults.
    Meddler meddler{machine.get(), c};
    b->enterEvent()->connectMethod<Meddler, &Meddler::onEvent>(&meddler);
    log.clear();
    machine->changeState(b);
    // The meddler, connected last, hears enterB first: its change and its
    // nested emit finish before the other listeners hear the outer one.
    EXPECT_EQ(log, (Log{"exitA(b)", "exitB(c)", "enterC(b)", "enterB(null)", "enterB(a)"}));
    EXPECT_EQ(machine->currentState, c);
    EXPECT_EQ(machine->previousState, b);

    // The change to c happened before "go" was emitted, so c's transition latched it.
    machine->update(); // "go" was sent after c was entered
    EXPECT_EQ(machine->currentState, d);
}

// b sits inside a, so leaving b for other still exits a after the meddler has cleared every state.
TEST_F(StateMachineTest, ListenerClearingTheMachineMidChangeDoesNotCrash)
{
    State* a = addState("a");
    State* b = addState("b", a);
    b->addTransition(new EventTransition(a, "go"));
    machine->changeState(b);

    // With clear set, the meddler empties the machine when it hears b's exit.
    Meddler meddler{machine.get(), nullptr, true};
    b->exitEvent()->connectMethod<Meddler, &Meddler::onEvent>(&meddler);
    State* other = addState("other");
    machine->changeState(other); // b's exit clears every state; a's exit and other's enter still run
    EXPECT_TRUE(machine->states().empty());
    EXPECT_EQ(machine->currentState, nullptr);
    // Clearing destroyed b's transition, which let go of "go"; the update afterwards runs on an
    // empty machine.
    EXPECT_EQ(events()->getEvent("go")->connectionCount(), 0u);
    machine->update();
}

TEST_F(StateMachineTest, NamesAreSymbolsButLookupsByTextIntern)
{
    State* a = addState("a");
    State* b = addState("b", a);
    const std::string copy = "b"; // equal text, not the symbol

    // Setting the default state by text also makes it current.
    machine->setDefaultState("b");
    EXPECT_EQ(machine->defaultState, b);
    EXPECT_EQ(machine->currentState, b);
    EXPECT_EQ(machine->currentStateName(), b->name);

    EXPECT_TRUE(machine->isInState(b->name));
    EXPECT_FALSE(machine->isInState(a->name));
    // The second argument also counts ancestors, so b being current puts the machine in a.
    EXPECT_TRUE(machine->isInState(a->name, true));
    // isInState compares symbols, so equal text that is not the interned name does not match.
    EXPECT_FALSE(machine->isInState(copy.c_str()));

    machine->changeState(a);
    // Text that is not the symbol is not found here, so the machine stays in a; getState, by
    // contrast, interns its text.
    machine->changeState(copy.c_str());
    EXPECT_EQ(machine->currentState, a);
    machine->changeState(b->name);
    EXPECT_EQ(machine->currentState, b);
    EXPECT_EQ(machine->getState(copy.c_str()), b);
    EXPECT_EQ(machine->getState("nowhere"), nullptr);

    // Unknown names log an error and leave the current state as it was.
    LogCapture capture;
    machine->setDefaultState("nowhere");
    machine->changeAssertedState(FixedSymbolize("nowhere"));
    EXPECT_EQ(machine->currentState, b);
    EXPECT_TRUE(capture.contains("no state named \"nowhere\""));

    // Registration is refused because the name is taken; the first b stays, and the unique_ptr
    // still owns the refused state.
    auto duplicate = std::make_unique<State>("b");
    EXPECT_FALSE(machine->registerState(duplicate.get()));
    EXPECT_EQ(machine->getState("b"), b);
}

TEST_F(StateMachineTest, ClearStatesSendsNoExitEvent)
{
    State* a = addState("a");
    // Makes a both the default and the current state, which clearStates must reset without raising
    // exitA.
    machine->setDefaultState(a);
    log.clear();
    machine->clearStates();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(machine->currentState, nullptr);
    EXPECT_EQ(machine->defaultState, nullptr);
    // With no current state, nothing counts as being in a null name.
    EXPECT_FALSE(machine->isInState(nullptr));
    EXPECT_EQ(machine->currentStateName(), nullptr);
    machine->update();
}

TEST_F(StateMachineTest, StateChangedEventCarriesThePreviousState)
{
    State* a = addState("a");
    State* b = addState("b");
    listen("stateChanged");
    // Raised between the old state's exit and the new one's enter, with the previous state as
    // payload.
    machine->stateChangedEvent = events()->getEvent(scope, "stateChanged");
    machine->changeState(a);
    log.clear();
    machine->changeState(b);
    EXPECT_EQ(log, (Log{"exitA(b)", "stateChanged(a)", "enterB(a)"}));
}

// Redirections are stored by the third argument in insertion order, so &x holds two entries, the
// first one added first, and nullptr holds one.
TEST(AnimationStateTest, RedirectionsKeepInsertionOrderPerKey)
{
    AnimationState state("run");
    State from("from");
    State to("to");
    State x("x");
    state.redirectAnimation(&from, &to, &x);
    state.redirectAnimation(&to, &from, &x);
    state.redirectAnimation(&from, &to, nullptr);

    auto [first, last] = state.redirections.equal_range(&x);
    ASSERT_EQ(std::distance(first, last), 2);
    EXPECT_EQ(first->second, std::make_pair(&to, &from));
    ++first;
    EXPECT_EQ(first->second, std::make_pair(&from, &to));
    EXPECT_EQ(state.redirections.count(nullptr), 1u);
}

// A tiny reflected class for property transitions.
struct Gauge {
    bool open = false;
    bool locked = false;
    float level = 0.0f;
    bool ready() const { return open && !locked; }

    static void registerProperties()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        PropertyTable<Gauge>("StateMachineGauge")
            .member(&Gauge::open, PropertyType::boolType, "open", false)
            .member(&Gauge::locked, PropertyType::boolType, "locked", false)
            .member(&Gauge::level, PropertyType::f32, "level", 0.0f)
            .readOnly<&Gauge::ready>(PropertyType::boolType, "ready");
    }
};

// fires is what evaluate should return; logs tells whether anything should have been logged.
struct ConditionCase {
    const char* what;
    bool requireAll;
    std::vector<std::pair<const char*, bool>> conditions; // property name, expected
    bool open;
    bool locked;
    bool fires;
    bool logs;
};

TEST(PropertyTransitionTest, ComparesReflectedBoolValues)
{
    Gauge::registerProperties();
    // With no conditions, an all-of transition fires and an any-of one does not. In the last case
    // level is refused and logged, but open still matches, so the any-of transition fires.
    const ConditionCase cases[] = {
        {"all of none", true, {}, false, false, true, false},
        {"any of none", false, {}, true, true, false, false},
        {"all match", true, {{"open", true}, {"locked", false}}, true, false, true, false},
        {"one of all differs", true, {{"open", true}, {"locked", false}}, true, true, false, false},
        {"any: one matches", false, {{"open", true}, {"locked", false}}, false, false, true, false},
        {"any: none matches", false, {{"open", true}, {"locked", false}}, false, true, false, false},
        {"through a getter", true, {{"ready", true}}, true, false, true, false},
        {"through a getter, false", true, {{"ready", true}}, true, true, false, false},
        // A broken condition must not let an all-of transition fire.
        {"missing property never matches", true, {{"missing", true}}, true, false, false, true},
        {"float property is refused", true, {{"level", false}}, false, false, false, true},
        {"refused one is no match in any-of", false, {{"level", false}, {"open", true}}, true, false, true, true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Gauge gauge;
        gauge.open = c.open;
        gauge.locked = c.locked;
        PropertyTransition transition(nullptr, c.requireAll);
        LogCapture capture;
        for (auto [name, expected] : c.conditions)
            transition.addProperty(("StateMachineGauge." + std::string(name)).c_str(), expected, &gauge);
        EXPECT_EQ(transition.evaluate(), c.fires);
        EXPECT_EQ(!capture.text().empty(), c.logs) << capture.text();
    }
}

TEST(PropertyTransitionTest, NodeWithoutTheComponentGivesAConditionThatNeverMatches)
{
    Gauge::registerProperties();
    Node node;
    PropertyTransition transition(nullptr, true);
    LogCapture capture;
    // The class and property are passed apart, and the target is a Node that lacks a component of
    // that class.
    transition.addProperty("StateMachineGauge", "open", false, &node);
    EXPECT_TRUE(capture.contains("no component that implements \"StateMachineGauge\""));
    EXPECT_FALSE(transition.evaluate());
}

TEST_F(StateMachineTest, PropertyAndEventTransitionsDriveTheMachine)
{
    Gauge::registerProperties();
    PropertyBase* open = Singleton<PropertyManager>::instance()->get("StateMachineGauge", "open");
    ASSERT_NE(open, nullptr);
    Gauge gauge;
    State* a = addState("a");
    State* b = addState("b");
    State* c = addState("c");
    // Fires on any update where open is true; it needs no event.
    auto* whenOpen = new PropertyTransition(b);
    whenOpen->addProperty(open, true, &gauge);
    a->addTransition(whenOpen);
    auto* guarded = new EventTransition(c, "go");
    // The event counts only while open is false.
    guarded->addProperty(open, false, &gauge);
    b->addTransition(guarded);

    machine->changeState(a);
    machine->update();
    EXPECT_EQ(machine->currentState, a);
    gauge.open = true;
    machine->update();
    EXPECT_EQ(machine->currentState, b);

    // The event counts only while the condition holds, and is used up.
    events()->emitEvent("go", nullptr);
    machine->update();
    EXPECT_EQ(machine->currentState, b);
    gauge.open = false;
    machine->update();
    EXPECT_EQ(machine->currentState, b);
    events()->emitEvent("go", nullptr);
    machine->update();
    EXPECT_EQ(machine->currentState, c);
}

} // namespace
