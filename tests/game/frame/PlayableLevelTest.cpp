// The level base and the campaign level, each through its own wiring in the
// engine's frame on the fake clock: levels loaded by index as `level=N`
// does, the bird seated by its level, keys and pad buttons raised as the
// input layer raises them.
#include "support/LevelHarness.h"
#include "bird/BirdEvents.h"
#include "components/rendering/CameraEvents.h"
#include "core/gameManagement/GameEvents.h"
#include "frame/FrameEvents.h"
#include "grab/GrabEvents.h"
#include "support/LogCapture.h"

#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ColorEnvelopeAffector2.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationController.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/properties/PropertyBase.h"
#include "core/TemplateManager.h"
#include "audio/SoundManager.h"
#include "session/SessionManager.h"
#include "frame/SinglePlayerLevel.h"
#include "frame/SkylumeLevel.h"
#include "grab/Grabber.h"
#include "grab/Shard.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "life/LevelFlowTriggers.h"
#include "life/SpawnPoint.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Counts how often an event fired. `fired` ignores the payload. It is bound through `listen`, so
// the counter must stay alive for as long as its event can fire.
struct Counter {
    int heard = 0;
    void fired(void*) { ++heard; }
};

SessionManager* session()
{
    return Singleton<SessionManager>::instance();
}

GameStateManager* states()
{
    return Singleton<GameStateManager>::instance();
}

// Each test starts from a freshly initialised session and leaves one behind. Participants, arrival
// names, returned and carried shards set by one test therefore never reach the next.
class PlayableLevel : public ::testing::Test {
protected:
    void SetUp() override { session()->init(); }
    void TearDown() override { session()->init(); }

    // Rounds to whole 60 Hz frames: 0.5 s runs 30 frames, 0.2 s runs 12 and 0.6 s runs 36.
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // Null when no level is current or the current one is of another type, so callers on a wrong
    // level fail on a null pointer check or access.
    static SkylumeLevel* level() { return dynamic_cast<SkylumeLevel*>(states()->currentLevel()); }
    static SinglePlayerLevel* campaign() { return dynamic_cast<SinglePlayerLevel*>(states()->currentLevel()); }
    // Gives an empty name rather than null when no level is loaded, so the string comparisons stay
    // valid.
    static const char* levelName() { return states()->currentLevel() ? states()->currentLevel()->name : ""; }
    static Node* hoopoe() { return LevelHarness::node("hoopoe"); }
    // The bird dies, and its death sequence ends with "die" on its node
    // (what the death director raises), which takes its machine into dead.
    static void die()
    {
        session()->getPlayableCharacter(0)->kill(Death::Suicide);
        // The event is addressed to the bird's own path name, so only that node's handlers see it.
        // It is raised after `kill`, while the character already counts as dead.
        Singleton<EventManager>::instance()->emitEvent(LevelHarness::node("hoopoe")->pathName(), BirdEvents::die, nullptr);
    }
    static PlayableCharacter* bird() { return session()->getPlayableCharacter(0); }
    static Box2dBody* body(Node* node) { return node ? node->getComponent<Box2dBody>() : nullptr; }
    static uint32_t frameOf(const char* path)
    {
        // 99 stands for a missing node or sprite, so a missing HUD icon fails a comparison with
        // frame 0 or 1 instead of crashing.
        Node* node = LevelHarness::node(path);
        auto* sprite = node ? node->getComponent<SpriteRenderer>() : nullptr;
        return sprite ? sprite->frame() : 99u;
    }
    static bool isActive(const char* path)
    {
        Node* node = LevelHarness::node(path);
        return node && node->active();
    }
    static void listen(const char* event, Counter* counter)
    {
        // Fetches or registers the named event and connects the counter's method to it.
        Singleton<EventManager>::instance()->registerEvent(event)->connectMethod<Counter, &Counter::fired>(counter);
    }
    // The nodes made from the template "winFireworks" that are alive.
    static std::set<Node*> fireworks()
    {
        std::set<Node*> out;
        // No template means nothing was made from it yet, and the set is empty.
        NodeTemplate* shape = Singleton<TemplateManager>::instance()->getNodeTemplate("winFireworks");
        if (!shape)
            return out;
        for (void* object : shape->linkedObjects) {
            auto* node = static_cast<Node*>(object);
            // The template's linked objects can include nodes already on their way out; only
            // living ones count as fireworks.
            if (!node->isBeingDestroyed())
                out.insert(node);
        }
        return out;
    }

