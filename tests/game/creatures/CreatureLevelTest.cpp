// The creature level ("Campaign.pathFinding", level=38) run by the engine's
// frame on the fake clock: the nest birds fly home and raise the alarm at
// the player's bird, the grey bird tails it.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "components/box2d/Box2dManager.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "bird/PlayableCharacter.h"
#include "components/rendering/SpriteRenderer.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Fixture that loads level 38 for each test, finds the player's bird and the nest with its
// Housing, and gathers the owners of every Dweller component as the nest birds; the tests then
// drive the level one frame at a time.
class CreatureLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp returns from SetUp at the first failure, so the later lookups never run
        // on a level that did not load.
        ASSERT_TRUE(run.loadLevel(38u));
        hoopoe = LevelHarness::node("hoopoe");
        nest = LevelHarness::node("nest");
        ASSERT_NE(hoopoe, nullptr);
        ASSERT_NE(nest, nullptr);
        housing = nest->getComponent<Housing>();
        ASSERT_NE(housing, nullptr);
        // Session slot 0 gets participant 0 and player id 0 before the first frame runs, so that
        // frame already sees a seated player.
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        std::vector<Component*> found;
        // Collects every Dweller in the component manager, not only the nest's; the first test
        // checks that there are exactly three.
        Singleton<ComponentManager>::instance()->getComponents(found, Dweller::_info.id);
        for (Component* dweller : found)
            birds.push_back(dweller->owner);
        // One frame runs before any test body, so each test starts after the level's first update.
        run.frame();
    }

    void frames(double seconds, const std::function<void()>& probe = {})
    {
        // The frame count rounds seconds at 60 frames a second: 0.1 s gives int(6.5) = 6 frames,
        // 0.2 s gives 12, 0.25 s gives 15 and 10 s gives 600. The probe, when one is given, runs
        // after each frame.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            if (probe)
                probe();
        }
    }

    static bool insideRock(glm::vec2 p)
    {
        // Walks every Box2D body and fixture; a point counts as rock when a non-sensor fixture of
        // a static body contains it, so sensors and moving bodies never count.
        bool inside = false;
        for (b2Body* body = Singleton<Box2dManager>::instance()->world()->GetBodyList(); body; body = body->GetNext())
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
                if (!f->IsSensor() && body->GetType() == b2_staticBody && f->TestPoint(b2Vec2(p.x, p.y)))
                    inside = true;
        return inside;
    }

    // Whether the bird's mark is drawn.
    static bool markShown(Node* bird)
    {
        // A missing mark child and a mark without a SpriteRenderer both read as not shown.
        Node* mark = bird->getChildBySymbol(Symbolize("alarmMark"), false);
        auto* sprite = mark ? mark->getComponent<SpriteRenderer>() : nullptr;
        return sprite && sprite->active();
    }

    bool crownHolds(glm::vec2 p) const
    {
        // The crown is an open box around the nest: an offset of (6.9, 4.9) is inside, while (7,
        // 0) or (0, 5) is outside because the bounds are strict.
        const glm::vec2 d = p - nest->position();
        return std::abs(d.x) < 7.0f && std::abs(d.y) < 5.0f;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* hoopoe = nullptr;
    Node* nest = nullptr;
    Housing* housing = nullptr;
    // Owners of the Dweller components, in the order the component manager returned them.
    std::vector<Node*> birds;
};

TEST_F(CreatureLevel, LeftAloneTheNestBirdsStayHomeOutsideTheRock)
{
    ASSERT_EQ(birds.size(), 3u) << "the nest's spawner made three";
    for (Node* bird : birds) {
        auto* dweller = bird->getComponent<Dweller>();
        EXPECT_EQ(dweller->housingNode(), nest) << "bound to the nest";
        // Spawned while the level loaded, each went through the level's
        // stages once: one binding to the housing, one respawn way back.
        auto* brain = bird->getComponent<CreatureBrain>();
        EXPECT_EQ(brain->routineState()->transitions.size(), 1u) << "to alarm";
        EXPECT_EQ(brain->alarmState()->transitions.size(), 2u) << "on a respawn, and back to routine";
        EXPECT_EQ(brain->accomplishedState()->transitions.size(), 1u) << "on a respawn";
    }
    EXPECT_EQ(Singleton<EventManager>::instance()->getEvent("nest", BirdEvents::ignition)->connectionCount(), 3u)
        << "each firefighter listens to its housing";
    bool everInRock = false;
    // Every one of the 600 frames is sampled, so a bird that passes through rock for a single
    // frame fails the test.
    frames(10.0, [&] {
        for (Node* bird : birds)
            everInRock = everInRock || insideRock(bird->position());
    });
    for (Node* bird : birds) {
        // After ten seconds each bird is within 10 units of the nest, in routine and showing no
        // mark.
        EXPECT_LT(glm::length(bird->position() - nest->position()), 10.0f) << bird->pathName();
        EXPECT_STREQ(bird->getComponent<CreatureBrain>()->currentStateName(), "routine");
        EXPECT_FALSE(markShown(bird));
    }
    EXPECT_FALSE(everInRock);
}

