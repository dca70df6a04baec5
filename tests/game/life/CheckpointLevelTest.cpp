// The campaign's checkpoints in the levels that have them, run by the
// engine's frame on the fake clock: a cresset lit with the beacon's fire is
// where the bird comes back after a death and where Alt+Up sends it, and a
// lit cresset does not burn the player's own bird.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "core/EventManager.h"
#include "fire/Burnable.h"
#include "fire/Cresset.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "life/SpawnPoint.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class CheckpointLevel {
public:
    explicit CheckpointLevel(unsigned level)
    {
        loaded = run.loadLevel(level);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        bird = LevelHarness::node("hoopoe");
        character = bird ? bird->getComponent<PlayableCharacter>() : nullptr;
        body = bird ? bird->getComponent<Box2dBody>() : nullptr;
        if (bird)
            Singleton<EventManager>::instance()
                ->getEvent(bird->pathName(), BirdEvents::burnDeath)
                ->connectMethod<CheckpointLevel, &CheckpointLevel::burnt>(this);
        run.frame();
    }
    bool ready() const { return loaded && character && body; }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // Alt+Up, as the player presses it.
    void altUp()
    {
        run.keyDown(Key::Up, false, true);
        run.frame();
        run.keyUp(Key::Up, false, true);
    }
    // Holding d beside the beacon on its stone, Left for 1.5 s, d let go:
    // the bird has it.
    bool takeBeacon(Beacon* beacon)
    {
        body->setModelPosition(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
        body->setVelocity(glm::vec2(0.0f));
        run.keyDown(Key::D);
        run.keyDown(Key::Left);
        seconds(1.5);
        run.keyUp(Key::Left);
        run.keyUp(Key::D);
        for (int i = 0; i < 180 && beacon->holder() != bird; ++i)
            run.frame();
        return beacon->holder() == bird;
    }
    // The fire of the named node comes to the carried beacon until the
    // burnable catches, and goes home again.
    bool bringFire(const char* name, Beacon* beacon, Burnable* catches)
    {
        Node* fire = LevelHarness::node(name);
        Box2dBody* bowl = fire ? fire->getComponent<Box2dBody>() : nullptr;
        if (!bowl)
            return false;
        const glm::vec2 home = bowl->position();
        bowl->setPosition(beacon->owner->worldPosition() - glm::vec2(0.0f, 4.0f));
        for (int i = 0; i < 30 && !catches->isBurning(); ++i)
            run.frame();
        bowl->setPosition(home);
        run.frame();
        return catches->isBurning();
    }
    glm::vec2 above(Node* spawn) const { return spawn->worldPosition() + glm::vec2(0.0f, SpawnPoint::birdHeight); }

    LevelHarness run{LevelHarness::Backend::Recording};
    bool loaded = false;
    Node* bird = nullptr;
    PlayableCharacter* character = nullptr;
    Box2dBody* body = nullptr;
    int burns = 0;

private:
    void burnt(void*) { ++burns; }
};

// The first cresset of the level whose fire is out: one the player lights.
Node* unlitCresset()
{
    for (const char* name : {"cresset1", "cresset2", "cresset3"})
        if (Node* node = LevelHarness::node(name))
            if (!node->getComponent<Cresset>()->isBurning())
                return node;
    return nullptr;
}

struct CheckpointCase {
    unsigned level;
    const char* name;
    const char* beaconLighter; // null: the level's start point
};

void PrintTo(const CheckpointCase& c, std::ostream* out)
{
    *out << c.name;
}

class LitCheckpoint : public ::testing::TestWithParam<CheckpointCase> {};