    // A member, so it is built when the fixture is constructed, before `SetUp` resets the session.
    LevelHarness run{LevelHarness::Backend::Recording};
};

// ---- Level base ----

TEST_F(PlayableLevel, TheCamerasZoomWithTheTrackedBirdsSpeedUnlessDisabled)
{
    ASSERT_TRUE(run.loadLevel(23u));
    Camera2D* camera = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->trackNode(), hoopoe()) << "the view follows the bird";
    // A top glide speed of 60 gives the ramp from 6 to 30.
    EXPECT_FLOAT_EQ(camera->zoomSpeedRange().x, 6.0f);
    EXPECT_FLOAT_EQ(camera->zoomSpeedRange().y, 30.0f);
    struct Row {
        float speed;
        float percent;
    };
    // 0 lies below the ramp and gives 0. 18 lies halfway between 6 and 30 and gives 0.5. 40 lies
    // above 30 and clamps to 1.
    for (const Row row : {Row{0.0f, 0.0f}, Row{18.0f, 0.5f}, Row{40.0f, 1.0f}}) {
        // Setting the velocity on the body makes the speed exact without waiting for a physics
        // step.
        body(hoopoe())->setVelocity(glm::vec2(row.speed, 0.0f));
        EXPECT_NEAR(level()->getSpeedZoom(camera), row.percent, 1e-4f) << row.speed;
    }
    // Each frame the view heads for the zoom of the bird's speed: the wide
    // end of its range at full speed.
    body(hoopoe())->setVelocity(glm::vec2(40.0f, 0.0f));
    run.frame();
    EXPECT_NEAR(camera->targetZoom(), camera->zoomRange().y, 1e-3f);

    // While disabled the target zoom must not follow the bird. Stopping the bird would otherwise
    // pull it to the near end.
    Singleton<EventManager>::instance()->emitEvent(CameraEvents::disableSpeedZoom, nullptr);
    const float held = camera->targetZoom();
    body(hoopoe())->setVelocity(glm::vec2(0.0f, 0.0f));
    run.frame();
    EXPECT_FLOAT_EQ(camera->targetZoom(), held) << "held while disabled";
    Singleton<EventManager>::instance()->emitEvent(CameraEvents::enableSpeedZoom, nullptr);
    // After re-enabling, the still bird takes the view to the near end of the zoom range within
    // one frame, to 0.05.
    body(hoopoe())->setVelocity(glm::vec2(0.0f, 0.0f));
    run.frame();
    EXPECT_NEAR(camera->targetZoom(), camera->zoomRange().x, 0.05f) << "back with the slow bird";
}

