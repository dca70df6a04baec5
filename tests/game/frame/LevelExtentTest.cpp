// No playable level lets its bird go for good. Every level of the registry
// that is played (the campaign's and the arenas), run by the engine's frame
// on the fake clock: a bird put beyond its landscape on the left, the right
// and below comes back into play by the level's own rule (the campaign's
// bird dies and comes back at its start; an arena's leaves the view, dies
// as off the screen and comes back near it; in the petrify arenas it is put
// back at its start, a team bird frozen there). An exit at the landscape's edge still
// carries a fast bird on into the next level.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "session/SessionManager.h"
#include "frame/SkylumeLevel.h"
#include "life/LevelFlowTriggers.h"
#include "life/Respawn.h"
#include "life/Ruridur.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

SessionManager* session()
{
    return Singleton<SessionManager>::instance();
}

GameStateManager* states()
{
    return Singleton<GameStateManager>::instance();
}

// The box of the level's ground outline ("ground", in the particle test
// level "floor"), read from its file: the landscape.
struct Box {
    glm::vec2 lo{FLT_MAX};
    glm::vec2 hi{-FLT_MAX};
    bool empty() const { return lo.x > hi.x; }
};

Box groundOf(const std::string& shortName)
{
    Box box;
    const std::string path = std::string(VARNEL_SOURCE_DIR) + "/data/Skylume/levels/" + shortName + ".objects.xml";
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()) || !document.RootElement())
        return box;
    for (const TiXmlElement* node = document.RootElement()->FirstChildElement("node"); node;
         node = node->NextSiblingElement("node")) {
        const char* name = node->Attribute("name");
        const TiXmlElement* outline = node->FirstChildElement("Path");
        const bool landscape = name && (std::strcmp(name, "ground") == 0 || std::strcmp(name, "floor") == 0);
        if (!landscape || !outline || !outline->Attribute("points"))
            continue;
        glm::vec2 at(0.0f);
        if (const char* position = node->Attribute("position"))
            std::sscanf(position, "%f %f", &at.x, &at.y);
        std::string points = outline->Attribute("points");
        for (std::size_t start = 0; start < points.size();) {
            std::size_t end = points.find(',', start);
            if (end == std::string::npos)
                end = points.size();
            glm::vec2 p;
            if (std::sscanf(points.substr(start, end - start).c_str(), "%f %f", &p.x, &p.y) == 2) {
                box.lo = glm::min(box.lo, at + p);
                box.hi = glm::max(box.hi, at + p);
            }
            start = end + 1;
        }
    }
    return box;
}

enum class Side { Left, Right, Below };

const char* sideName(Side side)
{
    return side == Side::Left ? "left" : side == Side::Right ? "right" : "below";
}

struct Counter {
    int heard = 0;
    void fired(void*) { ++heard; }
};

class LevelExtent : public ::testing::Test {
protected:
    void SetUp() override { session()->init(); }
    void TearDown() override { session()->init(); }

    static Box2dBody* body(PlayableCharacter* bird) { return bird->owner->getComponent<Box2dBody>(); }

    // Well past the landscape on that side, at the bird's own height (or
    // under its own place), at rest. In a match whose rule is the off-screen
    // death, also past the widest view: a bird the players still see at the
    // view's edge is in play.
    static void putBeyond(PlayableCharacter* bird, const Box& ground, Side side, bool pastTheView)
    {
        const float beyond = pastTheView ? 250.0f : 100.0f;
        glm::vec2 at = bird->owner->worldPosition();
        if (side == Side::Left)
            at.x = ground.lo.x - beyond;
        else if (side == Side::Right)
            at.x = ground.hi.x + beyond;
        else
            at.y = ground.lo.y - beyond;
        body(bird)->setModelPosition(at);
        body(bird)->setVelocity(glm::vec2(0.0f));
    }

    static bool insideLandscape(PlayableCharacter* bird, const Box& ground)
    {
        const glm::vec2 at = bird->owner->worldPosition();
        return at.x >= ground.lo.x && at.x <= ground.hi.x && at.y >= ground.lo.y;
    }

    // In play again: back over the landscape and alive, respawned; or, in
    // the petrify arenas, a team bird frozen back there.
    static bool backInPlay(PlayableCharacter* bird, const Box& ground)
    {
        if (!bird->owner->active() || !insideLandscape(bird, ground))
            return false;
        if (const auto* petrify = bird->owner->getComponent<Ruridur>(); petrify && petrify->petrified())
            return true;
        const auto* respawn = bird->owner->getComponent<Respawn>();
        return !bird->isDead() && (!respawn || respawn->isInGame());
    }

