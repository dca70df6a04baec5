// The bird's state machine: the orderings that decide a tick, pruning by
// the optional components, the enter and exit payloads, the redirections.
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdEvents.h"
#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "components/spatial/AnimationEvents.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"

#include "bird/BirdCollision.h"
#include "bird/BirdDashMovement.h"
#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/spatial/NodeAnimator.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "game/bird/BirdFixture.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "life/Stunnable.h"
#include "support/LogCapture.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;
using VarnelGames::BirdStateMachine;
using VarnelGames::Pilot;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// Bit flags for the optional components; build() tests each bit on its own. AllOptional is the sum
// of all six bits, 1+2+4+8+16+32 = 63. A case drops one component by masking, for example
// AllOptional & ~Buoyancy = 63 & ~8 = 55.
enum Optional : unsigned {
    Grabber = 1,
    Dash = 2,
    Stunnable = 4,
    Buoyancy = 8,
    Grabable = 16,
    Playable = 32,
    AllOptional = 63,
};

// Fixture for the state-machine tests: build() assembles a bird from a mask of Optional bits,
// restart() swaps in a fresh scene between table cases, and the small helpers drive the pilot,
// events and water. Its members are public so the captureless lambdas in the case tables, which
// take the fixture by reference, can reach them.
class BirdStateMachineTest : public BirdFixture {
public: // the case tables' set-ups reach in

    // The bird with its pilot, the required parts (unless left out) and the
    // optional ones asked for; stages 2 to 4 run, so it sits in idleAir.
    void build(unsigned optional, bool required = true)
    {
        // The node name must stay "hoopoe", because send() emits its events on that name.
        bird = make("hoopoe");
        // The pilot is added even when required is false, so a bird without its required parts can
        // still be steered.
        pilot = add<Pilot>(bird, "<Pilot/>");
        // Only the missing-component test passes false. That test expects exactly one log line for
        // each of the three parts left out here.
        if (required) {
            collision = add<VarnelGames::BirdCollision>(bird, "<BirdCollision/>");
            flying = add<VarnelGames::BirdFlyingMovement>(bird, "<BirdFlyingMovement/>");
            fold = add<VarnelGames::BirdFoldMovement>(bird, "<BirdFoldMovement/>");
        }
        if (optional & Grabber)
            grabber = add<VarnelGames::Grabber>(bird, "<Grabber/>");
        if (optional & Dash)
            dash = add<VarnelGames::BirdDashMovement>(bird, "<BirdDashMovement/>");
        if (optional & Stunnable)
            add<VarnelGames::Stunnable>(bird, "<Stunnable/>");
        if (optional & Buoyancy) {
            // Buoyancy needs a body component to follow water (no world here).
            add<Box2dBody>(bird, "<Box2dBody/>");
            buoyancy = add<VarnelGames::Buoyancy>(bird, "<Buoyancy/>");
            // With Buoyancy the bird also gets a "wingFront" child that has its own NodeAnimator.
            // No other mask adds this child.
            Node* wing = make("wingFront", bird);
            add<NodeAnimator>(wing, "<NodeAnimator/>");
        }
        if (optional & Grabable)
            grabable = add<VarnelGames::Grabable>(bird, "<Grabable/>");
        if (optional & Playable)
            add<VarnelGames::PlayableCharacter>(bird, "<PlayableCharacter/>");
        // The state machine is added after every other component. ASSERT_NE aborts only this
        // helper, not the calling test, because build() returns void.
        machine = add<BirdStateMachine>(bird, "<BirdStateMachine/>");
        ASSERT_NE(machine, nullptr);
        loadLevel(bird);
    }

    // A fresh scene for the next case of a table.
    void restart()
    {
        // TearDown then SetUp gives a new scene. The journal and the event log are emptied so
        // heard() and payloads() in the next case start from nothing. m_lake is cleared so lake()
        // builds a lake in the new scene instead of returning the old pointer.
        TearDown();
        journal.clear();
        events = EventLog();
        m_lake = nullptr;
        SetUp();
    }