TEST_F(PlayableLevel, ParticipantsBirdsAreSeatedTheOthersSwitchedOffAndTheAreaZoomSpansTheLiving)
{
    // Two players chose birds 3 and 1 (player ids 0 and 1).
    session()->participants[0] = 2;
    session()->participants[1] = 0;
    ASSERT_TRUE(run.loadLevel(29u)) << "Tag.mp_doublepit";
    run.frame();
    std::vector<PlayableCharacter*> birds;
    for (int n = 1; n <= 5; ++n) {
        Node* node = LevelHarness::node(("player" + std::to_string(n)).c_str());
        ASSERT_NE(node, nullptr);
        birds.push_back(node->getComponent<PlayableCharacter>());
    }
    EXPECT_EQ(birds[2]->playerID(), 0u);
    EXPECT_EQ(birds[0]->playerID(), 1u);
    // The stats are indexed by bird slot and record which player holds that slot.
    EXPECT_EQ(session()->stats[2].playerId, 0u);
    EXPECT_EQ(session()->stats[0].playerId, 1u);
    EXPECT_TRUE(birds[2]->owner->active());
    EXPECT_TRUE(birds[0]->owner->active());
    // Slots 1, 3 and 4 were chosen by nobody, so those birds are switched off.
    for (int off : {1, 3, 4})
        EXPECT_FALSE(birds[off]->owner->active()) << "player" << off + 1;
    // Each participant at the start of its player id.
    EXPECT_NEAR(birds[2]->owner->worldPosition().x, LevelHarness::node("player1startPosition")->worldPosition().x, 0.5f);
    EXPECT_NEAR(birds[0]->owner->worldPosition().x, LevelHarness::node("player2startPosition")->worldPosition().x, 0.5f);

    // A view 40 wide at zoom 1, zoom range (1, 2), aspect 1.6.
    Camera2D* camera = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(camera, nullptr);
    // A 1600 by 1000 viewport gives the 1.6 aspect that the 40 by 25 view size keeps.
    camera->setViewportSize(glm::ivec2(1600, 1000));
    camera->setSize(glm::vec2(40.0f, 25.0f));
    camera->setZoomRange(glm::vec2(1.0f, 2.0f));
    ASSERT_NEAR(camera->aspectRatio(), 1.6f, 1e-4f);
    // Both birds sit at height 10, 24 apart in x, so they differ only across the view.
    body(birds[2]->owner)->setModelPosition(glm::vec2(0.0f, 10.0f));
    body(birds[0]->owner)->setModelPosition(glm::vec2(24.0f, 10.0f));
    const std::vector<PlayableCharacter*> two{birds[2], birds[0]};
    EXPECT_NEAR(level()->getAreaZoom(camera, two), 0.75f, 0.01f);
    // With one of the two dead, a single living bird is left and the zoom is 0, as with an empty
    // list.
    birds[0]->kill(Death::Suicide);
    EXPECT_EQ(level()->getAreaZoom(camera, two), 0.0f) << "one living bird spans nothing";
    EXPECT_EQ(level()->getAreaZoom(camera, {}), 0.0f);
}

TEST_F(PlayableLevel, AWinLogsTheWinnerSetsOffFireworksInItsColourAndLetsThePadGoOnOrReplay)
{
    ASSERT_TRUE(run.loadLevel(42u)) << "the last game level";
    seconds(0.2);
    // Before a win the buttons do nothing.
    run.padUp(0, Joy::Start);
    run.padUp(0, Joy::Select);
    EXPECT_EQ(states()->pendingLevel(), nullptr);
    EXPECT_TRUE(fireworks().empty());

    // The capture only collects what `onWin` logs from here on, so the searches below see the win
    // summary alone.
    LogCapture log;
    level()->onWin(hoopoe());
    const std::string text = log.text();
    ASSERT_NE(text.find("Game Stats"), std::string::npos) << text;
    EXPECT_NE(text.find("Winner!!!"), std::string::npos) << "the summary names the winner: " << text;
    EXPECT_EQ(session()->winner, bird());

    // Fireworks follow each other after 0.2 to 2 s, five at most at once,
    // round the winner and in its colour.
    std::set<PoolHandle> seen;
    for (Node* node : fireworks())
        seen.insert(node->handle);
    ASSERT_EQ(seen.size(), 1u);
    // The first firework counts as made at time 0, the moment of the win.
    std::vector<double> made{0.0};
    double t = 0.0;
    while (t < 14.0) {
        run.frame();
        t += 1.0 / 60.0;
        for (Node* node : fireworks())
            if (seen.insert(node->handle).second)
                made.push_back(t);
        // Checked every frame, so even a brief sixth firework fails at once.
        ASSERT_LE(fireworks().size(), SkylumeLevel::fireworkRing);
    }
    ASSERT_GE(made.size(), 8u);
    for (std::size_t i = 1; i < made.size(); ++i) {
        // The margins of 0.02 and 0.05 allow for the 1/60 s frame step; a gap can only be measured
        // in whole frames.
        EXPECT_GE(made[i] - made[i - 1], 0.2 - 0.02) << i;
        EXPECT_LE(made[i] - made[i - 1], 2.0 + 0.05) << i;
    }
    EXPECT_EQ(fireworks().size(), SkylumeLevel::fireworkRing) << "a ring of five";
    const glm::vec4 colour = bird()->color();
    for (Node* node : fireworks()) {
        EXPECT_LE(std::abs(node->position().x - hoopoe()->worldPosition().x), 40.0f) << "round the winner";
        std::vector<Node*> parts{node};
        node->getDescendants(&parts);
        int envelopes = 0;
        for (Node* part : parts)
            if (auto* envelope = part->getComponent<ColorEnvelopeAffector2>()) {
                ++envelopes;
                // Each colour envelope fades from the winner's colour to the same colour at alpha
                // 0, so every burst dies out in the winner's colour.
                EXPECT_EQ(envelope->settings().targetColor, colour);
                EXPECT_EQ(envelope->settings().endColor, glm::vec4(colour.r, colour.g, colour.b, 0.0f));
            }
        EXPECT_GT(envelopes, 0);
    }

    // Backspace's button replays, Return's goes on: from index 42 to 1.
    run.padUp(0, Joy::Select);
    ASSERT_NE(states()->pendingLevel(), nullptr);
    EXPECT_EQ(states()->pendingLevel()->levelIndex, 42u);
    run.padUp(0, Joy::Start);
    ASSERT_NE(states()->pendingLevel(), nullptr);
    EXPECT_EQ(states()->pendingLevel()->levelIndex, 1u);
    run.frame();
    EXPECT_STREQ(levelName(), "Campaign.sp_tut_pedestal");
    // Leaving ended the fireworks: none come in the next level.
    for (int i = 0; i < 180; ++i) {
        run.frame();
        ASSERT_TRUE(fireworks().empty());
    }
    // In the fresh level no win has happened, so Start queues nothing.
    run.padUp(0, Joy::Start);
    EXPECT_EQ(states()->pendingLevel(), nullptr) << "no win in this level yet";
}

