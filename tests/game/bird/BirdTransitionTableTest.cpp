// The bird's transition table, every row reached: from each state, the
// inputs its row reads (the pilot's wishes, ground, clouds, water, a hold,
// a grab's target) or the event it waits for lead to its target in one
// decision of the machine. The bird is whole (every optional part), in a
// small physics world so that its grabber can hold real bodies; which
// transition fired is read from the machine's own states, and every
// transition the machine built must have fired in some case.
#include "game/bird/FlightFixture.h"

#include "bird/BirdCollision.h"
#include "bird/BirdDashMovement.h"
#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "creatures/fish/DiveOnGrabbed.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "life/Stunnable.h"

#include "components/geometry/Path.h"
#include "support/NextTransition.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

using namespace VRN;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// What a case sets before the decision.
enum Input : unsigned {
    Flying = 1u << 0,      // the pilot flies actively
    Folding = 1u << 1,     // the wings folded
    Grabbing = 1u << 2,    // the grab button held
    Dashing = 1u << 3,     // the dash button
    Ground = 1u << 4,      // ground below
    HardHeaded = 1u << 5,  // steering straight into that ground
    IdleAirFlap = 1u << 6, // a flap taken from idle air
    AboveClouds = 1u << 7,
    InWater = 1u << 8,     // the lake reported the bird inside
    Held = 1u << 9,        // something holds the bird
    Target = 1u << 10,     // its grabber holds a twig
    BigFish = 1u << 11,    // its grabber holds a fish that dives when grabbed
    WingPlaying = 1u << 12 // the front wing's animation still runs
};

struct Row {
    const char* from;
    unsigned inputs;
    const char* event; // sent after the inputs, or null
    const char* to;
};

class BirdTransitionTable : public FlightFixture {
protected:
    // The bird as its template builds it, with every optional part, idling
    // in the air; a twig and a fish to grab beside it.
    void build()
    {
        bird = make("hoopoe");
        bird->setPosition(glm::vec2(3.0f, 3.0f));
        pilot = add<VarnelGames::Pilot>(bird, "<Pilot/>");
        body = add<Box2dBody>(bird, R"(<Box2dBody bodyType="dynamic" allowSleep="false"/>)");
        add<Path>(bird, "<Path points=\"0.5 0, 0 0.5, -0.5 0, 0 -0.5\"/>");
        add<Box2dFixture>(bird, R"(<Box2dFixture shapeType="circle" density="1" collisionCategory="player"/>)");
        animator = add<NodeAnimator>(bird, "<NodeAnimator/>");
        collision = add<VarnelGames::BirdCollision>(bird, "<BirdCollision/>");
        flying = add<VarnelGames::BirdFlyingMovement>(bird, "<BirdFlyingMovement/>");
        fold = add<VarnelGames::BirdFoldMovement>(bird, "<BirdFoldMovement/>");
        grabber = add<VarnelGames::Grabber>(bird, "<Grabber/>");
        add<VarnelGames::BirdDashMovement>(bird, "<BirdDashMovement/>");
        add<VarnelGames::Stunnable>(bird, "<Stunnable/>");
        buoyancy = add<VarnelGames::Buoyancy>(bird, "<Buoyancy/>");
        grabable = add<VarnelGames::Grabable>(bird, "<Grabable/>");
        add<VarnelGames::PlayableCharacter>(bird, "<PlayableCharacter/>");
        wing = add<NodeAnimator>(make("wingFront", bird), "<NodeAnimator/>");
        machine = add<VarnelGames::BirdStateMachine>(bird, "<BirdStateMachine/>");
        for (Node* node : {bird})
            for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
                node->callInit(nullptr, stage);
        twig = object("twig", {6.0f, 3.0f}, false);
        fish = object("carp", {0.0f, 3.0f}, true);
        holder = make("eagle");
        lake = add<VarnelGames::Water>(make("lake"), "<Water/>");
    }

