// The head-up display components: a sprite shown and hidden on events, and
// the pedestal's ring of triangles with its first-tick fill.
#include "session/SessionManager.h"
#include "grab/GrabEvents.h"
#include "hud/ShardProgressCircle.h"
#include "hud/ShowSprite.h"

#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "core/ConfigurationManager.h"
#include "core/TemplateManager.h"
#include "game/bird/BirdFixture.h"
#include "support/LogCapture.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

using namespace VRN;
using VarnelGames::SessionManager;
using VarnelGames::ShardProgressCircle;
using VarnelGames::ShowSprite;
namespace GrabEvents = VarnelGames::GrabEvents;

namespace {

// Counts matches that do not overlap, because each search restarts after the end of the last
// match: "aaaa" holds "aa" twice.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

class ShowSpriteTest : public BirdFixture {
protected:
    // A sign with one sprite, its ShowSprite set from the attributes, loaded.
    ShowSprite* sign(const std::string& attributes)
    {
        node = make("sign");
        sprite = add<SpriteRenderer>(node, "<SpriteRenderer/>");
        auto* show = add<ShowSprite>(node, ("<ShowSprite " + attributes + "/>").c_str());
        loadLevel(node);
        return show;
    }
    // The checks read visibility straight after emitting, so they rely on handlers running inside
    // emitEvent.
    static void send(const char* name) { Singleton<EventManager>::instance()->emitEvent(name, nullptr); }

    Node* node = nullptr;
    SpriteRenderer* sprite = nullptr;
};

TEST_F(ShowSpriteTest, ShownAndHiddenByItsEventsAndDeafWhileInactive)
{
    ShowSprite* show = sign(R"(showEventName="pedestalFull" hideEventName="pedestalInactive")");
    ASSERT_EQ(show->sprite(), sprite);
    show->setActive(true);
    EXPECT_FALSE(sprite->visible()) << "hidden after activation with a show event";
    send(GrabEvents::pedestalFull);
    EXPECT_TRUE(sprite->visible());
    send(GrabEvents::pedestalInactive);
    EXPECT_FALSE(sprite->visible());

    // Shown first, so that the deactivation below has something to hide.
    send(GrabEvents::pedestalFull);
    show->setActive(false);
    EXPECT_FALSE(sprite->visible()) << "deactivation hides";
    send(GrabEvents::pedestalFull);
    EXPECT_FALSE(sprite->visible()) << "deaf while inactive";
    show->setActive(true);
    send(GrabEvents::pedestalFull);
    EXPECT_TRUE(sprite->visible()) << "hears again once active";
}

TEST_F(ShowSpriteTest, ASignSwitchedOffInItsDataIsHiddenAndDeafUntilSwitchedOn)
{
    ShowSprite* show = sign(R"(active="false" showEventName="pedestalFull" hideEventName="pedestalInactive")");
    EXPECT_FALSE(sprite->visible());
    send(GrabEvents::pedestalFull);
    EXPECT_FALSE(sprite->visible()) << "deaf while inactive";
    show->setActive(true);
    send(GrabEvents::pedestalFull);
    EXPECT_TRUE(sprite->visible());
}

TEST_F(ShowSpriteTest, WithoutAShowEventActivationLeavesTheSpriteAlone)
{
    ShowSprite* show = sign(R"(hideEventName="pedestalInactive")");
    EXPECT_TRUE(sprite->visible());
    show->setActive(true);
    EXPECT_TRUE(sprite->visible());
    send(GrabEvents::pedestalInactive);
    EXPECT_FALSE(sprite->visible());
}

TEST_F(ShowSpriteTest, OneEventForBothShowsUntilAReactivationMakesItHide)
{
    // With one event for both, the result depends on the order the handlers were connected. The
    // test pins the outcomes: visible after the first send, then hidden after a reactivation, even
    // when the sprite was made visible by hand.
    ShowSprite* show = sign(R"(showEventName="toggle" hideEventName="toggle")");
    EXPECT_FALSE(sprite->visible()) << "a sign waiting for its show event starts hidden";
    send("toggle");
    EXPECT_TRUE(sprite->visible()) << "the show handler connected first";
    show->setActive(false);
    show->setActive(true);
    send("toggle");
    EXPECT_FALSE(sprite->visible()) << "after a reactivation the hide handler connected first";
    sprite->setVisible(true);
    send("toggle");
    EXPECT_FALSE(sprite->visible());
}

TEST_F(ShowSpriteTest, ASpriteNameThatNamesNoSpriteLogsOnceAndStaysInert)
{
    LogCapture log;
    // spriteName names no renderer, so sprite() is null, one line is logged, and the sign's own
    // renderer keeps its default visibility through the events and reactivation below.
    ShowSprite* show = sign(R"(spriteName="missing" showEventName="pedestalFull")");
    EXPECT_EQ(show->sprite(), nullptr);
    EXPECT_EQ(occurrences(log.text(), "no sprite renderer \"missing\""), 1u) << log.text();
    send(GrabEvents::pedestalFull);
    show->setActive(false);
    show->setActive(true);
    EXPECT_TRUE(sprite->visible()) << "the other sprite is never touched";
}

// progressTriangle carries an "animation" child with a five-state machine and a NodeAnimator.
// bareTriangle has no children and serves the case of triangles without animation.
constexpr const char* kTriangle = R"(<templates>
    <node templateName="progressTriangle">
        <node name="animation">
            <AnimationStateMachine useDynamicStates="true" allStates="empty, full, merge, charge, final"/>
            <NodeAnimator/>
        </node>
    </node>
    <node templateName="bareTriangle"/>
</templates>)";