    // Frames of 0.05 s until the bird is back in play; the game seconds
    // that took, or a negative number after `limit` seconds.
    double untilBackInPlay(PlayableCharacter* bird, const Box& ground, double limit)
    {
        double played = 0.0;
        while (played < limit) {
            run.frame(0.05);
            played += run.engine().frameTime();
            if (backInPlay(bird, ground))
                return played;
        }
        return -1.0;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(LevelExtent, EveryPlayableLevelBringsABirdPutBeyondItsLandscapeBackIntoPlay)
{
    uint32_t playable = 0;
    for (uint32_t index = 0; index < SkylumeLevel::gameLevelCount; ++index) {
        const std::string full = states()->levelName(index);
        SCOPED_TRACE(full + " (" + std::to_string(index) + ")");
        session()->init();
        ASSERT_TRUE(run.loadLevel(index));
        if (!dynamic_cast<SkylumeLevel*>(states()->currentLevel()))
            continue; // the intro and the menus
        ++playable;
        const Box ground = groundOf(full.substr(full.find('.') + 1));
        ASSERT_FALSE(ground.empty()) << "every playable level has its ground outline";
        run.play(0.3, 0.05);

        // Player 0's bird on every side; in the petrify arenas (where it is
        // the petrifier) also a team bird, which the mode freezes instead.
        const bool petrify = session()->ruridurMode;
        const bool offScreenRule = session()->isMultiplayer && !petrify;
        std::vector<uint32_t> players{0};
        if (petrify)
            players.push_back(1);
        for (uint32_t player : players) {
            PlayableCharacter* bird = session()->getPlayableCharacter(session()->participants[player]);
            ASSERT_NE(bird, nullptr) << "player " << player;
            for (Side side : {Side::Left, Side::Right, Side::Below}) {
                SCOPED_TRACE(std::string("player ") + std::to_string(player) + ", " + sideName(side));
                if (offScreenRule && side != Side::Left) {
                    // A death may have won the round, after which no bird
                    // dies: each side gets a round of its own.
                    session()->init();
                    ASSERT_TRUE(run.loadLevel(index));
                    run.play(0.3, 0.05);
                    bird = session()->getPlayableCharacter(session()->participants[player]);
                    ASSERT_NE(bird, nullptr);
                }
                ASSERT_TRUE(backInPlay(bird, ground)) << "in play before it is put out";
                putBeyond(bird, ground, side, offScreenRule);
                ASSERT_FALSE(insideLandscape(bird, ground));
                // The campaign's bird is back within a second, an arena's
                // after its off-screen countdown (3 s) and its respawn wait
                // (longer with each death).
                EXPECT_GE(untilBackInPlay(bird, ground, 12.0), 0.0)
                    << "the bird stays out of the world: at " << bird->owner->worldPosition().x << ", "
                    << bird->owner->worldPosition().y << (bird->isDead() ? ", dead" : "")
                    << (bird->owner->active() ? "" : ", switched off");
                if (!backInPlay(bird, ground) || bird->isDead())
                    break; // gone, or frozen by the petrify rule
                run.play(0.3, 0.05);
            }
        }
    }
    EXPECT_EQ(playable, 41u) << "levels 1 to 42 but the menus (28)";
}

TEST_F(LevelExtent, AFastBirdThroughAnExitAtTheEdgeGoesOnIntoTheNextLevel)
{
    // The way home of the tutorial's flight area lies at the landscape's
    // right edge; the bird flies on out of the world while the next level
    // loads, and does not die there.
    ASSERT_TRUE(run.loadLevel(15u)) << "Campaign.sp_tut_flight";
    run.play(0.3, 0.05);
    PlayableCharacter* bird = session()->getPlayableCharacter(0);
    ASSERT_NE(bird, nullptr);
    Counter deaths;
    Singleton<EventManager>::instance()
        ->registerEvent(bird->owner->pathName(), BirdEvents::death)
        ->connectMethod<Counter, &Counter::fired>(&deaths);
    body(bird)->setModelPosition(glm::vec2(110.0f, 0.0f));
    double played = 0.0;
    while (played < 2.0 && std::strcmp(states()->currentStateName(), "Campaign.sp_tut_flight") == 0) {
        body(bird)->setVelocity(glm::vec2(200.0f, 0.0f));
        run.frame(1.0 / 60.0);
        played += run.engine().frameTime();
    }
    EXPECT_STREQ(states()->currentStateName(), "Campaign.sp_tut_pedestal");
    EXPECT_EQ(deaths.heard, 0);
    Singleton<EventManager>::instance()->disconnectReceiver(&deaths);
}

} // namespace

namespace {

// The level object outlives its visit: the flight area left through its
// exit, entered again, brings a bird put beyond its landscape back into
// play as on the first visit.
TEST_F(LevelExtent, AnAreaLeftThroughItsExitKeepsItsBirdInTheWorldWhenEnteredAgain)
{
    ASSERT_TRUE(run.loadLevel("Campaign.sp_tut_flight"));
    run.play(0.3, 0.05);
    PlayableCharacter* bird = session()->getPlayableCharacter(0);
    ASSERT_NE(bird, nullptr);
    body(bird)->setModelPosition(glm::vec2(110.0f, 0.0f));
    double played = 0.0;
    while (played < 2.0 && std::strcmp(states()->currentStateName(), "Campaign.sp_tut_flight") == 0) {
        body(bird)->setVelocity(glm::vec2(200.0f, 0.0f));
        run.frame(1.0 / 60.0);
        played += run.engine().frameTime();
    }
    ASSERT_STREQ(states()->currentStateName(), "Campaign.sp_tut_pedestal") << "left through the exit";

    ASSERT_TRUE(run.loadLevel("Campaign.sp_tut_flight"));
    run.play(0.3, 0.05);
    bird = session()->getPlayableCharacter(0);
    ASSERT_NE(bird, nullptr);
    const Box ground = groundOf("sp_tut_flight");
    ASSERT_TRUE(backInPlay(bird, ground));
    putBeyond(bird, ground, Side::Left, false);
    EXPECT_GE(untilBackInPlay(bird, ground, 5.0), 0.0) << "the bird stays out of the world";
}

} // namespace

namespace {

// The landscape as the running level holds it: the solid fixtures of the
// category "environment" on its enabled static bodies, and its exits.
Box landscapeInWorld()
{
    Box box;
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    const uint16_t environment = physics->collisionCategory("environment");
    auto grow = [&box](const b2Body& body, bool solidEnvironmentOnly, uint16_t category) {
        for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            if (solidEnvironmentOnly && (fixture->IsSensor() || !(fixture->GetFilterData().categoryBits & category)))
                continue;
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
                b2AABB aabb;
                fixture->GetShape()->ComputeAABB(&aabb, body.GetTransform(), child);
                box.lo = glm::min(box.lo, glm::vec2(aabb.lowerBound.x, aabb.lowerBound.y));
                box.hi = glm::max(box.hi, glm::vec2(aabb.upperBound.x, aabb.upperBound.y));
            }
        }
    };
    for (const b2Body* body = physics->world()->GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_staticBody && body->IsEnabled())
            grow(*body, true, environment);
    std::vector<Component*> exits;
    Singleton<ComponentManager>::instance()->getComponents(exits, LoadLevel::_info.id);
    for (Component* exit : exits)
        if (Box2dBody* body = exit->owner ? exit->owner->getComponent<Box2dBody>() : nullptr; body && body->body())
            grow(*body->body(), false, 0);
    return box;
}

