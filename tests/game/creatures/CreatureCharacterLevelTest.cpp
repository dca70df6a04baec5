// The flying creatures' characters in their levels, run by the engine's
// frame on the fake clock: the daws and swallows of "sp_forst_daw"
// (level=18), the magpies' keep-away in "hoeschn" (level=7) and the hawk of
// "sp_karst_ascend" (level=13).
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "creatures/bird/RandomFlight.h"
#include "creatures/HoeschnController.h"
#include "components/box2d/Box2dBody.h"
#include "core/EventManager.h"
#include "core/Symbols.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/Flee.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/RiderAttacker.h"
#include "creatures/bird/TargetGrabber.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class CharacterLevel : public ::testing::Test {
protected:
    void load(uint32_t index)
    {
        std::srand(75);
        ASSERT_TRUE(run.loadLevel(index));
        hoopoe = LevelHarness::node("hoopoe");
        ASSERT_NE(hoopoe, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }

    static std::vector<Node*> dwellersOf(const char* housing)
    {
        std::vector<Component*> found;
        Singleton<ComponentManager>::instance()->getComponents(found, Dweller::_info.id);
        std::vector<Node*> nodes;
        for (Component* dweller : found)
            if (static_cast<Dweller*>(dweller)->housingNode() == LevelHarness::node(housing))
                nodes.push_back(dweller->owner);
        return nodes;
    }

    void frames(double seconds, const std::function<void()>& probe = {})
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            if (probe)
                probe();
        }
    }

    // Holds the hoopoe where it is put: the player's bird parked in the air.
    void park(glm::vec2 at)
    {
        b2Body* body = hoopoe->getComponent<Box2dBody>()->body();
        body->SetTransform(b2Vec2(at.x, at.y), 0.0f);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }

    // The hoopoe parked in the oak's crown until a daw has taken the shard
    // (at most 10 s); the daw holding it, or none.
    Node* dawWithTheShard(Node* oak, Node* shard)
    {
        const glm::vec2 crown = oak->position();
        Node* holder = nullptr;
        for (int i = 0; i < 600 && !holder; ++i) {
            park(crown + glm::vec2(0.0f, 6.0f));
            run.frame();
            holder = shard->getComponent<Grabable>()->holder();
        }
        return holder;
    }

    static const char* stateOf(Node* creature)
    {
        const char* name = creature->getComponent<CreatureBrain>()->currentStateName();
        return name ? name : "";
    }

    // The targets of a state's transitions, by state name, in order.
    static std::vector<std::string> transitionsOf(VRN::State* state)
    {
        std::vector<std::string> names;
        for (Transition* t : state->transitions)
            names.push_back(t->target && t->target->name ? t->target->name : "?");
        return names;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* hoopoe = nullptr;
};

// --- The daws and the swallows ---

TEST_F(CharacterLevel, SwallowsWeaveOverTheMeadowAndTurnBackAtItsEdge)
{
    load(18u);
    Node* meadow = LevelHarness::node("meadow");
    ASSERT_NE(meadow, nullptr);
    std::vector<Node*> swallows;
    for (const char* name : {"swallow1", "swallow2", "swallow3", "swallow4", "swallow5"}) {
        swallows.push_back(LevelHarness::node(name));
        ASSERT_NE(swallows.back(), nullptr) << name;
    }
    // Each one leaves the meadow now and then (its targets lie on the +x
    // side), is sent back to its middle, and comes back within reach.
    const glm::vec2 centre = meadow->position();
    int returns = 0;
    bool wasReturning[5] = {};
    float farthest = 0.0f;
    frames(20.0, [&] {
        for (size_t i = 0; i < swallows.size(); ++i) {
            auto* wander = swallows[i]->getComponent<RandomFlight>();
            const bool returning = swallows[i]->getComponent<FlyToPosition>()->target() == meadow->worldPosition();
            if (returning && !wasReturning[i]) {
                ++returns;
                EXPECT_TRUE(wander->active()) << "until it arrives";
            }
            wasReturning[i] = returning;
            farthest = std::max(farthest, glm::length(swallows[i]->position() - centre));
        }
    });
    EXPECT_GE(returns, 5) << "every swallow turned back at least once, on average";
    // How far one overshoots the meadow (44 across) before it turns depends
    // on the draws; none flies off for good.
    EXPECT_LT(farthest, 90.0f) << "none gets away";
}

