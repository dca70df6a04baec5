// The playable character: the off-screen countdown of a match, deaths by
// their causes, the start position, the burn look and hiding, and the
// faults mended around them.
#include "bird/PlayableCharacter.h"

#include "bird/BirdEvents.h"
#include "components/box2d/ContactEvents.h"
#include "game/life/LifeFixture.h"
#include "life/IndicatePosition.h"
#include "life/SpawnPoint.h"
#include "components/box2d/Box2dManager.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::PlayableCharacter;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

// Adds countdown(), which reads the off-screen countdown label carried by the bird's indicator.
class PlayableCharacterTest : public LifeFixture {
protected:
    std::string countdown() const
    {
        // Looks the label up by child path under the bird node on every call, so it reflects the
        // current tree.
        Node* label = birdNode->getChildByPath("indicator.outsideCountdown");
        // When the path is missing this text is returned, so comparisons fail readably instead of
        // dereferencing null.
        return label ? label->getComponent<BitmapFontLabel>()->text() : "(no label)";
    }
};

// isMultiplayer is not set here, and an off-screen report starts nothing: there is no pending
// death, no death by t=100 and no event.
TEST_F(PlayableCharacterTest, NoCountdownInSinglePlayer)
{
    PlayableCharacter* character = bird();
    listen({BirdEvents::offscreenDeath, BirdEvents::death});
    send(BirdEvents::offScreen);
    EXPECT_FALSE(character->offscreenPending());
    at(100.0f);
    EXPECT_FALSE(character->isDead());
    EXPECT_TRUE(heard().empty());
}

// The expected digits round the remaining time of the 3 s default up. With 3 s left the label
// shows 3, with 2.5 s it shows 3, with 1.8 s it shows 2 and with 0.5 s it shows 1. At 3.0 it shows
// X and the bird is dead.
TEST_F(PlayableCharacterTest, AMatchCountsDownThenTheBirdDies)
{
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    listen({BirdEvents::offscreenDeath, BirdEvents::death});
    send(BirdEvents::offScreen);
    std::vector<std::string> shown;
    for (float t : {0.0f, 0.5f, 1.2f, 2.5f, 3.0f}) {
        at(t);
        shown.push_back(countdown());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "3", "2", "1", "X"}));
    EXPECT_TRUE(character->isDead());
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::offscreenDeath, BirdEvents::death}));
}

// Mended: the countdown shows two digits at most.
TEST_F(PlayableCharacterTest, ALongCountdownShowsNinetyNineAtMost)
{
    session()->isMultiplayer = true;
    // A 250 s survival time. The label caps at 99: at 151.5 there are 98.5 s left, which rounds up
    // to 99, and at 201.5 there are 48.5 s left, shown as 49.
    bird("characterID=\"1\" playerID=\"0\" outsideSurvivalTime=\"250\"");
    send(BirdEvents::offScreen);
    at(0.0f);
    EXPECT_EQ(countdown(), "99");
    at(151.5f);
    EXPECT_EQ(countdown(), "99");
    at(201.5f);
    EXPECT_EQ(countdown(), "49");
}

// onScreen clears the pending death. The second offScreen is sent at t=4.0, so a fresh 3 s runs to
// 7.0: at 4.1 the label shows 3 (2.9 s left), at 6.9 the bird is alive and at 7.0 it is dead.
TEST_F(PlayableCharacterTest, ComingBackOnScreenCancelsAndTheNextExitStartsAfresh)
{
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    send(BirdEvents::offScreen);
    at(2.5f);
    EXPECT_EQ(countdown(), "1");
    send(BirdEvents::onScreen);
    EXPECT_FALSE(character->offscreenPending());
    at(4.0f);
    EXPECT_FALSE(character->isDead());
    send(BirdEvents::offScreen);
    at(4.1f);
    EXPECT_EQ(countdown(), "3");
    at(6.9f);
    EXPECT_FALSE(character->isDead());
    at(7.0f);
    EXPECT_TRUE(character->isDead());
}