TEST_F(PlayableLevel, BulletTimeSlowsTheGameInRealTimeUnderALowpassThatEndsOpen)
{
    ASSERT_TRUE(run.loadLevel(23u));
    SoundManager* sound = Singleton<SoundManager>::instance();
    // Returns the game time one frame advanced. The harness clock runs 60 frames per real second,
    // so a full-speed step is 1/60.
    auto gameStep = [&] {
        const float before = run.engine().currentTime();
        run.frame();
        return run.engine().currentTime() - before;
    };
    // The lowpass is applied at once, at a cutoff of 700, before any frame runs.
    level()->activateBullettime(0.1f, 1.0f, true);
    EXPECT_FLOAT_EQ(sound->getLowpassCutoff(), 700.0f);
    for (int i = 0; i < 12; ++i)
        gameStep();
    // After 12 frames the game advances less than half a normal step, under 1/120 s per frame.
    EXPECT_LT(gameStep(), 0.5f / 60.0f) << "slowed";
    EXPECT_LT(sound->getLowpassCutoff(), 44100.0f);
    // Done after its second of real time, though far less game time passed.
    for (int i = 0; i < 60; ++i)
        gameStep();
    EXPECT_NEAR(gameStep(), 1.0f / 60.0f, 1e-3f) << "back to full speed";
    EXPECT_GT(sound->getLowpassCutoff(), 40000.0f) << "opened up";
    // Not above 0: nothing.
    level()->activateBullettime(0.0f, 1.0f, true);
    EXPECT_NEAR(gameStep(), 1.0f / 60.0f, 1e-3f);
}

TEST_F(PlayableLevel, TheLoadingScreenFadesOutAsTheLevelStarts)
{
    ASSERT_TRUE(run.loadLevel(1u));
    Node* screen = LevelHarness::node("loadingScreen");
    ASSERT_NE(screen, nullptr);
    auto alpha = [&] {
        std::vector<Component*> parts;
        // Reads the alpha of the first 2D renderer on the screen node. With none found it returns
        // -1, which fails the first expectation.
        screen->getComponentsThatImplement(&parts, static_cast<unsigned>(RenderBase2D::_info.id));
        return parts.empty() ? -1.0f : static_cast<RenderBase2D*>(parts.front())->blendColor().a;
    };
    EXPECT_GT(alpha(), 0.8f) << "black at the start";
    seconds(0.6);
    EXPECT_LT(alpha(), 0.05f) << "gone after half a second";
}

// ---- Campaign ----