class ShardProgressCircleTest : public BirdFixture {
protected:
    void SetUp() override
    {
        BirdFixture::SetUp();
        Singleton<SessionManager>::instance()->init();
        TiXmlDocument document;
        document.Parse(kTriangle);
        Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "global");
    }
    // Clearing templates and configuration keeps the shardsInArea entry and the parsed templates
    // from leaking into later tests.
    void TearDown() override
    {
        Singleton<TemplateManager>::instance()->clear();
        Singleton<ConfigurationManager>::instance()->clear(false);
        Singleton<SessionManager>::instance()->init();
        BirdFixture::TearDown();
    }
    // Creates a level-scoped "shardsInArea" entry and sets it to the given count string.
    static void shardsInArea(const char* count)
    {
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        config->setValue(config->createEntry("shardsInArea", nullptr, "level", false, false), count);
    }
    ShardProgressCircle* ring(const char* attributes = "")
    {
        // The static counter gives every ring a new node name (progressCircle1, progressCircle2,
        // and so on) across calls and tests.
        static int rings = 0;
        Node* node = make(("progressCircle" + std::to_string(++rings)).c_str());
        auto* circle = add<ShardProgressCircle>(node, (std::string("<ShardProgressCircle ") + attributes + "/>").c_str());
        loadLevel(node);
        return circle;
    }
    static Node* animationOf(ShardProgressCircle* circle, std::size_t i)
    {
        return circle->owner->children()[i]->getChildBySymbol(Symbolize("animation"), false);
    }
    static const char* stateOf(ShardProgressCircle* circle, std::size_t i)
    {
        auto* machine = animationOf(circle, i)->getComponent<AnimationStateMachine>();
        const char* name = machine ? machine->currentStateName() : nullptr;
        return name ? name : "";
    }
    static NodeAnimator* animatorOf(ShardProgressCircle* circle, std::size_t i)
    {
        return animationOf(circle, i)->getComponent<NodeAnimator>();
    }
};

