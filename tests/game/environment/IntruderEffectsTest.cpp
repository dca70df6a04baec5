// A lake's trigger showing where bodies pass: the enter and leave effects
// and their speed thresholds, the stay effect that follows its intruder and
// emits at its speed, the sound of the fastest, excluded categories, and
// entries dropped when an intruder or an effect goes.
#include "environment/VisualizeIntruderPosition.h"

#include "audio/SoundManager.h"
#include "components/audio/SoundEvent.h"
#include "components/logic/Spawner.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "game/environment/EnvironmentFixture.h"
#include "platform/sound/SoundFiles.h"
#include "platform/sound/null/NullOutput.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VRN;
using VarnelGames::VisualizeIntruderPosition;

namespace {

// The three effect templates have different lifetimes: 0.5, 1 and 0.6. effects() tells them apart
// by lifetime alone. The trail's emission rate starts at 0.
constexpr const char* kEffects = R"(<templates>
    <node templateName="splashFx"><ParticleSystem burst="true" emissionRate="40" lifetime="0.5" needsCamera="false"/></node>
    <node templateName="trailFx"><ParticleSystem emissionRate="0" lifetime="1" lifetimeRange="0.5" needsCamera="false"/></node>
    <node templateName="splashOutFx"><ParticleSystem burst="true" emissionRate="40" lifetime="0.6" needsCamera="false"/></node>
</templates>)";

// Adds to the physics fixture the effect templates, a sound manager on an offline null output, and
// a looping "rush" sound loaded from a generated WAV file.
class IntruderEffectsTest : public EnvironmentFixture {
protected:
    void SetUp() override
    {
        EnvironmentFixture::SetUp();
        parseTemplates(kEffects);
        sound = Singleton<SoundManager>::instance();
        // The manager is shut down before its output is replaced, then initialised again, so every
        // case starts with a fresh audio state.
        sound->shutdown();
        sound->setOutput(std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 48000));
        sound->init();
        auto* def = new Sound::Def();
        def->filename = FixedSymbolize(files.write("rush.wav", SoundFiles::constant(48000, 0.25f), 48000).c_str());
        def->loop = true;
        // Loading is asynchronous. processRequests handles the request, so the sound exists before
        // any SoundEvent plays it.
        sound->requestResource(FixedSymbolize("rush"), def);
        sound->processRequests();
    }

    void TearDown() override
    {
        // The scene and its SoundEvent go first, then the sound manager shuts down, and
        // processRequests handles what the shutdown queued.
        EnvironmentFixture::TearDown();
        sound->shutdown();
        sound->processRequests();
    }

    // The lake: x −50..50, y −20..20, with the three spawners and the rush.
    VisualizeIntruderPosition* lake(const std::string& attributes)
    {
        Node* node = make("lake");
        addBody(node, b2_staticBody);
        addBox(node, {50.0f, 20.0f}, "collisionCategory=\"environment\"");
        TestSupport::addFromXml<Trigger>(node, "<Trigger/>");
        // The spawner names are the ones the VisualizeIntruderPosition attributes refer to: enter
        // "splash", stay "bubbleTrail", leave "splashOut".
        for (const char* spawner : {R"(<Spawner name="splash" templateName="splashFx"/>)",
                                    R"(<Spawner name="bubbleTrail" templateName="trailFx"/>)",
                                    R"(<Spawner name="splashOut" templateName="splashOutFx"/>)"})
            TestSupport::addFromXml<Spawner>(node, spawner);
        TestSupport::addFromXml<SoundEvent>(node, R"(<SoundEvent sound="rush"/>)");
        auto* v = TestSupport::addFromXml<VisualizeIntruderPosition>(
            node, ("<VisualizeIntruderPosition " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return v;
    }
    // Log and lightning are excluded from stay effects. Their category values, 6 and 5, come from
    // the fixture's configuration.
    static constexpr const char* kAll = R"(enterSpawnerName="splash" staySpawnerName="bubbleTrail" leaveSpawnerName="splashOut" excludeCategoriesStay="log, lightning")";

    Node* body(const char* name, glm::vec2 at, glm::vec2 velocity, const char* category = "player")
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node);
        addCircle(node, 1.0f, false, std::string("collisionCategory=\"") + category + "\" density=\"1\"");
        build(node);
        loaded(node);
        // The velocity is set after the body is built. Gravity is zero, so the speed holds until a
        // test changes it.
        node->getComponent<Box2dBody>()->setVelocity(velocity);
        return node;
    }
    static void moveTo(Node* node, glm::vec2 at) { node->getComponent<Box2dBody>()->setPosition(at); }

    // Live effect nodes made from the template, told apart by lifetime.
    static int effects(const char* templateName)
    {
        const std::string name(templateName);
        // Any name other than the two splash templates maps to the trail's lifetime of 1. The
        // match is an exact float comparison.
        const float lifetime = name == "splashFx" ? 0.5f : name == "splashOutFx" ? 0.6f : 1.0f;
        std::vector<Node*> all;
        nodes()->getActiveElementArray(&all);
        int n = 0;
        for (Node* node : all)
            if (ParticleSystem* p = node->getComponent<ParticleSystem>())
                n += p->settings().lifetime == lifetime ? 1 : 0;
        return n;
    }
    static ParticleSystem* stayOf(VisualizeIntruderPosition* v, Node* intruder)
    {
        // Returns null when the intruder has no entry, or when its effect node no longer exists.
        auto it = v->stayEffects().find(intruder->handle);
        Node* effect = it == v->stayEffects().end() ? nullptr : nodes()->getNode(it->second);
        return effect ? effect->getComponent<ParticleSystem>() : nullptr;
    }
    SoundEvent* rush() const { return nodes()->getNode("lake")->getComponent<SoundEvent>(); }

    SoundManager* sound = nullptr;
    SoundFiles files;
};