    VarnelGames::Grabable* object(const char* name, glm::vec2 at, bool dives)
    {
        Node* node = make(name);
        node->setPosition(at);
        add<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic"/>)");
        add<Path>(node, "<Path points=\"0.5 0, 0 0.5, -0.5 0, 0 -0.5\"/>");
        add<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" density="1"/>)");
        auto* grabbed = add<VarnelGames::Grabable>(node, "<Grabable/>");
        if (dives)
            add<VarnelGames::DiveOnGrabbed>(node, "<DiveOnGrabbed/>");
        for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
            node->callInit(nullptr, stage);
        return grabbed;
    }

    void apply(unsigned inputs)
    {
        pilot->setIsActivelyFlying(inputs & Flying);
        pilot->setIsFolding(inputs & Folding);
        // Held, not pressed: the intent without its press event.
        EXPECT_TRUE(pilot->owner->setProperty("Pilot", "isGrabbing", (inputs & Grabbing) != 0));
        pilot->setIsDashing(inputs & Dashing);
        collision->setGroundCollision(inputs & Ground);
        collision->setGroundCollisionNormal(glm::vec2(0.0f, 1.0f));
        pilot->setDirection(inputs & HardHeaded ? glm::vec2(0.0f, -1.0f) : glm::vec2(1.0f, 0.0f));
        flying->setIdleAirFlap(inputs & IdleAirFlap);
        fold->setAboveClouds(inputs & AboveClouds);
        if (inputs & InWater)
            send(LifeEvents::waterEntered, lake);
        if (inputs & Held)
            grabable->onGrab(holder);
        if (inputs & Target)
            grabber->grabTarget(twig, twig->owner->worldPosition(), true);
        if (inputs & BigFish)
            grabber->grabTarget(fish, fish->owner->worldPosition(), true);
        if (inputs & WingPlaying)
            wing->setRemoteControlled(true, false);
        else
            wing->stopAnimation();
    }

    std::string current() const
    {
        const char* name = machine->stateMachine()->currentStateName();
        return name ? name : "(none)";
    }

    VarnelGames::BirdCollision* collision = nullptr;
    VarnelGames::Grabber* grabber = nullptr;
    VarnelGames::Buoyancy* buoyancy = nullptr;
    VarnelGames::Grabable* grabable = nullptr;
    VarnelGames::Grabable* twig = nullptr;
    VarnelGames::Grabable* fish = nullptr;
    VarnelGames::Water* lake = nullptr;
    NodeAnimator* wing = nullptr;
    Node* holder = nullptr;
};