TEST_F(CharacterLevel, TheDawsSnatchTheShardFleeTheHoopoeAndTease)
{
    load(18u);
    Node* oak = LevelHarness::node("oak");
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(oak, nullptr);
    ASSERT_NE(shard, nullptr);
    std::vector<Node*> daws = dwellersOf("oak");
    ASSERT_EQ(daws.size(), 4u);

    // The transitions in the template's component order.
    CreatureBrain* brain = daws[0]->getComponent<CreatureBrain>();
    EXPECT_EQ(transitionsOf(brain->getState("flee")), (std::vector<std::string>{"routine", "tease", "alarm"}));
    EXPECT_EQ(transitionsOf(brain->getState("tease")),
              (std::vector<std::string>{"routine", "flee", "alarm", "routine"}));
    EXPECT_EQ(transitionsOf(brain->routineState()), (std::vector<std::string>{"alarm", "flee"}));
    EXPECT_EQ(transitionsOf(brain->accomplishedState()), (std::vector<std::string>{"routine", "alarm", "flee"}));

    // Into the crown: the daws rise, one takes the shard.
    Node* holder = dawWithTheShard(oak, shard);
    ASSERT_NE(holder, nullptr) << "a daw snatched the shard";
    ASSERT_EQ(holder->getComponent<TargetGrabber>() != nullptr, true);

    // Parked 20 units from the holder, inside the crown: it flees, away.
    const glm::vec2 parked = holder->position() + glm::vec2(-20.0f, 0.0f);
    park(parked);
    bool fled = false;
    float start = 0.0f;
    float last = 0.0f;
    bool growing = true;
    for (int i = 0; i < 120; ++i) {
        park(parked);
        run.frame();
        const float d = glm::length(holder->position() - parked);
        if (!fled && stateOf(holder) == Symbolize("flee")) {
            fled = true;
            start = d;
            last = d;
        }
        if (fled && i % 30 == 29) {
            growing = growing && d > last - 0.5f;
            last = d;
        }
    }
    EXPECT_TRUE(fled) << "its brain: " << stateOf(holder);
    EXPECT_STREQ(stateOf(holder), "flee");
    EXPECT_TRUE(growing);
    EXPECT_GT(last, start + 5.0f) << "it got away";
}

// --- The keep-away flock ---

TEST_F(CharacterLevel, TheMagpiesPassTheShardAwayFromThePlayerAtMostOnceASecond)
{
    load(7u);
    Node* gully = LevelHarness::node("gully");
    ASSERT_NE(gully, nullptr);
    auto* controller = gully->getComponent<HoeschnController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->flockSize(), 5u);

    // Left alone, a magpie takes the shard and the flock circles the gully.
    for (int i = 0; i < 900 && !controller->holder(); ++i)
        run.frame();
    ASSERT_NE(controller->holder(), nullptr) << "a magpie holds the shard";
    frames(3.0);
    for (uint32_t i = 0; i < controller->flockSize(); ++i) {
        Node* bird = controller->flockBird(i);
        if (bird == controller->holder())
            continue;
        const float r = glm::length(bird->getComponent<FlyToPosition>()->target() - gully->position());
        EXPECT_NEAR(r, 15.0f, 1e-3f) << "a place on the circle";
    }

    // The hoopoe stays within 4 units of whoever holds it.
    std::vector<float> passes;
    Node* first = controller->holder();
    Node* before = first;
    float changedAt = -1.0f;
    const float begin = GameClock::get()->currentTime();
    for (int i = 0; i < 360; ++i) {
        Node* h = controller->holder();
        if (h && h != controller->player())
            park(h->position() + glm::vec2(3.0f, 0.0f));
        run.frame();
        const float now = GameClock::get()->currentTime();
        if (controller->lastPassTime() > begin && (passes.empty() || passes.back() != controller->lastPassTime()))
            passes.push_back(controller->lastPassTime());
        Node* after = controller->holder();
        if (after && after != before && changedAt < 0.0f && after != first)
            changedAt = now - begin;
        if (after)
            before = after;
    }
    ASSERT_FALSE(passes.empty()) << "the holder passed";
    EXPECT_LE(passes.front() - begin, 1.0f) << "within a second";
    EXPECT_GE(changedAt, 0.0f) << "another magpie caught it";
    EXPECT_LE(changedAt, 1.0f + 1.0f / 60.0f);
    for (size_t i = 1; i < passes.size(); ++i)
        EXPECT_GE(passes[i] - passes[i - 1], 1.0f) << "pass " << i;
}

// --- The hawk ---

