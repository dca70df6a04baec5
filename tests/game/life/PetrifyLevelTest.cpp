// The petrify arena "mp_4stone" (level=21) run by the engine's frame on the
// fake clock: its five birds carry what the petrify component needs, the
// Icebird (character 4) freezes a bird it flies into, a friend thaws it once
// its hold has passed, gool burns the Icebird, and the flail goes round its
// hooks once the round has started.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/rendering/SpriteRenderer.h"
#include "grab/AttachOnCollision.h"
#include "grab/Flail.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "life/Ruridur.h"
#include "components/spatial/AnimationFixture.h"
#include "core/EventManager.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class PetrifyLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Icebird and the two birds these rounds use, seated as the
        // player menu seats them; the level's own default has two birds.
        SessionManager* session = Singleton<SessionManager>::instance();
        session->init();
        const uint32_t seated[] = {4, 0, 1};
        for (uint32_t p = 0; p < SessionManager::characterCount; ++p)
            session->participants[p] = p < 3 ? seated[p] : SessionManager::none;
        session->numPlayers = 3;
        ASSERT_TRUE(run.loadLevel(21u));
        icebird = LevelHarness::node("player5");
        a = LevelHarness::node("player1");
        b = LevelHarness::node("player2");
        ASSERT_NE(icebird, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The respawn after a death is not part of these rounds: a frozen bird
        // stays where it froze.
        for (Node* bird : {icebird, a, b})
            if (Component* respawn = bird->getComponent("Respawn", nullptr, true))
                respawn->setActive(false);
        for (const char* event : {BirdEvents::ruridurKill, BirdEvents::ruridurDeath, LifeEvents::ruridur, BirdEvents::revive})
            events.listen((std::string("player1.") + event).c_str(), &journal);
        events.listen("player5.killedByShard", &journal);
        for (const char* event : {"player5.onGoolEnter", "player5.onGoolLeave", "startArea.goolTrigger.onEnter", "player2.ruridurTrigger.onEnter"})
            events.listen(event, &journal);
        run.frame();
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }
    // Game time: the round slows the game for a moment at every freeze and
    // burn, and the hold, the crystal and the burn run on game time.
    void seconds(double s) { run.play(s); }
    static Ruridur* of(Node* bird) { return bird->getComponent<Ruridur>(); }
    static Box2dBody* body(Node* node) { return node->getComponent<Box2dBody>(); }
    // The bird arrives beside the other from its right, their bodies all but
    // touching (the bird's own flight sets its speed).
    void flyInto(Node* bird, Node* target)
    {
        body(bird)->setPosition(body(target)->position() + glm::vec2(4.2f, 0.0f));
        body(bird)->setAwake(true); // a flying bird is awake
        body(bird)->setVelocity({-20.0f, 0.0f});
        run.frame();
        run.frame();
    }
    void away(Node* bird, glm::vec2 to)
    {
        body(bird)->setPosition(to);
        body(bird)->setVelocity({0.0f, 0.0f});
        body(bird)->setAwake(true);
        run.frame();
    }
    bool canGrab(Node* bird) const
    {
        bool value = false;
        bird->getPropertyValue("Grabber", "canGrab", &value);
        return value;
    }
    std::size_t heard(const std::string& name) const
    {
        std::size_t n = 0;
        for (const std::string& entry : journal)
            n += entry == name;
        return n;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* icebird = nullptr;
    Node* a = nullptr;
    Node* b = nullptr;
    std::vector<std::string> journal;
    EventLog events;
};

TEST_F(PetrifyLevel, EveryBirdCarriesItsPartsAndTheIcebirdIsThePetrifier)
{
    for (const char* name : {"player1", "player2", "player3", "player4", "player5"}) {
        SCOPED_TRACE(name);
        Node* bird = LevelHarness::node(name);
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(of(bird), nullptr);
        EXPECT_TRUE(of(bird)->usable()) << "every part found at load";
        EXPECT_EQ(of(bird)->settings().isPetrifier, bird == icebird);
    }
    auto* flail = LevelHarness::node("flail");
    ASSERT_NE(flail, nullptr);
    EXPECT_TRUE(flail->getComponent<FlailController>()->usable());
    EXPECT_TRUE(flail->getComponent<AttachOnCollision>()->usable());
    EXPECT_FALSE(flail->active()) << "away until the round starts";
    float fast = 0.0f;
    float plain = 0.0f;
    icebird->getPropertyValue("BirdFlyingMovement", "impulse", &fast);
    a->getPropertyValue("BirdFlyingMovement", "impulse", &plain);
    EXPECT_NEAR(fast, plain * 1.2f, 1e-3f) << "the Icebird flies faster";
}