TEST_F(PlayableCharacterTest, ADeadBirdIgnoresItsEvents)
{
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    // The bird is killed before the listeners are set, so its own death events are not in the
    // journal.
    character->kill(VarnelGames::Death::Suicide);
    listen({BirdEvents::offscreenDeath, BirdEvents::burnDeath, BirdEvents::ruridurDeath, BirdEvents::death});
    send(BirdEvents::offScreen);
    EXPECT_FALSE(character->offscreenPending());
    send(BirdEvents::ignition);
    EXPECT_FALSE(character->isBurning());
    send(BirdEvents::ruridurKill);
    send(BirdEvents::onScreen);
    at(10.0f);
    EXPECT_TRUE(heard().empty());
}

TEST_F(PlayableCharacterTest, KillAnnouncesItsCauseThenTheDeath)
{
    struct Case {
        int32_t type;
        std::vector<std::string> events;
    };
    // Types 0 to 3 each raise a cause event before death, while type 7 has no cause and raises
    // death alone.
    const Case cases[] = {
        {0, {BirdEvents::offscreenDeath, BirdEvents::death}}, {1, {BirdEvents::burnDeath, BirdEvents::death}}, {2, {BirdEvents::ruridurDeath, BirdEvents::death}},
        {3, {BirdEvents::suicideDeath, BirdEvents::death}},   {7, {BirdEvents::death}},
    };
    for (const Case& c : cases) {
        PlayableCharacter* character = bird();
        listen({BirdEvents::offscreenDeath, BirdEvents::burnDeath, BirdEvents::ruridurDeath, BirdEvents::suicideDeath, BirdEvents::death});
        character->kill(c.type);
        EXPECT_EQ(heard(), c.events) << "kill(" << c.type << ")";
        EXPECT_TRUE(character->isDead()) << c.type;
        send(BirdEvents::exitDead);
        EXPECT_FALSE(character->isDead()) << "leaving the dead state revives";
        journal.clear();
        // Each case gets a fresh bird: the fixture is torn down and set up again, with the journal
        // and the event log reset in between.
        TearDown();
        events = EventLog();
        SetUp();
    }
}

TEST_F(PlayableCharacterTest, TheStartNodeFollowsPlayerModeAndRole)
{
    struct Case {
        const char* what;
        uint32_t playerID;
        bool ruridurMode;
        const char* extra;
        std::vector<const char*> nodes; // named start nodes of the level
        bool spawnPoint;
        glm::vec2 expected;
    };
    // Player 0 normally starts at player1startPosition (10,0), and in ruridur mode at
    // player0startPosition (0,0). A petrifier reads petrifierStartPosition (-10,0). With no named
    // node, a spawn point at (50,0) gives (50,25). Player 3 finds no player4startPosition and no
    // spawn point, so it stays at (7,7).
    const Case cases[] = {
        {"player 0 uses player1startPosition", 0, false, "", {"player0startPosition", "player1startPosition"}, true,
         {10.0f, 0.0f}},
        {"petrify mode counts from 0", 0, true, "", {"player0startPosition", "player1startPosition"}, false,
         {0.0f, 0.0f}},
        {"the petrifier", 0, false, "<Ruridur isPetrifier=\"true\"/>",
         {"petrifierStartPosition", "player1startPosition"}, false, {-10.0f, 0.0f}},
        {"a spawn point raised by 25", 0, false, "", {}, true, {50.0f, 25.0f}},
        {"nothing: stays", 3, false, "", {"player1startPosition"}, false, {7.0f, 7.0f}},
    };
    for (const Case& c : cases) {
        session()->ruridurMode = c.ruridurMode;
        for (const char* name : c.nodes) {
            Node* node = make(name);
            const std::string n(name);
            // player0 sits at (0,0), player1 at (10,0) and every other name at (-10,0), so the
            // body's position shows which node was used.
            node->setPosition(n == "player0startPosition" ? glm::vec2(0.0f, 0.0f)
                              : n == "player1startPosition" ? glm::vec2(10.0f, 0.0f)
                                                            : glm::vec2(-10.0f, 0.0f));
        }
        if (c.spawnPoint) {
            Node* spawn = make("spawn");
            spawn->setPosition({50.0f, 0.0f});
            TestSupport::addFromXml<VarnelGames::SpawnPoint>(spawn, "<SpawnPoint/>");
            build(spawn);
            loaded(spawn);
        }
        PlayableCharacter* character =
            bird("characterID=\"1\" playerID=\"" + std::to_string(c.playerID) + "\"",
                 std::string("<IndicatePosition indicatorNodeName=\"indicator\"/>") + c.extra, {7.0f, 7.0f});
        ASSERT_NE(character, nullptr) << c.what;
        const glm::vec2 p = birdNode->getComponent<Box2dBody>()->position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.what;
        // TearDown and SetUp between cases remove the nodes made for the previous case.
        TearDown();
        SetUp();
    }
}

