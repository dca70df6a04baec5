// The way back in a match, run by the engine's frame on the arena
// Tag.mp_doublepit (level=29): a cresset that burns a bird and goes out, a
// bird that leaves the screen, and a bird killed through its health, each
// returned beside the view's centre by the bird's own respawn.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "bird/PlayableCharacter.h"
#include "fire/Burnable.h"
#include "fire/Cresset.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "life/Health.h"
#include "life/Respawn.h"

#include "components/box2d/Box2dBody.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "core/stateMachine/StateMachine.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "components/spatial/AnimationFixture.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <tinyxml.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Sets the session up as a two-player match, loads level 29, plugs the keyboard pad and holds bird
// "player2" with its body and its Respawn. Tests move birds with setModelPosition, gather bird and
// global events into `journal` through listen(), and time the gaps between entries in game seconds
// with until(); viewCentre() gives the point a returned bird is placed beside. TearDown resets the
// session and puts it back into the menus, so no later test starts in a match.
class ArenaRespawn : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionManager* session = Singleton<SessionManager>::instance();
        // init() comes first so nothing from an earlier test remains; the match flags and seats
        // follow it and are all set before loadLevel.
        session->init();
        // As the front end leaves it for a match of two players.
        session->isMultiplayer = true;
        session->mode = SessionManager::Match;
        session->participants[0] = 0;
        session->participants[1] = 1;
        session->stats[0].playerId = 0;
        session->stats[1].playerId = 1;
        ASSERT_TRUE(run.loadLevel(29u));
        run.plugKeyboardPad();
        bird = LevelHarness::node("player2");
        ASSERT_NE(bird, nullptr);
        body = bird->getComponent<Box2dBody>();
        respawn = bird->getComponent<Respawn>();
        ASSERT_NE(respawn, nullptr);
        // The level has one frame behind it before any test runs.
        run.frame();
    }
    void TearDown() override
    {
        SessionManager* session = Singleton<SessionManager>::instance();
        session->init();
        session->isMultiplayer = false;
        session->mode = SessionManager::Menus;
    }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // Frames until the journal holds the entry (at most `limit` game
    // seconds); the game seconds it took.
    double until(const std::string& entry, double limit)
    {
        // Time is read from the game clock, not counted in frames, so the result is in game
        // seconds.
        const double start = GameClock::get()->currentTime();
        double t = 0.0;
        // The journal is searched before each frame, so an entry already present returns 0; an
        // entry never heard returns a value of at least `limit`, which callers assert against.
        while (t < limit && std::find(journal.begin(), journal.end(), entry) == journal.end()) {
            run.frame();
            t = GameClock::get()->currentTime() - start;
        }
        return t;
    }
    // What the view follows: the arena's centre body, which the round steers
    // to the birds' centre (the camera trails it).
    static glm::vec2 viewCentre()
    {
        // The arena's "cameraCenter" body is used when present; otherwise the default camera's
        // position, and the origin when there is no camera.
        if (Node* centre = LevelHarness::node("cameraCenter"))
            return centre->getComponent<Box2dBody>()->position();
        Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
        return camera ? camera->position() : glm::vec2(0.0f);
    }
    void listen(const char* path, std::initializer_list<const char*> names)
    {
        // An empty path listens to the global event name alone; any other path listens to
        // "path.name".
        for (const char* name : names)
            events.listen(*path ? (std::string(path) + "." + name).c_str() : name, &journal);
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    Respawn* respawn = nullptr;
    std::vector<std::string> journal;
    EventLog events;
};

TEST_F(ArenaRespawn, ABirdBurntInACressetComesBackBesideTheViewAndTheCressetIsOut)
{
    Node* cresset = LevelHarness::node("cresset1");
    ASSERT_NE(cresset, nullptr);
    auto* fire = cresset->getComponent<Cresset>();
    EXPECT_FALSE(fire->isBurning()) << "out at the start";
    // Up to 960 frames (16 s) for the cresset to flare up by itself.
    for (int i = 0; i < 16 * 60 && !fire->isBurning(); ++i)
        run.frame();
    ASSERT_TRUE(fire->isBurning()) << "flared up within 15 s";

    listen("player2", {BirdEvents::burnDeath, LifeEvents::respawnStarted, BirdEvents::respawnFinished});
    listen("", {BirdEvents::indicatingRespawn, LifeEvents::characterRespawn});
    // Four units above the cresset, at rest, so the flame reaches the bird within the second
    // allowed.
    body->setModelPosition(cresset->worldPosition() + glm::vec2(0.0f, 4.0f));
    body->setVelocity(glm::vec2(0.0f));
    const double burnt = until("player2.onBurnDeath", 1.0);
    ASSERT_LT(burnt, 1.0) << "the cresset's fire reached the bird";
    // The burn death and the start of the respawn must be the only entries, in that order.
    EXPECT_EQ(journal, (std::vector<std::string>{"player2.onBurnDeath", "player2.respawnStarted"}));
    run.frame();
    EXPECT_FALSE(fire->isBurning()) << "spent on the bird";

    const double indicated = until(BirdEvents::indicatingRespawn, 1.0);
    // Each until() counts from its own call: about 0.2 s to the announcement, then about 0.5 s
    // more to the return.
    EXPECT_NEAR(indicated, 0.2, 0.05);
    const double back = until(LifeEvents::characterRespawn, 1.0);
    EXPECT_NEAR(back, 0.5, 0.05);
    EXPECT_EQ(journal.back(), "player2.respawnFinished");
    // The return spot is 20 units from the view's centre, with half a unit of slack.
    EXPECT_NEAR(glm::distance(body->position(), viewCentre()), 20.0f, 0.5f) << "20 units from the view's centre";
    EXPECT_TRUE(body->body()->IsEnabled()) << "shown";
    EXPECT_EQ(bird->getComponent<Health>()->health(), 3);
}