    // A whole engine tick, covering every stage and not just the machine's update.
    static void tick(int n = 1) { TestSupport::engineTick(n); }
    void send(const char* name, void* payload = nullptr)
    {
        // The payload defaults to null. Water events pass the lake instead.
        Singleton<EventManager>::instance()->emitEvent("hoopoe", name, payload);
    }
    // A lake reports the bird entering or leaving it, as its trigger would.
    VarnelGames::Water* lake()
    {
        // The lake is made lazily, once per scene, so intoWater() and outOfWater() report the same
        // Water.
        if (!m_lake)
            m_lake = add<VarnelGames::Water>(make("lake"), "<Water/>");
        return m_lake;
    }
    void intoWater() { send(LifeEvents::waterEntered, lake()); }
    void outOfWater() { send(LifeEvents::waterLeft, lake()); }
    // "(none)" stands for no current state, as seen before the level is loaded.
    std::string current() const { return machine->currentStateName() ? machine->currentStateName() : "(none)"; }
    // Returns null for a state the machine did not build. The pruning test relies on this.
    State* state(const char* name) const { return machine->stateMachine()->getState(name); }

    Node* bird = nullptr;
    Pilot* pilot = nullptr;
    BirdStateMachine* machine = nullptr;
    VarnelGames::BirdCollision* collision = nullptr;
    VarnelGames::BirdFlyingMovement* flying = nullptr;
    VarnelGames::BirdFoldMovement* fold = nullptr;
    VarnelGames::Grabber* grabber = nullptr;
    VarnelGames::BirdDashMovement* dash = nullptr;
    VarnelGames::Buoyancy* buoyancy = nullptr;
    VarnelGames::Grabable* grabable = nullptr;

private:
    VarnelGames::Water* m_lake = nullptr;
};

// The bird is built by hand instead of with build(). This lets the listener attach before any
// component exists and lets each init stage be checked on its own.
TEST_F(BirdStateMachineTest, EntersIdleAirAtLevelStartAnnouncingOnlyIt)
{
    bird = make("hoopoe");
    // "enterAlive" is listened for so that its absence can be checked: only stateChanged and
    // enterIdleAir are expected.
    listen(bird, {BirdEvents::enterIdleAir, "enterAlive", AnimationEvents::stateChanged});
    add<Pilot>(bird, "<Pilot/>");
    add<VarnelGames::BirdCollision>(bird, "<BirdCollision/>");
    add<VarnelGames::BirdFlyingMovement>(bird, "<BirdFlyingMovement/>");
    add<VarnelGames::BirdFoldMovement>(bird, "<BirdFoldMovement/>");
    machine = add<BirdStateMachine>(bird, "<BirdStateMachine/>");
    // No state exists yet after the tree is built. The machine only reaches idleAir once the level
    // starts.
    stage(bird, INIT_TREE_BUILT);
    EXPECT_EQ(current(), "(none)");
    stage(bird, INIT_LEVEL_LOADED);
    stage(bird, INIT_LEVEL_STARTED);
    EXPECT_EQ(current(), "idleAir");
    // stateChanged is heard before enterIdleAir.
    EXPECT_EQ(heard(), (std::vector<std::string>{AnimationEvents::stateChanged, BirdEvents::enterIdleAir}));
}

// One tick from a set-up: what the first firing transition reaches.
TEST_F(BirdStateMachineTest, TheOrderingsThatDecideATick)
{
    // Each case starts from a fresh AllOptional bird in idleAir and runs its setUp. One more tick
    // then decides, and the state it reaches is compared with expected.
    struct Case {
        const char* what;
        void (*setUp)(BirdStateMachineTest&);
        const char* expected;
    };
    const Case cases[] = {
        {"fold beats fly in idleAir",
         [](BirdStateMachineTest& t) {
             t.pilot->setIsActivelyFlying(true);
             t.pilot->setIsFolding(true);
         },
         "nosedive"},
        {"sky-dive beats a waiting build-up in fly",
         [](BirdStateMachineTest& t) {
             t.pilot->setIsActivelyFlying(true);
             // This first tick takes idleAir to fly. The build-up event and the clouds then both
             // wait for the deciding tick.
             t.tick();
             t.send(BirdEvents::buildupFlap);
             t.fold->setAboveClouds(true);
         },
         "skydive"},
        {"the child's transitions before its parent's: fly's sky-dive before activeFlight's fold",
         [](BirdStateMachineTest& t) {
             t.pilot->setIsActivelyFlying(true);
             // Once in fly, folding (activeFlight's transition to nosedive) and clouds (fly's
             // transition to skydive) are both true. The child's transition wins.
             t.tick();
             t.pilot->setIsFolding(true);
             t.fold->setAboveClouds(true);
         },
         "skydive"},
        {"\"die\" is tested last of all",
         [](BirdStateMachineTest& t) {
             // "die" is pending together with the fold, yet nosedive is reached, because die is
             // checked after every other transition.
             t.send(BirdEvents::die);
             t.pilot->setIsFolding(true);
         },
         "nosedive"},
        {"a flap press in idleAir builds up",
         [](BirdStateMachineTest& t) { t.send(BirdEvents::buildupFlap); },
         "buildupFlap"},
        {"idleAirFlap with active flying cuts a flap short",
         [](BirdStateMachineTest& t) {
             // The flap is marked as taken from idle air. Two ticks carry it through buildupFlap
             // to doTheFlap. Active flying then wins over doTheFlapFinished, so the bird returns
             // to fly instead of going on to finishFlap.
             t.flying->setIdleAirFlap(true);
             t.send(BirdEvents::buildupFlap);
             t.tick();
             t.send(BirdEvents::buildupFlapFinished);
             t.tick();
             t.pilot->setIsActivelyFlying(true);
             t.send(BirdEvents::doTheFlapFinished);
         },
         "fly"},
        {"a build-up raised while idleAir moves to fly is forgotten on entering fly",
         [](BirdStateMachineTest& t) {
             t.pilot->setIsActivelyFlying(true);
             // The build-up event and active flying arrive together. This tick reaches fly, and
             // the case's deciding tick then stays in fly, so the event did not survive entering
             // fly.
             t.send(BirdEvents::buildupFlap);
             t.tick();
         },
         "fly"},
    };
    // restart() ends every case, including the last. The test's own TearDown then closes the scene
    // that this last restart opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(AllOptional);
        c.setUp(*this);
        tick();
        EXPECT_EQ(current(), c.expected);
        restart();
    }
}