TEST_F(ShardProgressCircleTest, TheRingSitsOnItsRadiusFromTheTopClockwise)
{
    struct Case {
        const char* count;
        std::vector<glm::vec3> triangles; // x, y, rotation
    };
    // Triangles sit on radius 5, starting at the top and going clockwise. For 3 the step is 120°,
    // giving (5·sin120°, 5·cos120°) = (4.33, -2.5) with rotation kept at 0. For 5 the step is 72°,
    // giving (4.7553, 1.5451) with rotation -1.2566 rad. With no entry, three triangles are
    // expected.
    const std::vector<Case> cases = {
        {"3", {{0.0f, 5.0f, 0.0f}, {4.33f, -2.5f, 0.0f}, {-4.33f, -2.5f, 0.0f}}},
        {"5",
         {{0.0f, 5.0f, 0.0f},
          {4.7553f, 1.5451f, -1.2566f},
          {2.9389f, -4.0451f, -2.5133f},
          {-2.9389f, -4.0451f, -3.7699f},
          {-4.7553f, 1.5451f, -5.0265f}}},
        {nullptr, {{0.0f, 5.0f, 0.0f}, {4.33f, -2.5f, 0.0f}, {-4.33f, -2.5f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "no entry");
        // Cleared for every case so the previous case's count does not carry over.
        Singleton<ConfigurationManager>::instance()->clear(false);
        if (c.count)
            shardsInArea(c.count);
        ShardProgressCircle* circle = ring();
        ASSERT_EQ(circle->triangleCount(), c.triangles.size());
        for (std::size_t i = 0; i < c.triangles.size(); ++i) {
            const Node* triangle = circle->owner->children()[i];
            EXPECT_NEAR(triangle->position().x, c.triangles[i].x, 1e-3f) << i;
            EXPECT_NEAR(triangle->position().y, c.triangles[i].y, 1e-3f) << i;
            EXPECT_NEAR(triangle->rotation(), c.triangles[i].z, 1e-3f) << i;
            EXPECT_FALSE(triangle->active()) << "built empty and switched off";
        }
    }
}

TEST_F(ShardProgressCircleTest, ShardsAlreadyHomeFillTheirTrianglesInTheFirstTickInStep)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    // Two shards are already returned before the ring loads, so slots 0 and 1 should fill on the
    // first tick and slot 2 should not.
    session->addReturnedShard(SessionManager::ShardLevelInfo{FixedSymbolize("a"), FixedSymbolize("s1"), nullptr});
    session->addReturnedShard(SessionManager::ShardLevelInfo{FixedSymbolize("a"), FixedSymbolize("s2"), nullptr});
    ShardProgressCircle* circle = ring();
    // The animators are forwarded to 1, 2 and 3 so they differ. After the tick, slot 0 has taken
    // slot 1's start time and slot 1 matches slot 0, which puts them in step.
    for (std::size_t i = 0; i < 3; ++i)
        animatorOf(circle, i)->forwardTo(static_cast<float>(i + 1));
    const float start1 = animatorOf(circle, 1)->startTime();
    EXPECT_TRUE(circle->active());
    TestSupport::engineTick();
    EXPECT_STREQ(stateOf(circle, 0), "full");
    EXPECT_STREQ(stateOf(circle, 1), "full");
    EXPECT_STRNE(stateOf(circle, 2), "full");
    EXPECT_EQ(animatorOf(circle, 0)->startTime(), start1) << "the first triangle follows the second";
    EXPECT_EQ(animatorOf(circle, 1)->startTime(), animatorOf(circle, 0)->startTime()) << "the others the first";
    EXPECT_FALSE(circle->active()) << "the component switches itself off";

    // Even when reactivated with a third shard returned, the ring does not fill again; the fill
    // happens once per load.
    circle->setActive(true);
    session->addReturnedShard(SessionManager::ShardLevelInfo{FixedSymbolize("a"), FixedSymbolize("s3"), nullptr});
    TestSupport::engineTick();
    EXPECT_STRNE(stateOf(circle, 2), "full") << "no second fill before the next load";

    // A direct setTriangleFull also puts slot 2 in step with slot 0's start time.
    circle->setTriangleFull(2);
    EXPECT_EQ(animatorOf(circle, 2)->startTime(), animatorOf(circle, 0)->startTime());
}

TEST_F(ShardProgressCircleTest, FinalizeLeavesTheFirstTriangleInFinal)
{
    shardsInArea("5");
    ShardProgressCircle* circle = ring();
    // The owner is activated first, since triangles are built switched off.
    circle->owner->setActive(true);
    circle->setAllTrianglesState("merge");
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_STREQ(stateOf(circle, i), "merge");
    circle->finalize();
    EXPECT_STREQ(stateOf(circle, 0), "final");
    EXPECT_TRUE(circle->owner->children()[0]->active());
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(circle->owner->children()[i]->active()) << i;
}

TEST_F(ShardProgressCircleTest, BadIndicesAndThinRingsAreRefusedWithoutACrash)
{
    LogCapture log;
    ShardProgressCircle* circle = ring();
    // Index 3 and 0xFFFFFFFF are both past a three-slot ring, and each is logged once, giving 2.
    circle->setTriangleFull(3);
    circle->setTriangleFull(0xFFFFFFFFu);
    EXPECT_EQ(occurrences(log.text(), "asked to be full, the ring has 3"), 2u) << log.text();

    // One triangle: nothing to synchronise with, yet it fills.
    shardsInArea("1");
    circle = ring();
    circle->setTriangleFull(0);
    EXPECT_STREQ(stateOf(circle, 0), "full");

    // A missing template, or triangles without an "animation" child.
    for (const char* attributes : {R"(elementTemplate="nothing")", R"(elementTemplate="bareTriangle")"}) {
        circle = ring(attributes);
        circle->setTriangleFull(0);
        TestSupport::engineTick();
        circle->finalize();
    }
    EXPECT_GE(occurrences(log.text(), "\"elementTemplate\" \"nothing\" names no node template; no ring is built"), 1u)
        << log.text();
}

} // namespace

namespace {

// Switched off, a sign hides whether or not it waits for a show event: one
// that only hides on its event does not stay up once it is off.
TEST_F(ShowSpriteTest, DeactivationHidesASignWithoutAShowEventToo)
{
    ShowSprite* show = sign(R"(hideEventName="pedestalInactive")");
    ASSERT_TRUE(sprite->visible());
    show->setActive(false);
    EXPECT_FALSE(sprite->visible());
}

} // namespace