// A bird may stray up to 60 units past the landscape on its sides and
// below it and stays in play there; a little farther the level's own rule
// takes it (the campaign's bird dies, a petrify arena's team bird is
// frozen at its start). Held in each place for a second, at rest.
struct MarginCase {
    const char* name;
    const char* level;
    uint32_t player;
    Side side;
};

class WorldMargin : public LevelExtent, public ::testing::WithParamInterface<MarginCase> {
protected:
    // The bird's deaths while it is held `beyond` past the landscape on the
    // side for up to a second (ending at the first).
    int deathsHeld(PlayableCharacter* bird, const Box& land, Side side, float beyond)
    {
        glm::vec2 at = bird->owner->worldPosition();
        if (side == Side::Left)
            at.x = land.lo.x - beyond;
        else if (side == Side::Right)
            at.x = land.hi.x + beyond;
        else
            at.y = land.lo.y - beyond;
        Counter deaths;
        Singleton<EventManager>::instance()
            ->registerEvent(bird->owner->pathName(), BirdEvents::death)
            ->connectMethod<Counter, &Counter::fired>(&deaths);
        for (int i = 0; i < 60 && deaths.heard == 0; ++i) {
            body(bird)->setModelPosition(at);
            body(bird)->setVelocity(glm::vec2(0.0f));
            run.frame();
        }
        Singleton<EventManager>::instance()->disconnectReceiver(&deaths);
        return deaths.heard;
    }
};

TEST_P(WorldMargin, ABirdWithinSixtyUnitsPastTheLandscapeStaysInPlayAndOneFartherIsTaken)
{
    const MarginCase& c = GetParam();
    ASSERT_TRUE(run.loadLevel(c.level));
    run.play(0.3, 0.05);
    PlayableCharacter* bird = session()->getPlayableCharacter(session()->participants[c.player]);
    ASSERT_NE(bird, nullptr);
    const Box land = landscapeInWorld();
    ASSERT_FALSE(land.empty());
    for (float beyond : {5.0f, 30.0f, 55.0f}) {
        EXPECT_EQ(deathsHeld(bird, land, c.side, beyond), 0) << beyond << " units past it";
        EXPECT_FALSE(bird->isDead()) << beyond << " units past it";
    }
    EXPECT_EQ(deathsHeld(bird, land, c.side, 70.0f), 1) << "70 units past it";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WorldMargin,
    ::testing::Values(MarginCase{"CampaignLeft", "Campaign.sp_forst_fog", 0, Side::Left},
                      MarginCase{"CampaignRight", "Campaign.sp_forst_fog", 0, Side::Right},
                      MarginCase{"CampaignBelow", "Campaign.sp_forst_fog", 0, Side::Below},
                      MarginCase{"PetrifyTeamBirdRight", "Ruridur.mp_4stone", 1, Side::Right},
                      MarginCase{"PetrifyTeamBirdBelow", "Ruridur.mp_4stone", 1, Side::Below}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