TEST_F(BirdStateMachineTest, AFlapRunsThroughItsThreeStatesBackToFly)
{
    build(AllOptional);
    // Without this mark, active flying cuts the flap short instead.
    flying->setIdleAirFlap(true); // as the flying movement marks a flap from idle air
    send(BirdEvents::buildupFlap);
    tick();
    EXPECT_EQ(current(), "buildupFlap");
    const std::pair<const char*, const char*> steps[] = {
        {BirdEvents::buildupFlapFinished, "doTheFlap"}, {BirdEvents::doTheFlapFinished, "finishFlap"}, {BirdEvents::finishFlapFinished, "fly"}};
    // Each event must move the bird on by exactly one state.
    for (const auto& [event, next] : steps) {
        // A tick without the event must not advance: each flap state waits for its finished event.
        tick();
        EXPECT_NE(current(), next) << "not before " << event;
        send(event);
        tick();
        EXPECT_EQ(current(), next);
    }
    // "die" still remembered after moves inside alive.
    send(BirdEvents::die);
    // Active flying is set as well, yet the pending die leads to dead.
    pilot->setIsActivelyFlying(true);
    tick();
    EXPECT_EQ(current(), "dead");
}

TEST_F(BirdStateMachineTest, EnterAndExitCarryTheOtherStateAndTheParentFollowsTheChild)
{
    build(AllOptional);
    listen(bird, {BirdEvents::exitIdleAir, BirdEvents::enterFly, "enterActiveFlight", "exitFly", BirdEvents::exitActiveFlight, BirdEvents::enterNosedive,
                  BirdEvents::enterGrab});
    // One tick from idleAir to fly emits exitIdleAir, then enterFly, then enterActiveFlight. The
    // parent is entered after the child.
    pilot->setIsActivelyFlying(true);
    tick();
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::exitIdleAir, BirdEvents::enterFly, "enterActiveFlight"}));
    // payloads(i) follows the order of heard(): index 0 is exitIdleAir, and 1 and 2 are the two
    // enters.
    EXPECT_EQ(events.payloads(0), std::vector<void*>{state("fly")}) << "exit carries the state entered";
    EXPECT_EQ(events.payloads(1), std::vector<void*>{state("idleAir")}) << "enter carries the state left";
    EXPECT_EQ(events.payloads(2), std::vector<void*>{state("idleAir")});

    journal.clear();
    // Leaving fly for nosedive exits the child fly before its parent activeFlight.
    pilot->setIsFolding(true);
    tick();
    EXPECT_EQ(heard(), (std::vector<std::string>{"exitFly", BirdEvents::exitActiveFlight, BirdEvents::enterNosedive}));

    // The marked grab states announce themselves as grab.
    journal.clear();
    fold->setAboveClouds(true);
    tick();
    ASSERT_EQ(current(), "skydive");
    // isGrabbing is set through the property system by name. ASSERT_TRUE stops the test if the
    // Pilot does not accept the property.
    ASSERT_TRUE(pilot->owner->setProperty("Pilot", "isGrabbing", true));
    tick();
    EXPECT_EQ(current(), "skygrab");
    // Reaching skygrab emits enterGrab, the only grab-state event listened for.
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::enterGrab}));
}

