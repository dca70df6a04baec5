// Player life in its test level ("Campaign.test_life", level=27), run by the
// engine's frame on the fake clock with the participant seated by hand: the
// bird beside the first spawn point, a crash into the rock wall, a suicide
// and its quick return, and the exit into "test_flight".
#include "support/LevelHarness.h"

#include "audio/SoundManager.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/gameManagement/GameStateManager.h"
#include "frame/SessionManager.h"
#include "platform/sound/Audio.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class LifeLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(27u));
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr) << "level=27 is test_life with its bird";
        character = bird->getComponent<PlayableCharacter>();
        body = bird->getComponent<Box2dBody>();
        ASSERT_NE(character, nullptr);
        ASSERT_NE(body, nullptr);
        run.frame();
    }
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    ParticleSystem* burst(const char* child) const
    {
        Node* node = LevelHarness::node((std::string("hoopoe.") + child).c_str());
        return node ? node->getComponent<ParticleSystem>() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    PlayableCharacter* character = nullptr;
    Box2dBody* body = nullptr;
};

TEST_F(LifeLevel, TheBirdStartsBesideTheFirstSpawnPointItsIndicatorHidden)
{
    const glm::vec2 spawn = LevelHarness::node("spawn1")->worldPosition();
    EXPECT_NEAR(body->position().x, spawn.x, 0.5f);
    EXPECT_NEAR(body->position().y, spawn.y + 25.0f, 0.5f);
    auto* arrow = LevelHarness::node("hoopoe.indicator")->getComponent<SpriteRenderer>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->visible()) << "the bird is in view";
    EXPECT_FALSE(character->isDead());
}

TEST_F(LifeLevel, FlownIntoTheRockWallTheBirdThrowsFeathersInItsColourAndDustAndKnocks)
{
    ParticleSystem* feathers = burst("crashFeather");
    ParticleSystem* dust = burst("crashDust");
    ASSERT_NE(feathers, nullptr);
    ASSERT_NE(dust, nullptr);
    EXPECT_FALSE(feathers->enabled());
    EXPECT_EQ(feathers->color, character->color) << "tinted with the player's colour";
    const unsigned voicesBefore = SoundManager::mixer() ? SoundManager::mixer()->playingVoices() : 0u;

    body->setPosition({25.0f, 0.0f});
    body->setVelocity({80.0f, 0.0f});
    bool crashed = false;
    unsigned voices = voicesBefore;
    for (int i = 0; i < 30 && !crashed; ++i) {
        run.frame();
        crashed = feathers->enabled();
        if (SoundManager::mixer())
            voices = std::max(voices, SoundManager::mixer()->playingVoices());
    }
    EXPECT_TRUE(crashed) << "the wall stops the bird hard";
    EXPECT_TRUE(dust->enabled());
    EXPECT_LT(body->position().x, 36.0f) << "stopped by the wall";
    if (SoundManager::mixer()) {
        EXPECT_GT(voices, voicesBefore) << "a knock plays";
    }
}

TEST_F(LifeLevel, KilledWithTheSuicideCauseTheBirdReturnsAtTheCurrentSpawnPoint)
{
    // Touching the second spawn point makes it current.
    const glm::vec2 second = LevelHarness::node("spawn2")->worldPosition();
    body->setPosition(second);
    seconds(0.1);
    body->setPosition({-70.0f, 20.0f});
    seconds(0.1);

    character->kill(Death::Suicide);
    EXPECT_TRUE(character->isDead());
    seconds(0.15);
    EXPECT_NE(body->position(), second + glm::vec2(0.0f, 25.0f)) << "not yet";
    seconds(0.1);
    EXPECT_NEAR(body->position().x, second.x, 0.01f);
    EXPECT_NEAR(body->position().y, second.y + 25.0f, 0.5f);
    EXPECT_TRUE(body->body()->IsEnabled()) << "shown again";
}

TEST_F(LifeLevel, FlownIntoTheExitTestFlightLoadsWithTheArrivalInTheSession)
{
    Node* exit = LevelHarness::node("exitToFlight");
    ASSERT_NE(exit, nullptr);
    body->setPosition(exit->worldPosition() + glm::vec2(0.0f, 3.0f));
    run.frame();
    SessionManager* session = Singleton<SessionManager>::instance();
    ASSERT_NE(session->arrivalNodeName, nullptr);
    EXPECT_STREQ(session->arrivalNodeName, "fromLife");
    EXPECT_NEAR(session->arrivalHeight, 3.0f, 0.5f);
    GameStateManager* game = Singleton<GameStateManager>::instance();
    seconds(0.5);
    EXPECT_EQ(game->currentLevelIndex(), 27u) << "not before 0.6 s";
    seconds(0.2);
    EXPECT_EQ(game->currentLevelIndex(), 23u) << "test_flight";
    EXPECT_STREQ(session->arrivalNodeName, "fromLife") << "kept for the arrival";
    EXPECT_NE(LevelHarness::node("fromLife"), nullptr);
}

TEST(LifeLevelFiles, LoadWithoutAComplaint)
{
    LogCapture log;
    {
        LevelHarness run(LevelHarness::Backend::Recording);
        ASSERT_TRUE(run.loadLevel(27u));
        for (int i = 0; i < 10; ++i)
            run.frame();
    }
    std::string text;
    std::istringstream lines(log.text());
    for (std::string line; std::getline(lines, line);)
        if (line.find("test_life.resources.xml") == std::string::npos
            && line.find("the transitions that read it are left out") == std::string::npos
            // A level without a beacon: the bird's sucker says once that it stays inert.
            && line.find("BeaconSucker on node hoopoe: the level has no beacon hook") == std::string::npos)
            text += line + "\n";
    EXPECT_EQ(text, "LevelState: entering level \"Campaign.test_life\" (index 27)\n");
}

} // namespace