TEST_F(PlayableLevel, ACampaignBirdStartsSeatedWithThreeHeartsAndItsLevelsShardIcon)
{
    ASSERT_TRUE(run.loadLevel(15u)) << "Campaign.sp_tut_flight";
    ASSERT_NE(bird(), nullptr);
    EXPECT_EQ(bird()->owner, hoopoe());
    EXPECT_EQ(bird()->playerID(), 0u);
    EXPECT_NEAR(hoopoe()->worldPosition().x, LevelHarness::node("player1startPosition")->worldPosition().x, 0.5f);
    for (const char* heart : {"HUDContainer.HUD.heart0", "HUDContainer.HUD.heart1", "HUDContainer.HUD.heart2"}) {
        EXPECT_TRUE(isActive(heart)) << heart;
        // Frame 1 is the full heart; all three hearts start full.
        EXPECT_EQ(frameOf(heart), 1u) << heart;
    }
    EXPECT_TRUE(isActive("HUDContainer.HUD.shard0"));
    // Frame 1 marks a shard still out, frame 0 one already home, as the next test relies on.
    EXPECT_EQ(frameOf("HUDContainer.HUD.shard0"), 1u) << "its shard is still out";
    EXPECT_FALSE(isActive("HUDContainer.HUD.shard1"));
    EXPECT_FALSE(isActive("HUDContainer.HUD.shard2"));
    EXPECT_FALSE(isActive("HUDContainer.HUDDebugLabel"));
    EXPECT_FALSE(isActive("playerCage"));
}