TEST_F(PetrifyLevel, FreezeThenFreeAndNotTooSoon)
{
    // A out in the open, away from the start area and the other birds.
    away(b, {-100.0f, 60.0f});
    away(a, {60.0f, 35.0f});
    flyInto(icebird, a);
    EXPECT_EQ(heard("player1.ruridurKill"), 1u);
    EXPECT_EQ(heard("player1.onRuridurDeath"), 1u);
    EXPECT_EQ(heard("player1.onRuridur"), 1u);
    EXPECT_TRUE(of(a)->petrified());
    EXPECT_EQ(body(a)->body()->GetType(), b2_staticBody);
    // The grab time-out, where the birds' template gives them a grabber.
    const bool grabs = icebird->getComponent<Grabber>() != nullptr;
    if (grabs) {
        EXPECT_FALSE(canGrab(icebird));
    }
    Node* crystal = LevelHarness::node("player1.dynamicEffects.iceEffect.freezeCrystal");
    ASSERT_NE(crystal, nullptr);
    EXPECT_LT(crystal->scale().x, 0.5f);
    const glm::vec2 frozenAt = body(a)->position();
    away(icebird, {100.0f, 60.0f});
    seconds(0.5);
    EXPECT_NEAR(crystal->scale().x, 1.0f, 1e-3f) << "full size after half a second";
    EXPECT_TRUE(crystal->getComponent<SpriteRenderer>()->active());

    // Too soon: within the second after the freeze.
    flyInto(b, a);
    EXPECT_TRUE(of(a)->petrified()) << "not thawed within its hold";
    EXPECT_LT(glm::length(body(b)->velocity()), 1.0f) << "the friend stops dead";
    away(b, {-100.0f, 60.0f});
    seconds(0.7);
    EXPECT_NEAR(body(a)->position().x, frozenAt.x, 1e-3f) << "it hangs where it froze";
    EXPECT_NEAR(body(a)->position().y, frozenAt.y, 1e-3f);

    flyInto(b, a);
    EXPECT_EQ(heard("player1.onRevive"), 1u);
    EXPECT_FALSE(of(a)->petrified());
    EXPECT_EQ(body(a)->body()->GetType(), b2_dynamicBody);
    EXPECT_FALSE(crystal->getComponent<SpriteRenderer>()->active()) << "its ice hidden";

    seconds(1.5);
    if (grabs) {
        EXPECT_FALSE(canGrab(icebird)) << "3 s after the catch at the earliest";
    }
    seconds(0.5);
    if (grabs) {
        EXPECT_TRUE(canGrab(icebird));
    }
}

// A bird spared once its round is won (as the Tag family spares every bird
// of the round) lives through the Icebird's touch: the catch is sent, the
// bird neither dies nor freezes. The same touch still freezes a bird that
// was not spared.
TEST_F(PetrifyLevel, ASparedBirdIsNotFrozenByTheIcebirdsTouch)
{
    away(b, {-100.0f, 60.0f});
    away(a, {60.0f, 35.0f});
    auto* spared = a->getComponent<PlayableCharacter>();
    ASSERT_NE(spared, nullptr);
    spared->spare();
    flyInto(icebird, a);
    EXPECT_EQ(heard("player1.ruridurKill"), 1u) << "the Icebird caught it";
    EXPECT_EQ(heard("player1.onRuridurDeath"), 0u);
    EXPECT_EQ(heard("player1.onRuridur"), 0u);
    EXPECT_FALSE(spared->isDead());
    EXPECT_FALSE(of(a)->petrified());
    EXPECT_EQ(body(a)->body()->GetType(), b2_dynamicBody);

    away(icebird, {100.0f, 60.0f});
    away(b, {-60.0f, 35.0f});
    flyInto(icebird, b);
    EXPECT_TRUE(of(b)->petrified()) << "a bird not spared freezes";
    EXPECT_TRUE(b->getComponent<PlayableCharacter>()->isDead());
}