// A cresset lit with the beacon's fire becomes the checkpoint: burnt in the
// beacon's fire the bird comes back 25 above it, and Alt+Up takes it on to
// the spawn point after it.
TEST_P(LitCheckpoint, IsWhereTheBirdComesBackAfterABurnAndAltUpGoesOnFromIt)
{
    const CheckpointCase& c = GetParam();
    CheckpointLevel level(c.level);
    ASSERT_TRUE(level.ready()) << c.name;
    Beacon* beacon = Beacon::get();
    ASSERT_NE(beacon, nullptr) << "the beacon on its stone";
    Burnable* beaconFire = beacon->owner->getComponent<Burnable>();
    Node* checkpoint = unlitCresset();
    ASSERT_NE(checkpoint, nullptr) << "a cresset to light";
    Burnable* checkpointFire = checkpoint->getComponent<Burnable>();

    ASSERT_TRUE(level.takeBeacon(beacon));
    Node* lighter = c.beaconLighter ? LevelHarness::node(c.beaconLighter) : SpawnPoint::actual();
    ASSERT_NE(lighter, nullptr);
    ASSERT_TRUE(level.bringFire(lighter->pathName(), beacon, beaconFire)) << "the beacon caught fire";
    ASSERT_TRUE(level.bringFire(checkpoint->pathName(), beacon, checkpointFire)) << "the beacon lit the cresset";
    EXPECT_EQ(SpawnPoint::actual(), checkpoint);

    // d again lets the beacon go; then the bird flies into its fire.
    level.run.keyDown(Key::D);
    level.run.frame();
    level.run.keyUp(Key::D);
    level.seconds(0.5);
    ASSERT_NE(beacon->holder(), level.bird) << "let go";
    ASSERT_TRUE(beaconFire->isBurning());
    level.body->setModelPosition(beacon->owner->worldPosition() + glm::vec2(0.0f, 1.0f));
    level.body->setVelocity(glm::vec2(0.0f));
    for (int i = 0; i < 30 && level.burns == 0; ++i)
        level.run.frame();
    ASSERT_EQ(level.burns, 1) << "burnt in the beacon's fire";
    level.seconds(1.5);
    EXPECT_FALSE(level.character->isDead());
    // Put back upright from where it fell turned round, the rig settles on its
    // joints and the bird idles on a little: up to a unit and a half.
    EXPECT_NEAR(level.body->position().x, level.above(checkpoint).x, 1.5f) << "back at the lit checkpoint";
    EXPECT_NEAR(level.body->position().y, level.above(checkpoint).y, 1.5f);

    level.altUp();
    Node* next = SpawnPoint::actual();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, checkpoint) << "the next spawn point";
    level.seconds(1.5);
    EXPECT_NEAR(level.body->position().x, level.above(next).x, 1.0f) << "Alt+Up: at the spawn point it chose";
    EXPECT_NEAR(level.body->position().y, level.above(next).y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(CampaignLevels, LitCheckpoint,
                         ::testing::Values(CheckpointCase{20u, "sp_forst_fog", "brazier"},
                                           CheckpointCase{27u, "test_life", nullptr},
                                           CheckpointCase{40u, "copyPasteKarst", "brazier"},
                                           CheckpointCase{42u, "sp_karst_flowStone", "brazier"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
    unsigned level;
    const char* name;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << c.name;
}

class CheckpointByAltUp : public ::testing::TestWithParam<LevelCase> {};

// Before any checkpoint is reached the bird comes back where it started;
// Alt+Up makes the next spawn point current and the bird dies and comes
// back there, also where the only one is the level's start point.
TEST_P(CheckpointByAltUp, TheBirdComesBackAtTheSpawnPointItChose)
{
    const LevelCase& c = GetParam();
    CheckpointLevel level(c.level);
    ASSERT_TRUE(level.ready()) << c.name;
    ASSERT_GT(SpawnPoint::count(), 0u);
    EXPECT_EQ(SpawnPoint::reached(), nullptr) << "nothing reached at the start";

    level.altUp();
    Node* chosen = SpawnPoint::actual();
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(level.character->isDead());
    level.seconds(1.5);
    EXPECT_FALSE(level.character->isDead());
    EXPECT_NEAR(level.body->position().x, level.above(chosen).x, 1.0f);
    EXPECT_NEAR(level.body->position().y, level.above(chosen).y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(CampaignLevels, CheckpointByAltUp,
                         ::testing::Values(LevelCase{12u, "sp_karst_gorge"}, LevelCase{20u, "sp_forst_fog"},
                                           LevelCase{27u, "test_life"}, LevelCase{40u, "copyPasteKarst"},
                                           LevelCase{42u, "sp_karst_flowStone"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LitCresset : public ::testing::TestWithParam<LevelCase> {};

// The player's bird rests in the fire of its lit start point for seconds and
// neither burns nor dies.
TEST_P(LitCresset, DoesNotBurnTheCampaignBird)
{
    const LevelCase& c = GetParam();
    CheckpointLevel level(c.level);
    ASSERT_TRUE(level.ready()) << c.name;
    Node* lit = SpawnPoint::actual();
    ASSERT_NE(lit, nullptr);
    ASSERT_TRUE(lit->getComponent<Cresset>()->isBurning()) << "the start point burns from the start";
    Burnable* feathers = level.bird->getComponent<Burnable>();
    ASSERT_NE(feathers, nullptr) << "the shared bird template can burn";

    // Put in the middle of the bowl's fire, it idles there, sinking onto the bowl.
    const glm::vec2 inFire = lit->worldPosition() + glm::vec2(0.0f, 4.0f);
    level.body->setModelPosition(inFire);
    level.body->setVelocity(glm::vec2(0.0f));
    for (int i = 0; i < 4 * 60; ++i) {
        level.run.frame();
        ASSERT_EQ(level.burns, 0) << "burnt after " << i << " frames";
    }
    EXPECT_LT(glm::distance(level.body->position(), inFire), 4.0f) << "still in the fire";
    EXPECT_FALSE(feathers->isBurning());
    EXPECT_FALSE(level.character->isDead());
    EXPECT_TRUE(lit->getComponent<Cresset>()->isBurning()) << "and the bowl burns on";
}

INSTANTIATE_TEST_SUITE_P(CampaignLevels, LitCresset,
                         ::testing::Values(LevelCase{20u, "sp_forst_fog"}, LevelCase{27u, "test_life"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