// A seated bird whose start node is missing, with no spawn point current:
// said once; it starts where the level placed it, and a later start (a bird
// sent back from outside the world) brings it back there, not lost outside.
// A bird not seated yet has no start to miss.
TEST_F(PlayableCharacterTest, WithoutAStartABirdIsSaidOnceAndComesBackWhereTheLevelPlacedIt)
{
    LogCapture log;
    bird("characterID=\"1\"", "<IndicatePosition indicatorNodeName=\"indicator\"/>", {3.0f, 4.0f});
    // A bird without a playerID logs no missing start.
    EXPECT_FALSE(log.contains("names no node")) << log.text();
    TearDown();
    SetUp();

    // playerID 2 looks for player3startPosition, which no node has, and no spawn point exists.
    PlayableCharacter* character =
        bird("characterID=\"1\" playerID=\"2\"", "<IndicatePosition indicatorNodeName=\"indicator\"/>", {7.0f, 7.0f});
    Box2dBody* body = birdNode->getComponent<Box2dBody>();
    EXPECT_NEAR(body->position().x, 7.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 7.0f, 1e-4f);
    // Two rounds. Each moves the body far away and asks for the start again, and the body returns
    // to (7,7) both times; the second round also lets the log show whether the message repeats.
    for (int i = 0; i < 2; ++i) {
        body->setModelPosition({300.0f, -900.0f});
        character->acquireStartPosition();
        EXPECT_NEAR(body->position().x, 7.0f, 1e-4f);
        EXPECT_NEAR(body->position().y, 7.0f, 1e-4f);
    }
    const std::string line = "PlayableCharacter on node player2: \"player3startPosition\" names no node; no spawn "
                             "point is current either: the bird starts, and comes back, where the level placed it, "
                             "(7, 7)";
    // The line is found once, then searched for again from one past that spot, so a second hit
    // would mean it was logged twice.
    const std::size_t at = log.text().find(line);
    EXPECT_NE(at, std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(line, at + 1), std::string::npos) << "said once:\n" << log.text();
}