TEST_F(ArenaRespawn, ABirdOffTheScreenDiesAfterItsCountdownAndReturnsAfterTheDelay)
{
    Node* keyboardBird = LevelHarness::node("player1");
    ASSERT_NE(keyboardBird, nullptr);
    auto* character = keyboardBird->getComponent<PlayableCharacter>();
    auto* keyboardBody = keyboardBird->getComponent<Box2dBody>();
    listen("player1", {BirdEvents::offscreenDeath, BirdEvents::respawnFinished});
    // 400 units above the view's centre puts the bird off the screen.
    keyboardBody->setModelPosition(viewCentre() + glm::vec2(0.0f, 400.0f));
    keyboardBody->setVelocity(glm::vec2(0.0f));
    // One second of slack is allowed beyond the bird's own survival time off screen.
    const double died = until("player1.onOffscreenDeath", character->outsideSurvivalTime() + 1.0);
    EXPECT_NEAR(died, character->outsideSurvivalTime(), 0.1);
    // The keyboard's bird "player1" is counted in session stats slot 0.
    EXPECT_EQ(Singleton<SessionManager>::instance()->stats[0].respawns, 1u) << "one respawn counted";
    EXPECT_EQ(Singleton<SessionManager>::instance()->stats[0].deaths, 1u) << "one death off the screen";
    const double back = until("player1.respawnFinished", 5.0);
    // The level's 1.5 s delay plus the 0.5 s announcement.
    EXPECT_NEAR(back, 1.5 + 0.5, 0.1) << "the level's delay and the announcement";
    EXPECT_TRUE(keyboardBody->body()->IsEnabled());
    EXPECT_LT(glm::distance(keyboardBody->position(), viewCentre()), 21.0f);
}

TEST_F(ArenaRespawn, ABirdKilledThroughItsHealthDiesAndComesBackOutOfDeadWithFullHearts)
{
    auto* health = bird->getComponent<Health>();
    auto* machine = bird->getComponent<BirdStateMachine>();
    ASSERT_NE(machine, nullptr);
    // One heart left, so a single stunning hit kills.
    health->setHealth(1);
    listen("player2", {BirdEvents::die, BirdEvents::respawnFinished});
    // A stunning hazard placed right where the bird flies.
    TiXmlDocument document;
    // A static 6 by 6 box that takes health on contact and stuns.
    document.Parse(R"(<node name="testThorns" layer="main">
    <Box2dBody bodyType="static" usePostSolveEvent="true"/>
    <Path points="-3 -3, 3 -3, 3 3, -3 3"/>
    <Box2dFixture shapeType="polygon" collisionCategory="environment"/>
    <DecreaseHealth stunning="true"/>
</node>)");
    Node* thorns = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
    ASSERT_NE(thorns, nullptr);
    // Eight units ahead of the bird, which is sent into it at 60 units per second.
    thorns->getComponent<Box2dBody>()->setModelPosition(body->position() + glm::vec2(8.0f, 0.0f));
    body->setVelocity({60.0f, 0.0f});
    const double died = until("player2.die", 8.0);
    ASSERT_LT(died, 8.0) << "the last heart gone";
    EXPECT_EQ(health->health(), 0);
    // The hazard is moved far below so the returned bird cannot meet it again.
    thorns->getComponent<Box2dBody>()->setModelPosition({0.0f, -500.0f});
    const double back = until("player2.respawnFinished", 5.0);
    ASSERT_LT(back, 5.0) << "back in play";
    // A tenth of a second lets the return settle before the state and the hearts are read.
    seconds(0.1);
    EXPECT_TRUE(respawn->isInGame());
    EXPECT_STRNE(machine->currentStateName(), "dead") << "out of the dead state";
    EXPECT_EQ(health->health(), 3);
}

} // namespace