// Each row of the table, in its order: the state the bird is in, what it
// meets, where it goes.
const Row kRows[] = {
    {"idleAir", 0, BirdEvents::die, "dead"},

    // activeFlight, from fly
    {"fly", 0, nullptr, "idleAir"},
    {"fly", Flying | Dashing, nullptr, "buildupDash"},
    {"fly", Flying | Folding, nullptr, "nosedive"},
    {"fly", Flying | Ground | HardHeaded, nullptr, "idleGround"},
    {"fly", Flying, BirdEvents::buildupFlap, "buildupFlap"},
    {"fly", Flying | Grabbing, nullptr, "grab"},
    {"fly", Flying, BirdEvents::killedByShard, "burn"},
    {"fly", Flying | InWater, nullptr, "underWater"},
    {"fly", Flying, BirdEvents::stun, "stunned"},
    {"fly", Flying | Held, nullptr, "grabbed"},
    {"fly", Flying | AboveClouds, nullptr, "skydive"},

    {"buildupFlap", Flying | IdleAirFlap, nullptr, "fly"},
    {"buildupFlap", Flying, BirdEvents::buildupFlapFinished, "doTheFlap"},
    {"doTheFlap", Flying | IdleAirFlap, nullptr, "fly"},
    {"doTheFlap", Flying, BirdEvents::doTheFlapFinished, "finishFlap"},
    {"doTheFlap", Flying | AboveClouds, nullptr, "skydive"},
    {"finishFlap", Flying, BirdEvents::finishFlapFinished, "fly"},
    {"finishFlap", Flying | IdleAirFlap, nullptr, "fly"},
    {"finishFlap", Flying | AboveClouds, nullptr, "skydive"},

    {"nosedive", Folding | Ground, nullptr, "springLocked"},
    {"nosedive", 0, nullptr, "idleAir"},
    {"nosedive", Flying, nullptr, "fly"},
    {"nosedive", Folding | Grabbing, nullptr, "grab"},
    {"nosedive", Folding, BirdEvents::killedByShard, "burn"},
    {"nosedive", Folding | AboveClouds, nullptr, "skydive"},
    {"nosedive", Folding | InWater, nullptr, "underWater"},
    {"nosedive", Folding, BirdEvents::stun, "stunned"},
    {"nosedive", Folding | Held, nullptr, "grabbed"},

    {"skydive", 0, nullptr, "fly"},
    {"skydive", AboveClouds | Grabbing, nullptr, "skygrab"},
    {"skydive", AboveClouds, BirdEvents::killedByShard, "burn"},

    {"dash", 0, BirdEvents::dashFinished, "fly"},
    {"buildupDash", 0, BirdEvents::buildupDashFinished, "dash"},

    {"stunned", 0, BirdEvents::recover, "fly"},
    {"stunned", Held, BirdEvents::recover, "grabbed"},

    {"idleAir", Dashing, nullptr, "buildupDash"},
    {"idleAir", Folding, nullptr, "nosedive"},
    {"idleAir", Ground, nullptr, "idleGround"},
    {"idleAir", Flying, nullptr, "fly"},
    {"idleAir", 0, BirdEvents::buildupFlap, "buildupFlap"},
    {"idleAir", Grabbing, nullptr, "grab"},
    {"idleAir", 0, BirdEvents::killedByShard, "burn"},
    {"idleAir", AboveClouds, nullptr, "skydive"},
    {"idleAir", InWater, nullptr, "underWater"},
    {"idleAir", 0, BirdEvents::stun, "stunned"},
    {"idleAir", Held, nullptr, "grabbed"},

    {"idleGround", Ground | Folding, nullptr, "springLocked"},
    {"idleGround", 0, nullptr, "idleAir"},
    {"idleGround", Ground | Flying, nullptr, "fly"},
    {"idleGround", Ground | Grabbing, nullptr, "grab"},
    {"idleGround", Ground, BirdEvents::killedByShard, "burn"},
    {"idleGround", Ground, BirdEvents::stun, "stunned"},
    {"idleGround", Ground | Held, nullptr, "grabbed"},

    {"springLocked", Folding, nullptr, "nosedive"},
    {"springLocked", Ground, nullptr, "idleGround"},
    {"springLocked", Ground | Flying, nullptr, "fly"},
    {"springLocked", Ground | Folding | Grabbing, nullptr, "grab"},
    {"springLocked", Ground | Folding, BirdEvents::killedByShard, "burn"},

    {"burn", 0, BirdEvents::revive, "fly"},

    {"underWater", 0, nullptr, "fly"},
    {"underWater", InWater | Grabbing, nullptr, "watergrab"},
    {"underWater", InWater, BirdEvents::killedByShard, "burn"},
    {"underWater", InWater, BirdEvents::flapPressed, "buildupWaterflap"},
    {"underWater", InWater, BirdEvents::stun, "waterDamage"},
    {"waterflap", InWater | WingPlaying | Grabbing, nullptr, "watergrab"},
    {"waterflap", InWater, nullptr, "underWater"},
    {"buildupWaterflap", InWater | WingPlaying | Grabbing, nullptr, "watergrab"},
    {"buildupWaterflap", InWater, nullptr, "waterflap"},
    // Hurt under water, it recovers where it is.
    {"waterDamage", InWater, BirdEvents::recover, "underWater"},

    {"grab", 0, nullptr, "idleAir"},
    {"grab", Grabbing | Target, nullptr, "idleAir"},
    {"grab", Flying, nullptr, "fly"},
    {"grab", Grabbing | Target | Flying, nullptr, "fly"},
    {"grab", Grabbing | AboveClouds, nullptr, "skydive"},
    {"grab", Grabbing | InWater, nullptr, "underWater"},
    {"grab", Grabbing, BirdEvents::stun, "stunned"},
    {"grab", Grabbing | Held, nullptr, "grabbed"},
    {"skygrab", AboveClouds, nullptr, "skydive"},
    {"skygrab", AboveClouds | Grabbing | Target, nullptr, "skydive"},
    {"skygrab", Grabbing, nullptr, "skydive"},
    {"watergrab", InWater | Grabbing | BigFish, nullptr, "bigFishGrabbing"},
    {"watergrab", InWater, nullptr, "underWater"},
    {"watergrab", InWater | Grabbing | Target, nullptr, "underWater"},
    {"bigFishGrabbing", InWater | BigFish, nullptr, "underWater"},
    {"bigFishGrabbing", InWater | Grabbing, nullptr, "underWater"},

    {"grabbed", 0, nullptr, "fly"},
    {"grabbed", Held, BirdEvents::stun, "stunned"},
    {"grabbed", Held | Grabbing, nullptr, "grabbedGrab"},
    // Held, it lets go of what it grabbed itself: held still.
    {"grabbedGrab", Held, nullptr, "grabbed"},
    {"grabbedGrab", Held | Grabbing | Target, nullptr, "grabbed"},

    {"dead", 0, BirdEvents::recover, "fly"},
};

TEST_F(BirdTransitionTable, EveryRowLeadsFromItsStateToItsTarget)
{
    std::set<TestSupport::TransitionKey> taken;
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.from) + (row.event ? std::string(" on ") + row.event : std::string()) + " to "
                     + row.to);
        build();
        machine->stateMachine()->changeState(stateNamed(row.from));
        ASSERT_EQ(current(), row.from);
        apply(row.inputs);
        if (row.event)
            send(row.event);
        const auto next = TestSupport::nextTransition(*machine->stateMachine());
        // The machine's stage alone, on purpose: the row's one transition on
        // the inputs it set, before the movements or a step change them.
        machine->update(UPDATE_4);
        EXPECT_EQ(current(), row.to) << "by the transition " << next.second << " of " << next.first;
        if (current() == row.to)
            taken.insert(next);
        restart();
    }

    // Every transition the whole bird's machine holds was taken.
    build();
    EXPECT_EQ(TestSupport::transitionsNotTaken(*machine->stateMachine(), taken), std::set<std::string>{});
    EXPECT_EQ(TestSupport::transitionCount(*machine->stateMachine()), std::size(kRows));
}

} // namespace