TEST_F(PlayableCharacterTest, AfterAFireDeathTheSpritesBrightenAndTheDeadBirdHides)
{
    // No respawn: its announcement would end the burn early.
    PlayableCharacter* character =
        bird("characterID=\"1\" playerID=\"0\"", "<IndicatePosition indicatorNodeName=\"indicator\"/>");
    listen({BirdEvents::burnDeath, BirdEvents::death});
    send(BirdEvents::ignition);
    EXPECT_TRUE(character->isBurning());
    EXPECT_TRUE(character->isDead());
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::burnDeath, BirdEvents::death}));
    EXPECT_EQ(spriteNamed("torsoSprite")->blendColor(), glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(spriteNamed("wingSprite")->blendColor(), glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_TRUE(birdNode->getChildByPath("fireEffect")->getComponent<ParticleSystem>()->enabled());

    // The burn lasts until t=2.0: at 1.9 it still burns, and at 2.0 it has ended.
    at(1.9f);
    EXPECT_TRUE(character->isBurning());
    at(2.0f);
    EXPECT_FALSE(character->isBurning());
    EXPECT_EQ(spriteNamed("torsoSprite")->blendColor(), glm::vec4(1.0f));
    EXPECT_FALSE(spriteNamed("torsoSprite")->visible()) << "dead: hidden";
    EXPECT_FALSE(birdNode->getChildByPath("fireEffect")->getComponent<ParticleSystem>()->enabled());
    EXPECT_FALSE(birdNode->getComponent<Box2dBody>()->body()->IsEnabled()) << "and out of the physics";
}

TEST_F(PlayableCharacterTest, RespawnSpritesKeepColourAndVisibilityDashSpritesOnlyVisibility)
{
    PlayableCharacter* character = bird();
    const glm::vec4 dark(0.1f, 0.1f, 0.1f, 1.0f);
    // burn and show are called directly, without a death, to see which sprites each one touches.
    character->burn(true);
    character->show(false);
    for (const char* kept : {"respawnSprite", "respawnBackgroundSprite"}) {
        EXPECT_EQ(spriteNamed(kept)->blendColor(), glm::vec4(1.0f)) << kept;
        EXPECT_TRUE(spriteNamed(kept)->visible()) << kept;
    }
    // The dash sprites take the burn's dark tint but stay visible.
    for (const char* dash : {"dashTriangleSprite", "chargeDashGlow"}) {
        EXPECT_EQ(spriteNamed(dash)->blendColor(), dark) << dash;
        EXPECT_TRUE(spriteNamed(dash)->visible()) << dash;
    }
    EXPECT_FALSE(spriteNamed("torsoSprite")->visible());
    EXPECT_FALSE(spriteNamed("arrow")->visible()) << "the indicator's own sprites go with the bird";
}

// The plumage wears the player's colour; the burn darkens it, and the end of
// the burn and the return after it give the colour back, not white.
TEST_F(PlayableCharacterTest, ThePlumageKeepsThePlayersColourThroughABurnAndTheReturn)
{
    // The clock is set to 10 first, so the burn and the respawn below run from t=10.
    at(10.0f);
    PlayableCharacter* character = bird("characterID=\"1\" playerID=\"0\"",
                                        "<IndicatePosition indicatorNodeName=\"indicator\"/><Respawn/><Health/>"
                                        "<SpriteRenderer name=\"plumage\"/>");
    // Character 1's record colour, as the colour test below also expects.
    const glm::vec4 green(0.2f, 0.8f, 0.3f, 1.0f);
    // Compares with a small tolerance, since the darkened plumage colour is a float product.
    const auto near = [](glm::vec4 a, glm::vec4 b) {
        return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f &&
               std::abs(a.a - b.a) < 1e-6f;
    };
    ASSERT_NE(spriteNamed("plumage"), nullptr);
    EXPECT_EQ(spriteNamed("plumage")->blendColor(), green);
    EXPECT_EQ(spriteNamed("torsoSprite")->blendColor(), glm::vec4(1.0f)) << "only the plumage is tinted";

    send(BirdEvents::ignition);
    EXPECT_TRUE(character->isBurning());
    // 0.1 times green (0.2, 0.8, 0.3) gives (0.02, 0.08, 0.03), the same factor that turns the
    // white torso into 0.1.
    EXPECT_TRUE(near(spriteNamed("plumage")->blendColor(), glm::vec4(0.02f, 0.08f, 0.03f, 1.0f)))
        << "darkened in its colour";
    EXPECT_TRUE(near(spriteNamed("torsoSprite")->blendColor(), glm::vec4(0.1f, 0.1f, 0.1f, 1.0f)));

    listen({BirdEvents::respawnFinished});
    // Steps of 0.05 s up to 11 let the burn and the respawn play out frame by frame.
    for (float t = 10.05f; t < 11.0f; t += 0.05f)
        at(t);
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::respawnFinished})) << "back after the burn";
    send(BirdEvents::exitDead); // as the bird's state machine does on its return
    for (float t = 11.0f; t < 13.0f; t += 0.05f)
        at(t);
    EXPECT_FALSE(character->isDead());
    EXPECT_FALSE(character->isBurning());
    EXPECT_TRUE(spriteNamed("plumage")->visible());
    EXPECT_EQ(spriteNamed("plumage")->blendColor(), green);
    EXPECT_EQ(spriteNamed("torsoSprite")->blendColor(), glm::vec4(1.0f));

    // And a burn that simply ends, without a death.
    character->burn(true);
    character->burn(false);
    EXPECT_EQ(spriteNamed("plumage")->blendColor(), green);
}