TEST_F(CharacterLevel, TheHawkDashesAtTheClimbingBirdEveryOneToOneAndAHalfSeconds)
{
    load(13u);
    std::vector<Node*> hawks = dwellersOf("perch");
    ASSERT_EQ(hawks.size(), 1u);
    Node* hawk = hawks[0];
    auto* attacker = hawk->getComponent<RiderAttacker>();
    ASSERT_NE(attacker, nullptr);
    EXPECT_FALSE(attacker->active()) << "nothing before the alarm";
    EXPECT_TRUE(Singleton<TaskManager>::instance()->isValid(attacker->canDashTask())) << "its task from the load";

    // Climb into the perch's trigger and hover there.
    Node* perch = LevelHarness::node("perch");
    const glm::vec2 hover = perch->position() + glm::vec2(-10.0f, 10.0f);
    park(hover);
    run.frame();
    Pilot* pilot = hawk->getComponent<Pilot>();
    std::vector<float> dashes;
    bool twoTicks = false;
    bool previous = false;
    bool slowed = false;
    // One tick per frame, so that the flag is seen at every tick.
    for (int tick = 0; tick < 300 * 8; ++tick) {
        park(hover);
        const unsigned before = run.engine().tickCount();
        run.frame(1.0 / 300.0 + 1e-7);
        if (run.engine().tickCount() == before)
            continue;
        slowed = slowed || GameClock::get()->timeScale() < 1.0f;
        const bool dashing = pilot->isDashing();
        if (dashing && previous)
            twoTicks = true;
        if (dashing) {
            EXPECT_STREQ(stateOf(hawk), "alarm");
            dashes.push_back(GameClock::get()->currentTime());
        }
        previous = dashing;
    }
    EXPECT_FALSE(slowed) << "the hawk's dash keeps the game's pace";
    EXPECT_FALSE(twoTicks) << "\"isDashing\" for one tick per dash";
    ASSERT_GE(dashes.size(), 4u);
    for (size_t i = 1; i < dashes.size(); ++i) {
        EXPECT_GE(dashes[i] - dashes[i - 1], 1.0f - 1e-3f) << i;
        EXPECT_LE(dashes[i] - dashes[i - 1], 1.5f + 2.0f / 300.0f) << i;
    }
}

TEST_F(CharacterLevel, ADashEndingAfterTheHawkStoodDownDoesNotRestartTheChase)
{
    load(13u);
    std::vector<Node*> hawks = dwellersOf("perch");
    ASSERT_EQ(hawks.size(), 1u);
    Node* hawk = hawks[0];
    struct Counter {
        int count = 0;
        void fired(void*) { ++count; }
    } exits;
    EventManager* events = Singleton<EventManager>::instance();
    events->getEvent(hawk->pathName(), BirdEvents::exitDash)->connectMethod<Counter, &Counter::fired>(&exits);

    // Hover in the climb until the hawk starts a dash, then leave the climb
    // at once: the hawk stands down while its dash is still under way.
    const glm::vec2 hover = LevelHarness::node("perch")->position() + glm::vec2(-10.0f, 10.0f);
    Pilot* pilot = hawk->getComponent<Pilot>();
    bool started = false;
    for (int tick = 0; tick < 300 * 8 && !started; ++tick) {
        park(hover);
        run.frame(1.0 / 300.0 + 1e-7);
        started = pilot->isDashing();
    }
    ASSERT_TRUE(started);
    const int before = exits.count;
    auto* chase = hawk->getComponent<CatchTarget>();
    for (int frame = 0; frame < 180 && exits.count == before; ++frame) {
        park(glm::vec2(110.0f, 60.0f));
        run.frame();
    }
    ASSERT_GT(exits.count, before) << "the dash ended";
    EXPECT_STREQ(stateOf(hawk), "routine");
    EXPECT_EQ(chase->target(), nullptr) << "no chase in routine";
    EXPECT_FALSE(hawk->getComponent<RiderAttacker>()->active());
    frames(0.5);
    EXPECT_EQ(chase->target(), nullptr);
    events->getEvent(hawk->pathName(), BirdEvents::exitDash)->disconnect(&exits);
}

} // namespace

namespace {

// A state the flee behaviour plugs into the brain under its own name goes
// back to routine when the player's bird starts to respawn, as every
// plugged-in state does: the fleeing daw, its foe still beside it (dead and
// waiting), turns back at once.
TEST_F(CharacterLevel, AFleeingDawTurnsBackToRoutineWhenThePlayersRespawnStarts)
{
    load(18u);
    Node* oak = LevelHarness::node("oak");
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(oak, nullptr);
    ASSERT_NE(shard, nullptr);
    Node* holder = dawWithTheShard(oak, shard);
    ASSERT_NE(holder, nullptr) << "a daw snatched the shard";
    const glm::vec2 parked = holder->position() + glm::vec2(-20.0f, 0.0f);
    for (int i = 0; i < 120 && std::string(stateOf(holder)) != "flee"; ++i) {
        park(parked);
        run.frame();
    }
    ASSERT_STREQ(stateOf(holder), "flee");

    auto* character = hoopoe->getComponent<PlayableCharacter>();
    ASSERT_NE(character, nullptr);
    character->kill(Death::Suicide);
    std::vector<std::string> states;
    for (int i = 0; i < 30; ++i) {
        park(parked);
        run.ticks(1);
        if (states.empty() || states.back() != stateOf(holder))
            states.push_back(stateOf(holder));
    }
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "routine") << "the tick after the respawn's start";
}

} // namespace