// The arena's own shard, dropped from just above a bird, falls onto it.
TEST_F(PetrifyLevel, AShardThawsAFrozenBirdPastItsHoldAndBurnsTheIcebird)
{
    Node* shard = LevelHarness::node("shard1");
    ASSERT_NE(shard, nullptr);
    auto dropOnto = [&](Node* bird) {
        body(shard)->setPosition(body(bird)->position() + glm::vec2(0.0f, 7.0f));
        body(shard)->setVelocity({0.0f, -15.0f});
        body(shard)->setAwake(true);
        seconds(0.3);
    };
    auto putAway = [&] { away(shard, {-20.0f, 80.0f}); };
    away(b, {-100.0f, 60.0f});
    away(a, {60.0f, 35.0f});
    flyInto(icebird, a);
    ASSERT_TRUE(of(a)->petrified());
    away(icebird, {100.0f, 60.0f});

    dropOnto(a);
    EXPECT_TRUE(of(a)->petrified()) << "a hit inside the hold does not thaw";
    putAway();
    seconds(1.0);
    EXPECT_TRUE(of(a)->petrified()) << "and is forgotten, not kept for later";
    EXPECT_EQ(heard("player1.onRevive"), 0u);

    dropOnto(a);
    EXPECT_EQ(heard("player1.onRevive"), 1u) << "past its hold a shard thaws it";
    EXPECT_FALSE(of(a)->petrified());
    EXPECT_EQ(body(a)->body()->GetType(), b2_dynamicBody);
    putAway();

    // A free bird hit by a shard is not touched.
    away(a, {60.0f, 35.0f});
    dropOnto(a);
    EXPECT_FALSE(of(a)->petrified());
    EXPECT_EQ(heard("player1.onRevive"), 1u);
    putAway();

    EXPECT_EQ(heard("player5.killedByShard"), 0u);
    dropOnto(icebird);
    EXPECT_GE(heard("player5.killedByShard"), 1u);
    EXPECT_TRUE(of(icebird)->petrified()) << "burnt by the shard";
    putAway();
    away(icebird, {100.0f, 60.0f});
    flyInto(icebird, a);
    EXPECT_FALSE(of(a)->petrified()) << "a burnt Icebird catches nobody";
}

TEST_F(PetrifyLevel, GoolBurnsTheIcebird)
{
    Node* area = LevelHarness::node("startArea");
    ASSERT_NE(area, nullptr);
    body(icebird)->setPosition(area->worldPosition() + glm::vec2(40.0f, 0.0f));
    run.frame();
    EXPECT_EQ(heard("player5.killedByShard"), 1u);
    EXPECT_TRUE(of(icebird)->petrified()) << "burnt";
    EXPECT_TRUE(std::isfinite(of(icebird)->goolForce().x) && std::isfinite(of(icebird)->goolForce().y));
    away(icebird, {100.0f, 60.0f});
    flyInto(icebird, a);
    EXPECT_FALSE(of(a)->petrified()) << "a burnt Icebird catches nobody";
    seconds(5.0);
    EXPECT_FALSE(of(icebird)->petrified()) << "back after 5 s";
}

TEST_F(PetrifyLevel, TheFlailGoesRoundItsHooks)
{
    Node* flail = LevelHarness::node("flail");
    ASSERT_NE(flail, nullptr);
    EXPECT_FALSE(flail->active());
    // The round starts when the first team bird leaves the start area.
    away(b, {-100.0f, 60.0f});
    run.frame();
    EXPECT_TRUE(flail->active()) << "hung up when the round starts";
    Node* first = flail->getComponent<FlailController>()->lastHook();
    ASSERT_NE(first, nullptr);
    seconds(1.0);
    EXPECT_LT(glm::distance(body(flail)->position(), first->worldPosition()), 4.0f) << "hanging at its hook";

    body(b)->setPosition(body(flail)->position() + glm::vec2(3.5f, 0.0f));
    body(b)->setVelocity({-10.0f, 0.0f});
    seconds(0.1);
    EXPECT_EQ(flail->getComponent<AttachOnCollision>()->attachedNode(), b) << "it sticks to the bird";
    seconds(9.7);
    EXPECT_TRUE(flail->active());
    seconds(0.4);
    EXPECT_FALSE(flail->active()) << "hidden 10 s later";
    EXPECT_EQ(flail->getComponent<AttachOnCollision>()->attachedNode(), nullptr);
    seconds(4.8);
    EXPECT_FALSE(flail->active());
    seconds(5.3);
    EXPECT_TRUE(flail->active()) << "back 5 to 10 s later";
    EXPECT_NE(flail->getComponent<FlailController>()->lastHook(), first) << "at another hook";
}

} // namespace