struct ThresholdCase {
    float threshold;
    float speed;
    bool effect;
};

TEST_F(IntruderEffectsTest, AThresholdAboveZeroNeedsAStrictlyGreaterSpeed)
{
    // At threshold 2, a speed of exactly 2 spawns nothing and 2.5 does. At threshold 0, even a
    // body at rest triggers the effect.
    const ThresholdCase cases[] = {{0.0f, 0.0f, true}, {2.0f, 2.0f, false}, {2.0f, 2.5f, true}, {0.0f, 3.0f, true}};
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " speed " << c.speed);
        // Enter and leave both use the splash template, so a case with effects counts one splash
        // in and a second one out.
        lake("enterSpawnerName=\"splash\" leaveSpawnerName=\"splash\" velocityThresholdEnter=\""
             + std::to_string(c.threshold) + "\" velocityThresholdLeave=\"" + std::to_string(c.threshold) + "\"");
        Node* stone = body("stone", {0.0f, 0.0f}, {c.speed, 0.0f});
        step();
        EXPECT_EQ(effects("splashFx"), c.effect ? 1 : 0);
        // At y = 200 the stone is far outside the lake's ±20 box. The two steps let the trigger
        // notice that it left.
        moveTo(stone, {0.0f, 200.0f});
        step();
        step();
        EXPECT_EQ(effects("splashFx"), c.effect ? 2 : 0) << "and where it leaves";
        TearDown();
        SetUp();
    }
}

TEST_F(IntruderEffectsTest, EachStayEffectFollowsItsIntruderAtItsSpeedAndTheSoundTheFastest)
{
    VisualizeIntruderPosition* v = lake(std::string(kAll) + " minVelocity=\"5\"");
    Node* slow = body("slow", {-10.0f, 0.0f}, {3.0f, 0.0f});
    Node* fast = body("fast", {10.0f, 0.0f}, {0.0f, -7.0f});
    step();
    step();
    ASSERT_EQ(v->stayEffects().size(), 2u);
    // A stay effect's emission rate equals its intruder's speed: |(3, 0)| = 3, and |(0, −7)| = 7.
    EXPECT_NEAR(stayOf(v, slow)->emissionRate(), 3.0f, 1e-4f);
    EXPECT_NEAR(stayOf(v, fast)->emissionRate(), 7.0f, 1e-4f);
    EXPECT_EQ(stayOf(v, fast)->owner->position(), fast->position()) << "it follows its intruder";
    EXPECT_TRUE(rush()->isPlaying()) << "7 is fast enough";
    fast->getComponent<Box2dBody>()->setVelocity({0.0f, -4.0f});
    step();
    // The fastest speed is now 4 (fast) against 3 (slow), below the minVelocity of 5, so the rush
    // stops.
    EXPECT_FALSE(rush()->isPlaying()) << "the fastest is below 5";
    slow->getComponent<Box2dBody>()->setVelocity({6.0f, 0.0f});
    step();
    EXPECT_TRUE(rush()->isPlaying()) << "the other one is fast now";
}