// Without an optional component, what needs it is not built.
TEST_F(BirdStateMachineTest, PruningByTheOptionalComponents)
{
    // Like the ordering table, but each case chooses which optional components the bird gets.
    struct Case {
        const char* what;
        unsigned optional;
        void (*act)(BirdStateMachineTest&);
        const char* expected;
    };
    const Case cases[] = {
        {"water with Buoyancy", AllOptional, [](BirdStateMachineTest& t) { t.intoWater(); },
         "underWater"},
        {"no water state without Buoyancy", AllOptional & ~Buoyancy, [](BirdStateMachineTest&) {}, "idleAir"},
        {"recover from dead with a Stunnable", AllOptional,
         [](BirdStateMachineTest& t) {
             // die then a tick gives dead. Whether recover brings the bird back to fly depends on
             // the Stunnable being present.
             t.send(BirdEvents::die);
             t.tick();
             t.send(BirdEvents::recover);
         },
         "fly"},
        {"dead is final without a Stunnable", AllOptional & ~Stunnable,
         [](BirdStateMachineTest& t) {
             t.send(BirdEvents::die);
             t.tick();
             t.send(BirdEvents::recover);
         },
         "dead"},
        {"recover while held leads to grabbed", AllOptional,
         [](BirdStateMachineTest& t) {
             // stun then a tick gives stunned. The bird is then marked held before recover, so
             // recover leads to grabbed instead of fly.
             t.send(BirdEvents::stun);
             t.tick();
             // Held, as a grabber's grab makes it (the holder is the bird itself here).
             t.grabable->onGrab(t.bird);
             t.send(BirdEvents::recover);
         },
         "grabbed"},
        {"a stun is ignored without a Stunnable", AllOptional & ~Stunnable,
         [](BirdStateMachineTest& t) { t.send(BirdEvents::stun); }, "idleAir"},
        {"spring-locked with a PlayableCharacter", AllOptional,
         [](BirdStateMachineTest& t) {
             // The first tick lands the bird in idleGround. Folding then leads to springLocked
             // only when a PlayableCharacter is present.
             t.collision->setGroundCollision(true);
             t.tick();
             t.pilot->setIsFolding(true);
         },
         "springLocked"},
        {"never spring-locked without a PlayableCharacter", AllOptional & ~Playable,
         [](BirdStateMachineTest& t) {
             t.collision->setGroundCollision(true);
             t.tick();
             t.pilot->setIsFolding(true);
         },
         "idleGround"},
        {"no dash without a dash movement", AllOptional & ~Dash,
         [](BirdStateMachineTest& t) { t.pilot->setIsDashing(true); }, "idleAir"},
        {"dash build-up with one", AllOptional,
         [](BirdStateMachineTest& t) {
             // Checks that the dash movement is ready to dash, so a failure points at the machine
             // and not at the dash.
             EXPECT_TRUE(t.dash->canDash());
             t.pilot->setIsDashing(true);
         },
         "buildupDash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.optional);
        c.act(*this);
        tick();
        EXPECT_EQ(current(), c.expected);
        // Without Buoyancy none of the six water states may exist at all, not merely be
        // unreachable.
        if (!(c.optional & Buoyancy)) {
            for (const char* name : {"underWater", "waterflap", "buildupWaterflap", "waterDamage", "watergrab",
                                     "bigFishGrabbing"})
                EXPECT_EQ(state(name), nullptr) << name;
        }
        restart();
    }
}

// The petrify mode's pair: a shard's hit turns the bird to stone ("burn"),
// the revive takes it back to flight; neither reaches a dead bird.
TEST_F(BirdStateMachineTest, AShardsHitPetrifiesAndTheReviveFreesTheBird)
{
    // Each event is sent and followed by its own tick, so a later event meets the state the
    // earlier one led to.
    struct Case {
        const char* what;
        std::vector<const char*> events; // each followed by a tick
        const char* expected;
    };
    const Case cases[] = {
        {"hit in the air", {BirdEvents::killedByShard}, "burn"},
        {"hit, then revived", {BirdEvents::killedByShard, BirdEvents::revive}, "fly"},
        {"a revive alone changes nothing", {BirdEvents::revive}, "idleAir"},
        {"dead birds are not hit", {BirdEvents::die, BirdEvents::killedByShard}, "dead"},
        {"dead, then recovered as the respawn does", {BirdEvents::die, BirdEvents::recover}, "fly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(AllOptional);
        for (const char* event : c.events) {
            send(event);
            tick();
        }
        EXPECT_EQ(current(), c.expected);
        restart();
    }
}

TEST_F(BirdStateMachineTest, UnderWaterAFlapPressThatCanFlapBuildsUpAWaterFlap)
{
    build(AllOptional);
    intoWater();
    tick();
    ASSERT_EQ(current(), "underWater");
    // After this call a flap press under water does not start a water flap.
    buoyancy->enterWaterflap(nullptr);
    send(BirdEvents::flapPressed);
    tick();
    EXPECT_EQ(current(), "underWater") << "not while it cannot flap";
    // Out and in again within one tick gives the next water flap.
    outOfWater();
    intoWater();
    ASSERT_TRUE(buoyancy->canFlap());
    send(BirdEvents::flapPressed);
    tick();
    EXPECT_EQ(current(), "buildupWaterflap");
}

// The 17 entries in table order; the optional components remove theirs.
TEST_F(BirdStateMachineTest, RedirectionsInTableOrder)
{
    build(AllOptional);
    auto redirections = [this](const char* name) {
        // Every state is cast to AnimationState. Its redirections are keyed by the state left, and
        // each value is a pair of states.
        return static_cast<AnimationState*>(state(name))->redirections;
    };
    std::size_t total = 0;
    // With every optional component present, the redirections of all states add up to 17.
    for (const auto& [name, s] : machine->stateMachine()->states())
        total += static_cast<AnimationState*>(s)->redirections.size();
    EXPECT_EQ(total, 17u);

    // nosedive from idleAir: first fly as if from idleAir, then nosedive as
    // if from activeFlight.
    const auto nosedive = redirections("nosedive");
    // Both entries keyed by idleAir come out in the order they were added: first as if leaving
    // idleAir for fly, then as if leaving activeFlight for nosedive.
    auto range = nosedive.equal_range(state("idleAir"));
    std::vector<std::pair<State*, State*>> fromIdleAir;
    for (auto it = range.first; it != range.second; ++it)
        fromIdleAir.push_back(it->second);
    EXPECT_EQ(fromIdleAir, (std::vector<std::pair<State*, State*>>{{state("idleAir"), state("fly")},
                                                                  {state("activeFlight"), state("nosedive")}}));
    // Defaults: skydive shows nosedive, dead shows stunned.
    EXPECT_EQ(redirections("skydive").begin()->first, nullptr);
    EXPECT_EQ(redirections("skydive").begin()->second.second, state("nosedive"));
    EXPECT_EQ(redirections("dead").begin()->second.second, state("stunned"));

    restart();
    // With no optional components, 11 redirections and 16 states remain. The full bird therefore
    // has 26 states: 26 − 6 − 3 − 1 = 16.
    build(0);
    total = 0;
    for (const auto& [name, s] : machine->stateMachine()->states())
        total += static_cast<AnimationState*>(s)->redirections.size();
    EXPECT_EQ(total, 11u) << "without grabber, buoyancy and grabable";
    EXPECT_EQ(machine->stateMachine()->states().size(), 16u) << "26 less six water, three grab and one held state";
}

// A missing required component leaves out what reads it, with one line;
// the rest of the machine works.
TEST_F(BirdStateMachineTest, AMissingRequiredComponentLeavesOutItsTransitionsWithOneLine)
{
    // Captures log output for as long as it lives, which covers the build below.
    LogCapture log;
    build(0, false);
    EXPECT_TRUE(log.contains("BirdStateMachine on \"hoopoe\": no BirdCollision; the transitions that read it are "
                             "left out\n"))
        << log.text();
    // Counts occurrences by searching again from one past each match. Each missing part must be
    // named exactly once.
    auto count = [&log](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = log.text().find(part); at != std::string::npos; at = log.text().find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("no BirdCollision"), 1u);
    EXPECT_EQ(count("no BirdFlyingMovement"), 1u);
    EXPECT_EQ(count("no BirdFoldMovement"), 1u);
    // With the three required parts absent, the machine still starts in idleAir and still follows
    // the pilot's fly and fold wishes.
    EXPECT_EQ(current(), "idleAir");
    pilot->setIsActivelyFlying(true);
    tick();
    EXPECT_EQ(current(), "fly");
    pilot->setIsFolding(true);
    tick();
    EXPECT_EQ(current(), "nosedive");
}

} // namespace
