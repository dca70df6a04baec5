// The particle test level, as `level=24` opens it, run by the engine's frame
// on the fake clock: every effect emits, moves and files its draws through
// its own wiring (the spark timer's event, the ribbon's path mover), and
// the pause freezes every emitter and particle. The campfire's flames step
// through their frames and colours and its smoke swells and fades; the
// half-pipe ball's dust follows its speed and its sparks fly with it.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/EmissionRateAffector.h"
#include "components/particlesystems/LifetimeAffector.h"
#include "components/particlesystems/LinearVelocityAffector.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/particlesystems/RibbonParticleRenderer.h"
#include "core/gameManagement/GameStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Loads the particle level into a recording backend, so facesOf can report each node's draws. The
// smoke check confirms the name really opened that level before the first frame runs.
class TestParticlesLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Campaign.test_particles"));
        ASSERT_NE(LevelHarness::node("smoke"), nullptr) << "test_particles is not the particle level";
        run.frame();
    }

    // Counts 60 frames to a second, rounding to the nearest frame: 2.0 s runs 120 frames and 1.8 s
    // runs 108.
    void seconds(double s)
    {
        for (int i = 0, n = int(s * 60.0 + 0.5); i < n; ++i)
            run.frame();
    }

    // Returns null for a missing node. Otherwise it returns the node's component that implements
    // ParticleSystem.
    static ParticleSystem* system(const char* path)
    {
        Node* node = LevelHarness::node(path);
        return node ? node->getComponentThatImplements<ParticleSystem>() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(TestParticlesLevel, EveryContinuousEffectEmitsAndFilesItsParticles)
{
    seconds(2.0);
    // After 2 s every continuous effect holds more than five live particles. One more frame then
    // runs before its draws are read.
    for (const char* path : {"smoke", "ridgeDust", "confetti", "ring", "ribbonCarrier"}) {
        ParticleSystem* s = system(path);
        ASSERT_NE(s, nullptr) << path;
        EXPECT_GT(s->particleCount(), 5u) << path;
        run.frame();
        EXPECT_FALSE(run.facesOf(path).empty()) << path;
    }
}

TEST_F(TestParticlesLevel, TheSmokeRisesAndSpreads)
{
    seconds(3.0);
    ParticleSystem* smoke = system("smoke");
    ASSERT_NE(smoke, nullptr);
    const glm::vec2 base = LevelHarness::node("smoke")->worldPosition();
    // Sentinels so the first particle sets each bound. With no particles, highest stays at -1e9
    // and the rise check fails.
    float highest = -1e9f, left = 1e9f, right = -1e9f;
    for (uint32_t i = 0; i < smoke->particleCount(); ++i) {
        const glm::vec2 p = smoke->particles()[i].position;
        highest = std::max(highest, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_GT(highest, base.y + 5.0f);
    // Wider than the emitter's ellipse (3 across); how much wider depends on
    // the draws, which every other emitter of the level shares.
    EXPECT_GT(right - left, 3.5f);
}

TEST_F(TestParticlesLevel, TheSparksBurstEveryTwoSecondsFromTheTimer)
{
    ParticleSystem* sparks = system("sparks");
    ASSERT_NE(sparks, nullptr);
    // 108 frames in, the timer has not fired yet. Over the next 300 frames, a burst is any frame
    // where the count jumps by at least 10, and two bursts 120 ± 2 frames apart make the
    // two-second period.
    seconds(1.8);
    EXPECT_EQ(sparks->particleCount(), 0u);
    std::vector<int> bursts;
    uint32_t previous = 0;
    for (int f = 0; f < 60 * 5; ++f) {
        run.frame();
        const uint32_t now = sparks->particleCount();
        if (now >= previous + 10)
            bursts.push_back(f);
        previous = now;
    }
    ASSERT_GE(bursts.size(), 2u);
    EXPECT_NEAR(bursts[1] - bursts[0], 120, 2);
}

TEST_F(TestParticlesLevel, TheRibbonFollowsItsCarrierRoundTheLoop)
{
    seconds(2.0);
    ParticleSystem* trail = system("ribbonCarrier");
    ASSERT_NE(trail, nullptr);
    // None marks an empty trail, so at least one point exists before first() and last() are read.
    ASSERT_NE(trail->last(), ParticleSystem::None);
    const glm::vec2 carrier = LevelHarness::node("ribbonCarrier")->worldPosition();
    // The newest point was dropped where the carrier was a moment ago.
    EXPECT_LT(glm::distance(trail->particles()[trail->last()].position, carrier), 2.0f);
    // The oldest point has to lie more than 3 units behind, which shows the trail stretches along
    // the loop and is not piled at the carrier.
    EXPECT_GT(glm::distance(trail->particles()[trail->first()].position, carrier), 3.0f);
    run.frame();
    const std::vector<LevelHarness::Face> faces = run.facesOf("ribbonCarrier");
    bool strip = false;
    for (const LevelHarness::Face& face : faces)
        strip = strip || (face.primitiveMode == 5 && face.vertexCount == 2 * trail->particleCount() - 2);
    EXPECT_TRUE(strip);
}

TEST_F(TestParticlesLevel, PauseFreezesEveryEmitterAndParticle)
{
    seconds(1.0);
    // Pressing and releasing P, then running one frame, lets the pause take effect before the
    // snapshot.
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    run.frame();
    std::vector<std::vector<Particle>> frozen;
    const char* paths[] = {"smoke", "ridgeDust", "confetti", "ring", "ribbonCarrier"};
    for (const char* path : paths) {
        ParticleSystem* s = system(path);
        // Copies the live particles by value, so the comparison a second later is against a
        // snapshot and not against the same memory.
        frozen.emplace_back(s->particles(), s->particles() + s->particleCount());
    }
    seconds(1.0);
    for (std::size_t k = 0; k < frozen.size(); ++k) {
        ParticleSystem* s = system(paths[k]);
        // Over 60 paused frames, count, position and age must all stay unchanged. ASSERT stops at
        // the first particle that differs.
        ASSERT_EQ(s->particleCount(), frozen[k].size()) << paths[k];
        for (uint32_t i = 0; i < s->particleCount(); ++i) {
            ASSERT_EQ(s->particles()[i].position, frozen[k][i].position) << paths[k];
            ASSERT_EQ(s->particles()[i].age, frozen[k][i].age) << paths[k];
        }
    }
    // A second press resumes. After 30 frames, slot 0 of the smoke no longer holds the frozen
    // position.
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    seconds(0.5);
    EXPECT_NE(system("smoke")->particles()[0].position, frozen[0][0].position);
}

TEST_F(TestParticlesLevel, TheCampfireFlickersThroughItsFramesAndColoursAndItsSmokeSwellsAndFades)
{
    seconds(2.0);
    ParticleSystem* flames = system("campfire");
    ParticleSystem* smoke = system("campfireSmoke");
    ParticleSystem* embers = system("campfireEmbers");
    ASSERT_NE(flames, nullptr);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(embers, nullptr);
    std::set<int> frames;
    bool yellow = false, red = false, grey = false;
    // Samples the flames over 60 frames. Each of the three colour bands only has to appear in some
    // particle at some frame.
    for (int f = 0; f < 60; ++f) {
        run.frame();
        for (uint32_t i = 0; i < flames->particleCount(); ++i) {
            const Particle& p = flames->particles()[i];
            frames.insert(static_cast<int>(p.frame));
            const glm::vec4 c = p.color;
            ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.a));
            yellow = yellow || (c.g > 0.8f && c.b < 0.5f && c.a > 0.5f);
            red = red || (c.r > 0.9f && c.g < 0.5f && c.a > 0.5f);
            // Grey means red and green within 0.05 of each other and red below 0.6, whatever the
            // alpha.
            grey = grey || (std::fabs(c.r - c.g) < 0.05f && c.r < 0.6f);
        }
        for (uint32_t i = 0; i < embers->particleCount(); ++i)
            ASSERT_LE(embers->particles()[i].color.a, 1.0f);
    }
    // The flames' frame indexes must cover exactly 0 to 3, with no frame outside them.
    EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(red);
    EXPECT_TRUE(grey);
    EXPECT_FALSE(run.facesOf("campfire").empty());

    // The oldest puffs are the widest and the faintest.
    ASSERT_GT(smoke->particleCount(), 10u);
    // Both pointers start at particle 0, and strict comparisons keep the earliest particle on an
    // age tie.
    const Particle* young = &smoke->particles()[0];
    const Particle* old = young;
    for (uint32_t i = 0; i < smoke->particleCount(); ++i) {
        const Particle& p = smoke->particles()[i];
        if (p.age < young->age)
            young = &p;
        if (p.age > old->age)
            old = &p;
    }
    // Requiring an age gap of more than a second makes the growth in scale and the fall in alpha
    // measurable.
    ASSERT_GT(old->age, young->age + 1.0f);
    EXPECT_GT(old->scale.x, young->scale.x + 1.0f);
    EXPECT_LT(old->color.a, young->color.a);
}

TEST_F(TestParticlesLevel, TheHalfPipeBallsDustFollowsItsSpeedAndItsSparksFlyWithIt)
{
    // The dotted path finds the ball under its hook. Each hasBody check shows that affector is
    // bound to a physics body.
    Node* ball = LevelHarness::node("pipeHook.pipeBall");
    ASSERT_NE(ball, nullptr);
    auto* body = ball->getComponent<Box2dBody>();
    ParticleSystem* dust = system("pipeHook.pipeBall.pipeDust");
    ParticleSystem* sparks = system("pipeHook.pipeBall.pipeSparks");
    ASSERT_NE(dust, nullptr);
    ASSERT_NE(sparks, nullptr);
    Node* dustNode = dust->owner;
    EXPECT_TRUE(dustNode->getComponent<EmissionRateAffector>()->hasBody());
    EXPECT_TRUE(dustNode->getComponent<LifetimeAffector>()->hasBody());
    EXPECT_TRUE(sparks->owner->getComponent<LinearVelocityAffector>()->hasBody());

    const float hookX = LevelHarness::node("pipeHook")->worldPosition().x;
    // Sentinels again. Over 6 s, frames faster than 6 keep the largest rate and lifetime and
    // frames slower than 2 keep the smallest, while speeds in between are ignored.
    float left = 1e9f, right = -1e9f, fastRate = 0.0f, slowRate = 1e9f, fastLife = 0.0f, slowLife = 1e9f;
    int followed = 0;
    for (int f = 0; f < 60 * 6; ++f) {
        run.frame();
        const float x = ball->worldPosition().x;
        left = std::min(left, x);
        right = std::max(right, x);
        const float speed = body->velocityLength();
        if (speed > 6.0f) {
            fastRate = std::max(fastRate, dust->emissionRate());
            fastLife = std::max(fastLife, dust->settings().lifetime);
            // Sparks born this frame fly with the ball (less the frame's fall).
            for (uint32_t i = 0; i < sparks->particleCount(); ++i) {
                const Particle& p = sparks->particles()[i];
                // Sparks younger than 0.02 s (about one frame at 60 per second) count when their
                // velocity is within 0.5 of 0.9 times the ball's, so a ball at (10, 0) expects
                // about (9, 0).
                if (p.age < 0.02f && glm::distance(p.velocity, body->velocity() * 0.9f) < 0.5f)
                    ++followed;
            }
        } else if (speed < 2.0f) {
            slowRate = std::min(slowRate, dust->emissionRate());
            slowLife = std::min(slowLife, dust->settings().lifetime);
        }
    }
    // Swinging both ways, back to nearly the height it was let go from.
    EXPECT_LT(left, hookX - 4.0f);
    EXPECT_GT(right, hookX + 4.0f);
    // A rate above 30 while fast and below 12 while slow, and a lifetime above 1.1 against below
    // 0.6, show the dust follows the ball's speed.
    EXPECT_GT(fastRate, 30.0f);
    EXPECT_LT(slowRate, 12.0f);
    EXPECT_GT(fastLife, 1.1f);
    EXPECT_LT(slowLife, 0.6f);
    EXPECT_GT(followed, 10);
}

} // namespace