// Mended: a death by another cause, or a return, leaves no off-screen death pending.
TEST_F(PlayableCharacterTest, NoOffscreenDeathOutlivesAnotherDeathOrARevival)
{
    // The off-screen report is followed by a suicide at 1.0 and a revival. By 5.0, more than 3 s
    // after the report, no offscreenDeath has been heard.
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    listen({BirdEvents::offscreenDeath, BirdEvents::suicideDeath, BirdEvents::death});
    send(BirdEvents::offScreen);
    at(1.0f);
    character->kill(VarnelGames::Death::Suicide);
    send(BirdEvents::exitDead); // revived before it has been seen on screen
    at(5.0f);
    EXPECT_FALSE(character->isDead()) << "the revived bird lives";
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::suicideDeath, BirdEvents::death}));
}

TEST_F(PlayableCharacterTest, ColourComesFromTheCharactersRecordAndAnUnknownIdKeepsWhite)
{
    PlayableCharacter* character = bird();
    EXPECT_EQ(character->color(), glm::vec4(0.2f, 0.8f, 0.3f, 1.0f));
    TearDown();
    SetUp();
    // The capture starts after the reset, so it reads only the second bird's lines.
    LogCapture log;
    character = bird("characterID=\"9\" playerID=\"0\"");
    EXPECT_EQ(character->color(), glm::vec4(1.0f));
    EXPECT_TRUE(log.contains("characterID 9 is not one of the five characters")) << log.text();
}

// Mended: without an indicator the countdown is skipped with one log line.
TEST_F(PlayableCharacterTest, WithoutAnIndicatorTheCountdownIsSkippedOnce)
{
    session()->isMultiplayer = true;
    LogCapture log;
    // Respawn but no IndicatePosition, so there is no indicator node to hold the countdown label.
    PlayableCharacter* character = bird("characterID=\"1\" playerID=\"0\"", "<Respawn/>");
    send(BirdEvents::offScreen);
    // By 3.5 the 3 s countdown has run out, so the death shows that the countdown ran without its
    // label.
    for (float t : {0.5f, 1.5f, 2.5f, 3.5f})
        at(t);
    EXPECT_TRUE(character->isDead());
    std::size_t lines = 0;
    // Counts every occurrence by searching again from one past the last hit.
    for (std::size_t p = log.text().find("no IndicatePosition"); p != std::string::npos;
         p = log.text().find("no IndicatePosition", p + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log.text();
}

// Mended: hiding the bird from inside the world's step (a contact callback)
// switches its body after the step, never on the locked world.
TEST_F(PlayableCharacterTest, HidingFromAContactCallbackWaitsForTheStep)
{
    PlayableCharacter* character = bird();
    Box2dBody* body = birdNode->getComponent<Box2dBody>();
    // Post-solve events must be on for the contact to raise postSolveCollision on the bird's node.
    body->setUsePostSolveEvent(true);
    // Sends the bird down at 30 toward the ground box below it at y=-2.
    body->setVelocity({0.0f, -30.0f});
    Node* ground = make("ground");
    ground->setPosition({0.0f, -2.0f});
    addBody(ground, b2_staticBody);
    addBox(ground, {5.0f, 0.5f}, "collisionCategory=\"environment\"");

    struct Hider {
        PlayableCharacter* character;
        bool called = false;
        bool lockedWhenCalled = false;
        void onContact(void*)
        {
            called = true;
            // Records whether the world is locked at the moment the callback runs, before the bird
            // is hidden.
            lockedWhenCalled = Singleton<Box2dManager>::instance()->isLocked();
            character->show(false);
        }
    } hider{character};
    Singleton<EventManager>::instance()->getEvent("player2", ContactEvents::postSolveCollision)
        ->connectMethod<Hider, &Hider::onContact>(&hider);
    // Up to 60 ticks, stopping at the first contact report.
    for (int i = 0; i < 60 && !hider.called; ++i)
        TestSupport::engineTick();
    ASSERT_TRUE(hider.called) << "the bird reached the ground";
    EXPECT_FALSE(hider.lockedWhenCalled) << "post-solve events are raised after the step";
    // The tick that raised the callback has finished, and the body is already disabled.
    EXPECT_FALSE(body->body()->IsEnabled()) << "switched off right after the step";
    // Drops every connection of the stack-local hider before it goes out of scope.
    Singleton<EventManager>::instance()->disconnectReceiver(&hider);
}

} // namespace
