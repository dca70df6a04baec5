// Player life around the bird: the respawn and its timing, sudden death,
// health, stuns and invincibility, and the spawn-point list.
#include "game/life/LifeFixture.h"
#include "life/Health.h"
#include "life/IndicatePosition.h"
#include "life/Respawn.h"
#include "life/SpawnPoint.h"
#include "life/Stunnable.h"

#include <gtest/gtest.h>

using namespace VRN;
using VarnelGames::Death::Type;
using VarnelGames::PlayableCharacter;

namespace {

class LifeTest : public LifeFixture {
protected:
    // Spawn points "spawn1".."spawnN" 20 apart along x, loaded in order.
    void spawnPoints(int n)
    {
        for (int i = 1; i <= n; ++i) {
            Node* node = make(("spawn" + std::to_string(i)).c_str());
            node->setPosition({20.0f * float(i), 0.0f});
            TestSupport::addFromXml<VarnelGames::SpawnPoint>(node, "<SpawnPoint/>");
            build(node);
            loaded(node);
        }
    }
    glm::vec2 birdPosition() const { return birdNode->getComponent<Box2dBody>()->position(); }
    VarnelGames::Respawn* respawn() const { return birdNode->getComponent<VarnelGames::Respawn>(); }
    uint32_t respawns() const { return session()->stats[1].respawns; }
};

TEST_F(LifeTest, ADeadBirdIsAnnouncedThenComesBackShownAtItsStart)
{
    spawnPoints(2);
    PlayableCharacter* character = bird();
    listen({"respawnStarted", "onRevive", "recover", "respawnFinished"});
    listen({"onIndicatingRespawn", "onCharacterRespawn"}, true);
    at(10.0f);
    birdNode->getComponent<Box2dBody>()->setPosition({-30.0f, 0.0f});
    character->kill(Type::Ruridur);
    EXPECT_EQ(heard(), (std::vector<std::string>{"respawnStarted"}));
    EXPECT_EQ(respawns(), 1u) << "counted";

    at(10.9f);
    EXPECT_EQ(heard().size(), 1u);
    at(11.0f); // 0.5 s before the return
    EXPECT_EQ(heard().back(), "onIndicatingRespawn");
    EXPECT_FALSE(spriteNamed("torsoSprite")->visible()) << "hidden while it is announced";
    at(11.5f);
    EXPECT_EQ(heard(), (std::vector<std::string>{"respawnStarted", "onIndicatingRespawn", "onRevive", "recover",
                                                 "respawnFinished", "onCharacterRespawn"}));
    EXPECT_TRUE(spriteNamed("torsoSprite")->visible());
    EXPECT_NEAR(birdPosition().x, 20.0f, 1e-4f) << "at the first spawn point, raised by 25";
    EXPECT_NEAR(birdPosition().y, 25.0f, 1e-4f);
}

TEST_F(LifeTest, TheIndicatorIsOffWhileARespawnIsPendingAndTheStartIsAnnouncedOnTheBirdOnly)
{
    spawnPoints(1);
    PlayableCharacter* character = bird();
    auto* indicator = birdNode->getComponent<VarnelGames::IndicatePosition>();
    ASSERT_NE(indicator, nullptr);
    std::vector<void*> scoped;
    struct Payloads {
        std::vector<void*>* seen;
        void fired(void* payload) { seen->push_back(payload); }
    } payloads{&scoped};
    Singleton<EventManager>::instance()
        ->getEvent(birdNode->pathName(), "respawnStarted")
        ->connectMethod<Payloads, &Payloads::fired>(&payloads);
    EXPECT_TRUE(indicator->active());
    at(10.0f);
    character->kill(Type::Ruridur);
    EXPECT_FALSE(indicator->active()) << "off once the respawn is scheduled";
    ASSERT_EQ(scoped.size(), 1u);
    EXPECT_EQ(scoped[0], static_cast<void*>(respawn())) << "the payload is the respawn component";
    at(11.49f);
    EXPECT_FALSE(indicator->active());
    at(11.5f);
    EXPECT_TRUE(indicator->active()) << "on when the bird is back";
    Singleton<EventManager>::instance()->getEvent(birdNode->pathName(), "respawnStarted")->disconnect(&payloads);
}

TEST_F(LifeTest, TheDelayFollowsTheCauseAndAQuickReDeathIsNotCounted)
{
    struct Case {
        const char* what;
        int32_t cause;
        float sinceReturn; // game seconds after the previous return; < 0: none
        float delay;
        uint32_t counted;
    };
    const Case cases[] = {
        {"petrified", Type::Ruridur, -1.0f, 1.5f, 1},
        {"burnt", Type::Burn, -1.0f, 0.2f, 1},
        {"suicide", Type::Suicide, -1.0f, 0.2f, 1},
        {"quick re-death", Type::Ruridur, 1.9f, 0.2f, 1},
        {"not quick", Type::Ruridur, 2.1f, 1.5f, 2},
        {"off screen counted from the survival time", Type::Offscreen, 4.0f, 0.2f, 1},
        {"off screen, long after", Type::Offscreen, 5.1f, 1.5f, 2},
    };
    for (const Case& c : cases) {
        session()->isMultiplayer = true; // off-screen deaths belong to matches
        PlayableCharacter* character = bird();
        float t = 10.0f;
        at(t);
        if (c.sinceReturn >= 0.0f) {
            character->kill(Type::Ruridur);
            at(t += 1.5f);
            ASSERT_EQ(respawns(), 1u) << c.what;
            at(t += c.sinceReturn);
        }
        character->kill(c.cause);
        EXPECT_EQ(respawns(), c.counted) << c.what;
        at(t + c.delay - 0.01f);
        EXPECT_TRUE(respawn()->respawnPending()) << c.what;
        at(t + c.delay);
        EXPECT_FALSE(respawn()->respawnPending()) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(LifeTest, AnOffscreenDeathHidesTheBirdAtOnce)
{
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    character->kill(Type::Offscreen);
    EXPECT_FALSE(spriteNamed("torsoSprite")->visible());
}

TEST_F(LifeTest, SuddenDeathShortensThePendingRespawnAndStopsLaterOnes)
{
    PlayableCharacter* character = bird();
    character->kill(Type::Ruridur);
    at(0.5f);
    Singleton<EventManager>::instance()->emitEvent("onSuddenDeath", nullptr);
    at(0.69f);
    EXPECT_TRUE(respawn()->respawnPending());
    at(0.7f);
    EXPECT_FALSE(respawn()->respawnPending()) << "back 0.2 s after sudden death";
    at(5.0f);
    character->kill(Type::Ruridur);
    EXPECT_FALSE(respawn()->respawnPending()) << "the dead stay dead";
}

TEST_F(LifeTest, CancelRespawnLeavesTheBirdDead)
{
    PlayableCharacter* character = bird();
    listen({"onRevive"});
    character->kill(Type::Ruridur);
    respawn()->cancelRespawn();
    at(5.0f);
    EXPECT_TRUE(heard().empty());
    character->onLoose(); // nothing pending: nothing to cancel
    EXPECT_FALSE(respawn()->respawnPending());
}

TEST_F(LifeTest, HealthCountsDownAndIsFilledOnReturn)
{
    bird();
    auto* health = birdNode->getComponent<VarnelGames::Health>();
    listen({"damaged", "healed", "die"});
    send("damage");
    send("heal");
    send("heal"); // already full
    send("damage");
    send("damage");
    send("damage");
    send("damage"); // nothing left to take
    EXPECT_EQ(health->health, 0);
    EXPECT_EQ(heard(), (std::vector<std::string>{"damaged", "healed", "damaged", "damaged", "damaged"}))
        << "the death is the director's to stage";
    send("respawnFinished");
    EXPECT_EQ(health->health, 3);
}

TEST_F(LifeTest, NoStunWhileInvincible)
{
    bird("characterID=\"1\" playerID=\"0\"", "<Stunnable invincibleDuration=\"1\"/>");
    auto* stunnable = birdNode->getComponent<VarnelGames::Stunnable>();
    listen({"stun", "recover"});
    const glm::vec2 left(-1.0f, 0.0f);
    stunnable->stunByEnvironment(&left);
    EXPECT_LT(birdNode->getComponent<Box2dBody>()->velocity().x, 0.0f) << "knocked back";
    send("enterStunned");
    at(0.2f);
    stunnable->stunByEnvironment(&left); // stunned
    at(0.5f);
    send("exitStunned");
    at(1.4f);
    stunnable->stunByEnvironment(&left); // invincible until 1.5
    at(1.6f);
    stunnable->stunByEnvironment(&left);
    EXPECT_EQ(heard(), (std::vector<std::string>{"stun", "stun"})) << "a hurting stun starts no recovery timer";
    send("enterStunned");
    stunnable->stunByEnvironment(nullptr); // no direction: still no crash, and invincible already
}

TEST_F(LifeTest, SpawnPointsWrapBothWays)
{
    EXPECT_EQ(VarnelGames::SpawnPoint::actual(), nullptr);
    VarnelGames::SpawnPoint::jumpToNext(); // none: nothing
    spawnPoints(3);
    auto name = [] { return std::string(VarnelGames::SpawnPoint::actual()->givenName()); };
    EXPECT_EQ(name(), "spawn1");
    VarnelGames::SpawnPoint::jumpToPrevious();
    EXPECT_EQ(name(), "spawn3");
    VarnelGames::SpawnPoint::jumpToNext();
    VarnelGames::SpawnPoint::jumpToNext();
    EXPECT_EQ(name(), "spawn2");
    Node* rock = make("rock");
    addBody(rock);
    addCircle(rock, 1.0f);
    Singleton<EventManager>::instance()->emitEvent("spawn3", "onEnter", rock->getComponent<Box2dFixture>());
    EXPECT_EQ(name(), "spawn2") << "only a player's bird moves it";
    bird();
    Singleton<EventManager>::instance()->emitEvent("spawn3", "onEnter", birdNode->getComponent<Box2dFixture>());
    EXPECT_EQ(name(), "spawn3");
}

} // namespace