TEST_F(IntruderEffectsTest, ALeftStayEffectFadesAndGoesAfterItsParticlesLifetime)
{
    VisualizeIntruderPosition* v = lake(kAll);
    Node* bird = body("bird", {0.0f, 0.0f}, {4.0f, 0.0f});
    // 0.5 s is 150 ticks of 1/300 s, time enough for the trail to have emitted particles.
    run(0.5f);
    ParticleSystem* trail = stayOf(v, bird);
    ASSERT_NE(trail, nullptr);
    EXPECT_GT(trail->particleCount(), 0u);
    const PoolHandle effect = trail->owner->handle;
    EXPECT_EQ(effects("splashFx"), 1);
    moveTo(bird, {0.0f, 200.0f});
    step();
    EXPECT_TRUE(v->stayEffects().empty());
    EXPECT_FALSE(trail->enabled()) << "emission off, live particles age on";
    EXPECT_EQ(effects("splashOutFx"), 1);
    // The trail lives lifetime 1 + lifetimeRange 0.5 = 1.5 s after leaving. It still exists after
    // 1.4 s and is gone after 1.6 s.
    run(1.4f);
    EXPECT_TRUE(nodes()->isValid(effect));
    run(0.2f);
    EXPECT_FALSE(nodes()->isValid(effect)) << "gone after lifetime + lifetimeRange";
}

TEST_F(IntruderEffectsTest, MinVelocityZeroPlaysWithNobodyInside)
{
    // With a minVelocity of 0, even the case with no intruder at all plays the rush.
    lake(std::string(kAll) + " minVelocity=\"0\"");
    step();
    EXPECT_TRUE(rush()->isPlaying());
}

TEST_F(IntruderEffectsTest, AnExcludedCategoryGetsNoStayEffectAndOnlyTheLeaveEffectWhenItGoes)
{
    VisualizeIntruderPosition* v = lake(kAll);
    EXPECT_NE(v->excludeCategoryBits(), 0);
    Node* log = body("log", {0.0f, 0.0f}, {1.0f, 0.0f}, "log");
    step();
    EXPECT_TRUE(v->stayEffects().empty());
    EXPECT_EQ(effects("splashFx"), 1);
    EXPECT_EQ(effects("trailFx"), 0);
    moveTo(log, {0.0f, 200.0f});
    step();
    EXPECT_EQ(effects("splashOutFx"), 1);
}

TEST_F(IntruderEffectsTest, InAndOutBetweenTwoTriggerUpdatesGivesNothing)
{
    VisualizeIntruderPosition* v = lake(kAll);
    Node* stone = body("stone", {0.0f, 0.0f}, {0.0f, 0.0f});
    // Two steps for one trigger update on purpose: the stone is in and out
    // again before the trigger looks.
    physics()->update(Tick);
    moveTo(stone, {0.0f, 200.0f});
    physics()->update(Tick);
    // A single UPDATE_8 pass of the components is where the trigger looks.
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    EXPECT_EQ(effects("splashFx") + effects("splashOutFx") + effects("trailFx"), 0);
    EXPECT_TRUE(v->stayEffects().empty());
}

TEST_F(IntruderEffectsTest, AVanishedIntruderOrEffectDropsItsEntry)
{
    VisualizeIntruderPosition* v = lake(kAll);
    Node* bird = body("bird", {-5.0f, 0.0f}, {2.0f, 0.0f});
    Node* fish = body("fish", {5.0f, 0.0f}, {2.0f, 0.0f});
    step();
    ASSERT_EQ(v->stayEffects().size(), 2u);
    ParticleSystem* birdTrail = stayOf(v, bird);
    const PoolHandle fishTrail = stayOf(v, fish)->owner->handle;
    // Removes one intruder and the stay effect of another. The next step must drop both entries.
    nodes()->destroy(bird, false);
    nodes()->destroy(nodes()->getNode(fishTrail), false);
    step();
    EXPECT_TRUE(v->stayEffects().empty());
    // The bird's trail outlives its intruder, with emission switched off so it fades.
    EXPECT_FALSE(birdTrail->enabled()) << "an orphaned trail fades out";
    run(0.5f);
    // Losing its effect leaves the fish itself untouched.
    EXPECT_TRUE(nodes()->isValid(fish->handle));
}

} // namespace