TEST_F(PlayableLevel, ShardIconsShowTheReturnedShardsAndTheDarkSunShrinksWithTheArea)
{
    // Two of test_pedestal's three shards are home already.
    const char* source = FixedSymbolize("Campaign.test_pedestal");
    for (const char* name : {"shard1", "shard2"})
        session()->addReturnedShard(SessionManager::ShardLevelInfo{source, FixedSymbolize(name), FixedSymbolize("shard")});
    ASSERT_TRUE(run.loadLevel(25u));
    // Two icons show home (frame 0) and the third shows out (frame 1).
    EXPECT_EQ(frameOf("HUDContainer.HUD.shard0"), 0u);
    EXPECT_EQ(frameOf("HUDContainer.HUD.shard1"), 0u);
    EXPECT_EQ(frameOf("HUDContainer.HUD.shard2"), 1u);

    // Five of fifteen shards of the area home: two thirds of the sun left.
    session()->init();
    session()->returnedShards = 5;
    ASSERT_TRUE(run.loadLevel(4u)) << "a level with no shard count of its own";
    ASSERT_EQ(session()->shardsInArea, 15u);
    Node* sun = LevelHarness::node("HUDContainer.HUD.emblem.darkSun");
    ASSERT_NE(sun, nullptr);
    // Worked: 15 - 5 = 10 shards left, and 10/15 = 2/3 of the sun's full scale.
    EXPECT_NEAR(sun->scale().x, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(sun->scale().y, 2.0f / 3.0f, 1e-5f);
}

TEST_F(PlayableLevel, ABirdArrivesAtItsArrivalHeightFacingAwayFromTheOffsetPointsSide)
{
    struct Row {
        const char* node;
        bool flipped;
    };
    for (const Row row : {Row{"fromFlight", false}, Row{"fromNature", true}}) {
        SCOPED_TRACE(row.node);
        session()->arrivalNodeName = FixedSymbolize(row.node);
        session()->arrivalHeight = 5.0f;
        ASSERT_TRUE(run.loadLevel(1u));
        // The facing is set as the level loads, before any frame. The position is checked after
        // one frame.
        EXPECT_EQ(hoopoe()->getComponent<AnimationController>()->isFlipped(), row.flipped);
        run.frame();
        Node* arrival = LevelHarness::node(row.node);
        ASSERT_NE(arrival, nullptr);
        // The expected point takes the offset point's x in the arrival node's own space and the
        // arrival height 5 as y, converted to world space.
        const float x = arrival->getChildByPath("verticalOffsetPoint")->position().x;
        const glm::vec2 expected = arrival->localToGlobal(glm::vec2(x, 5.0f));
        EXPECT_NEAR(hoopoe()->worldPosition().x, expected.x, 0.2f);
        EXPECT_NEAR(hoopoe()->worldPosition().y, expected.y, 0.2f);
    }
    // An arrival node without its offset point: said, and the bird comes
    // out above the node.
    LogCapture log;
    session()->arrivalNodeName = FixedSymbolize("player1startPosition");
    session()->arrivalHeight = 4.0f;
    ASSERT_TRUE(run.loadLevel(15u));
    run.frame();
    // The start node has no offset point, so the problem is logged and the arrival falls back to
    // the node itself.
    EXPECT_TRUE(log.contains("\"player1startPosition\" has no child \"verticalOffsetPoint\"")) << log.text();
    // Without a pedestal in the level, later respawns start there too.
    const glm::vec2 start = LevelHarness::node("player1startPosition")->worldPosition();
    // The start node itself was moved: its height of 10 plus the arrival height of 4. The bird
    // appears there, and respawns use it too.
    EXPECT_NEAR(start.y, 10.0f + 4.0f, 0.01f);
    EXPECT_NEAR(hoopoe()->worldPosition().y, start.y, 0.5f);
}

TEST_F(PlayableLevel, ACarriedShardComesAlongMadeFromItsTemplateElsewhereAndFoundByNameAtHome)
{
    // Source level, node name and template name; the level that loads decides whether to make the
    // shard or find it.
    const SessionManager::ShardLevelInfo carried{FixedSymbolize("Campaign.sp_tut_flight"), FixedSymbolize("shard"),
                                                 FixedSymbolize("shard")};
    session()->carriedShard = carried;
    ASSERT_TRUE(run.loadLevel(1u)) << "the pedestal level";
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(shard, nullptr) << "made from its template";
    EXPECT_STREQ(shard->getComponent<Shard>()->sourceLevelName(), "Campaign.sp_tut_flight") << "it keeps its source";
    EXPECT_LT(glm::length(shard->worldPosition() - LevelHarness::node("hoopoe.head")->worldPosition()), 1.0f);
    // Once placed, the carried shard's node name is cleared in the session, so no later load makes
    // it again.
    EXPECT_EQ(session()->carriedShard.nodeName, nullptr) << "handed over";

    session()->carriedShard = carried;
    ASSERT_TRUE(run.loadLevel(15u)) << "back where it came from";
    std::vector<Component*> shards;
    Singleton<ComponentManager>::instance()->getComponents(shards, Shard::_info.id);
    // In its own level the shard is found by name and moved to the head, not made a second time.
    EXPECT_EQ(shards.size(), 1u) << "the level's own shard, no second one";
    EXPECT_LT(glm::length(LevelHarness::node("shard")->worldPosition() - LevelHarness::node("hoopoe.head")->worldPosition()),
              1.0f);
}

// A bird with a grabber holding the tutorial shard flies into the exit home:
// the shard goes with it into the pedestal level.
TEST_F(PlayableLevel, AShardHeldThroughAnExitArrivesInTheNextLevel)
{
    ASSERT_TRUE(run.loadLevel(15u));
    TiXmlDocument document;
    // A minimal grabbing character: a weightless dynamic body, a sensor radius that feeds the grab
    // trigger, a joint to hold what it grabs and an anchor below its centre.
    document.Parse(R"(<node name="carrier" layer="main">
        <Box2dBody bodyType="dynamic" gravityScale="0"/>
        <Path points="3 0, 0 3, -3 0, 0 -3"/>
        <Box2dFixture name="torso" shapeType="circle" density="1" collisionCategory="player" collisionMask="environment"/>
        <Box2dFixture name="grabberRadius" shapeType="circle" sensor="true"/>
        <Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>
        <Box2dRevoluteJoint name="grabberJoint"/>
        <Grabber/>
        <PlayableCharacter characterID="1"/>
        <node name="grabAnchor" position="0 -1"/>
    </node>)");
    Node* carrier = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
    ASSERT_NE(carrier, nullptr);
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(shard, nullptr);
    // Two units above the shard, inside the grab sensor's reach.
    body(carrier)->setModelPosition(shard->worldPosition() + glm::vec2(0.0f, 2.0f));
    auto* grabber = carrier->getComponent<Grabber>();
    // Addressed to the carrier's path, so only its grabber starts a grab. Ten frames at most allow
    // it to lock on.
    Singleton<EventManager>::instance()->emitEvent("carrier.enterGrab", nullptr);
    for (int i = 0; i < 10 && !grabber->hasTarget(); ++i)
        run.frame();
    ASSERT_TRUE(grabber->hasTarget());
    Node* exit = LevelHarness::node("exitHome");
    ASSERT_NE(exit, nullptr);
    // Five units left of the exit and moving right at 20 per second, it reaches the exit in about
    // a quarter second, well within the 60 frames allowed.
    body(carrier)->setModelPosition(exit->worldPosition() + glm::vec2(-5.0f, 0.0f));
    body(carrier)->setVelocity(glm::vec2(20.0f, 0.0f));
    for (int i = 0; i < 60 && states()->currentLevel()->levelIndex == 15u; ++i)
        run.frame();
    ASSERT_STREQ(levelName(), "Campaign.sp_tut_pedestal");
    Node* arrived = LevelHarness::node("shard");
    ASSERT_NE(arrived, nullptr) << "the held shard came along";
    EXPECT_STREQ(arrived->getComponent<Shard>()->sourceLevelName(), "Campaign.sp_tut_flight");
}

TEST_F(PlayableLevel, ADeathReturnsToThePedestalLevelOrRecoversWithThreeHearts)
{
    ASSERT_TRUE(run.loadLevel(15u)) << "its pedestal level is sp_tut_pedestal";
    die();
    // Half a second after the death the flight level is still current; by 0.7 s the pedestal level
    // has loaded.
    seconds(0.5);
    EXPECT_STREQ(levelName(), "Campaign.sp_tut_flight");
    seconds(0.2);
    EXPECT_STREQ(levelName(), "Campaign.sp_tut_pedestal") << "0.6 s after the death";

    // Told not to go back, or sent to a level that does not exist: the bird
    // recovers where it is with full hearts.
    struct Row {
        const char* pedestalLevel;
        bool dontRespawn;
        const char* said;
    };
    // A 300-character name, which the campaign rejects as no level of its own.
    const std::string endless(300, 'x');
    for (const Row row : {Row{"sp_tut_pedestal", true, nullptr}, Row{"sp_nowhere", false, "\"sp_nowhere\" is no level"},
                          Row{endless.c_str(), false, "is no level of the campaign"}}) {
        SCOPED_TRACE(row.pedestalLevel);
        ASSERT_TRUE(run.loadLevel(15u));
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        config->setValue(config->getEntry("pedestalLevel"), row.pedestalLevel);
        if (row.dontRespawn)
            config->setValue(config->createEntry("dontRespawn", nullptr, nullptr, false, false), "true");
        // Health is set to 1 both on the component and in the session stats, so recovery to 3
        // shows in each.
        auto* health = hoopoe()->getComponent("Health", nullptr, true);
        ASSERT_NE(health, nullptr);
        const uint32_t one = 1;
        health->getProperty("health")->setValue(health, &one);
        session()->stats[0].health = 1;
        LogCapture log;
        die();
        // One second is beyond the 0.6 s at which the first case had already left the level.
        seconds(1.0);
        EXPECT_STREQ(levelName(), "Campaign.sp_tut_flight");
        uint32_t hearts = 0;
        health->getProperty("health")->getValue(health, &hearts);
        EXPECT_EQ(hearts, 3u);
        EXPECT_EQ(session()->stats[0].health, 3u);
        EXPECT_EQ(frameOf("HUDContainer.HUD.heart0"), 1u);
        EXPECT_EQ(frameOf("HUDContainer.HUD.heart2"), 1u);
        if (row.said) {
            EXPECT_TRUE(log.contains(row.said)) << log.text();
        }
    }
}

TEST_F(PlayableLevel, AnActivePedestalClosesTheExitsUntilItIsInactive)
{
    ASSERT_TRUE(run.loadLevel(1u));
    std::vector<Component*> exits;
    // The pedestal level has three exits, each a LoadLevel component.
    Singleton<ComponentManager>::instance()->getComponents(exits, LoadLevel::_info.id);
    ASSERT_EQ(exits.size(), 3u);
    // An active pedestal switches off every exit, and an inactive one switches them all back on.
    Singleton<EventManager>::instance()->emitEvent(GrabEvents::pedestalActive, nullptr);
    for (Component* exit : exits)
        EXPECT_FALSE(exit->active());
    Singleton<EventManager>::instance()->emitEvent(GrabEvents::pedestalInactive, nullptr);
    for (Component* exit : exits)
        EXPECT_TRUE(exit->active());
}

TEST_F(PlayableLevel, AltUpAndAltDownJumpSpawnPointsKillingTheBirdWithCauseThree)
{
    ASSERT_TRUE(run.loadLevel(27u)) << "test_life with its three spawn points";
    const Node* first = SpawnPoint::actual();
    ASSERT_NE(first, nullptr);
    // The spawn point changes and the bird dies at once, before any frame runs.
    run.keyDown(Key::Up, false, true);
    run.keyUp(Key::Up, false, true);
    EXPECT_NE(SpawnPoint::actual(), first);
    EXPECT_TRUE(bird()->isDead());
    EXPECT_EQ(bird()->lastDeathCause(), Death::Suicide);
    seconds(1.0); // a suicide returns after 0.2 s and the 0.5 s indication
    // The bird reappears 25 units above the new spawn point, within 2.
    const glm::vec2 at = SpawnPoint::actual()->worldPosition() + glm::vec2(0.0f, 25.0f);
    EXPECT_LT(glm::length(hoopoe()->worldPosition() - at), 2.0f) << "back at the new spawn point";
    // With three spawn points, one step up then one step down returns to the first.
    run.keyDown(Key::Down, false, true);
    run.keyUp(Key::Down, false, true);
    EXPECT_EQ(SpawnPoint::actual(), first);
    EXPECT_EQ(bird()->lastDeathCause(), Death::Suicide);
}

TEST_F(PlayableLevel, AFullPedestalMergesItsRingOnceAndTheNextCampaignLevelLoads)
{
    Counter merged, finished;
    ASSERT_TRUE(run.loadLevel(25u)) << "test_pedestal: its shards slide home";
    // Listening only after the load means only this level's merge and finish count.
    listen(FrameEvents::mergeFinished, &merged);
    listen(FrameEvents::areaFinished, &finished);
    Node* ring = LevelHarness::node("pedestal.attractTo.progressCircle");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->children().size(), 3u);
    // At most 40 seconds, leaving as soon as the level changes.
    for (int i = 0; i < 60 * 40 && levelName() == std::string("Campaign.test_pedestal"); ++i)
        run.frame();
    EXPECT_EQ(merged.heard, 1) << "one merge for the whole ring";
    EXPECT_EQ(finished.heard, 1);
    EXPECT_STREQ(levelName(), "Campaign.dropGorge") << "the next level of the campaign";
}