TEST_F(CreatureLevel, AnIntruderInTheCrownAlarmsTheNestUntilItLeaves)
{
    ASSERT_EQ(birds.size(), 3u);
    bool hadIntruders = false;
    bool alarmedInTime = true;
    bool reported = false;
    int calls = 0;
    // hadIntruders holds the previous frame's reading, so the brains are checked only when the
    // housing reported intruders both last frame and this one; this allows the one frame of lag.
    // alarmedInTime starts true and can only fall.
    auto watch = [&] {
        // The brains decide in the tick after the trigger's report.
        if (hadIntruders && housing->hasIntruders())
            for (Node* bird : birds)
                alarmedInTime = alarmedInTime &&
                                bird->getComponent<CreatureBrain>()->currentStateName() == Symbolize("alarm");
        hadIntruders = housing->hasIntruders();
        reported = reported || hadIntruders;
    };
    // One Counter is connected to the enterAlarm event of each of the three birds, so three birds
    // entering alarm once each give calls == 3, and a repeated entry shows up as more.
    struct Counter {
        int* count;
        void fired(void*) { ++*count; }
    } counter{&calls};
    for (Node* bird : birds)
        Singleton<EventManager>::instance()->getEvent(bird->pathName(), CreatureEvents::enterAlarm)->connectMethod<Counter, &Counter::fired>(&counter);

    run.keyDown(Key::Right);
    // Right is held for at most 300 frames (five seconds), stopping as soon as the bird is inside
    // the crown box; the watch runs after every frame.
    for (int i = 0; i < 300 && !crownHolds(hoopoe->position()); ++i) {
        run.frame();
        watch();
    }
    run.keyUp(Key::Right);
    ASSERT_TRUE(crownHolds(hoopoe->position())) << "the arrows carried the bird into the crown";
    // 12 more frames inside the crown, still watched, before the alarm is read.
    frames(0.2, watch);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(alarmedInTime);
    EXPECT_EQ(calls, 3) << "each nest bird called once";
    EXPECT_EQ(housing->firstIntruder(), hoopoe);
    for (Node* bird : birds)
        EXPECT_TRUE(markShown(bird)) << bird->pathName();

    // Left is held for 120 watched frames to carry the bird out, then released, and 12 unwatched
    // frames let the housing and the brains settle.
    run.keyDown(Key::Left);
    frames(2.0, watch);
    run.keyUp(Key::Left);
    frames(0.2);
    EXPECT_FALSE(housing->hasIntruders());
    EXPECT_EQ(housing->firstIntruder(), nullptr);
    for (Node* bird : birds) {
        EXPECT_STREQ(bird->getComponent<CreatureBrain>()->currentStateName(), "routine");
        EXPECT_FALSE(markShown(bird)) << "calm again";
        // Back in routine, each bird's flight target is the nest's position again, to within 1e-4.
        const glm::vec2 target = bird->getComponent<FlyToPosition>()->target();
        EXPECT_NEAR(target.x, nest->position().x, 1e-4f);
        EXPECT_NEAR(target.y, nest->position().y, 1e-4f);
    }
}

TEST_F(CreatureLevel, TheGreyBirdTailsThePlayersBird)
{
    Node* tail = LevelHarness::node("tailBird");
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(tail->getComponent<CatchTarget>()->active()) << "its target \"hoopoe\" was found";
    // nearest starts at 1e9 so that the first sample replaces it.
    float nearest = 1e9f;
    float farthest = 0.0f;
    auto measure = [&] {
        const float d = glm::length(tail->position() - hoopoe->position());
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    };
    // A small loop in the open sky left of the pillars, a flap now and
    // then, for ten seconds; the first seconds let the grey bird settle at
    // its distance (it starts inside it, drifting down onto the bird).
    frames(3.0);
    // 20 legs cycle right, up, left, down five times. Each leg holds its key for 15 frames and
    // then releases it for 15 more. On every up leg (leg % 4 == 1) Space is also held for 6 frames
    // in between. That makes 630 measured frames.
    const Key::Code legs[] = {Key::Right, Key::Up, Key::Left, Key::Down};
    for (int leg = 0; leg < 20; ++leg) {
        run.keyDown(legs[leg % 4]);
        frames(0.25, measure);
        if (leg % 4 == 1) {
            run.keyDown(Key::Space);
            frames(0.1, measure);
            run.keyUp(Key::Space);
        }
        run.keyUp(legs[leg % 4]);
        frames(0.25, measure);
    }
    // The distance must stay between 5 and 14 units on every measured frame.
    EXPECT_GE(nearest, 5.0f);
    EXPECT_LE(farthest, 14.0f);
}

TEST_F(CreatureLevel, TheHoopoesRespawnIsAnnouncedToTheCreatures)
{
    struct Counter {
        int count = 0;
        void fired(void*) { ++count; }
    } global, scoped;
    EventManager* events = Singleton<EventManager>::instance();
    // One counter listens to the unscoped respawnStarted event and the other to the one scoped to
    // "hoopoe", so a single kill must reach each of them once.
    events->getEvent(LifeEvents::respawnStarted)->connectMethod<Counter, &Counter::fired>(&global);
    events->getEvent("hoopoe", LifeEvents::respawnStarted)->connectMethod<Counter, &Counter::fired>(&scoped);
    auto* character = hoopoe->getComponent<PlayableCharacter>();
    ASSERT_NE(character, nullptr);
    character->kill(3);
    // Six frames are enough for the respawn to start and be announced.
    frames(0.1);
    EXPECT_EQ(scoped.count, 1);
    EXPECT_EQ(global.count, 1) << "the brains listen to the global event";
    // The counters are locals, so both connections are removed before they go out of scope.
    events->getEvent(LifeEvents::respawnStarted)->disconnect(&global);
    events->getEvent("hoopoe", LifeEvents::respawnStarted)->disconnect(&scoped);
}

} // namespace