// A campaign level over data that has none of what the campaign uses (the
// engine's playground: no template "player", no loading screen, no head-up
// display, no bird, no pedestal): each gap is said and its part left out.
TEST_F(PlayableLevel, ACampaignLevelWithoutItsDataSaysSoAndRuns)
{
    // Registered under "playground" and loaded by its campaign name; the level is given the data
    // set "test".
    ASSERT_TRUE(states()->registerLevel("playground", new SinglePlayerLevel({"test"})));
    LogCapture log;
    ASSERT_TRUE(run.loadLevel("Campaign.playground"));
    seconds(0.5);
    for (const char* said : {"no template \"player\"; the cameras zoom by a glide speed of 60",
                             "has no node \"loadingScreen\"", "no bird of character 0",
                             "no node \"HUDContainer\""})
        EXPECT_TRUE(log.contains(said)) << said << "\n" << log.text();
    // With no pedestal present, these events and a win without a winner must each pass without a
    // crash, and only log.
    Singleton<EventManager>::instance()->emitEvent(GrabEvents::pedestalFull, nullptr);
    Singleton<EventManager>::instance()->emitEvent(GameEvents::jumpToNext, nullptr);
    level()->onWin(nullptr);
    seconds(0.5);
    EXPECT_TRUE(log.contains("without a pedestal ring")) << log.text();
    EXPECT_TRUE(log.contains("Game Stats")) << log.text();
    // Nothing of the win moved the game on, so the playground is still the current level.
    EXPECT_STREQ(levelName(), "Campaign.playground");
}

} // namespace
