// The particle test level, as `level=24` opens it, run by the engine's frame
// on the fake clock: every effect emits, moves and files its draws through
// its own wiring (the spark timer's event, the ribbon's path mover), and
// the pause freezes every emitter and particle.
#include "support/LevelHarness.h"

#include "components/particlesystems/ParticleSystem.h"
#include "components/particlesystems/RibbonParticleRenderer.h"
#include "core/gameManagement/GameStateManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

class TestParticlesLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Campaign.test_particles"));
        ASSERT_NE(LevelHarness::node("smoke"), nullptr) << "test_particles is not the particle level";
        run.frame();
    }

    void seconds(double s)
    {
        for (int i = 0, n = int(s * 60.0 + 0.5); i < n; ++i)
            run.frame();
    }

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
    float highest = -1e9f, left = 1e9f, right = -1e9f;
    for (uint32_t i = 0; i < smoke->particleCount(); ++i) {
        const glm::vec2 p = smoke->particles()[i].position;
        highest = std::max(highest, p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_GT(highest, base.y + 5.0f);
    EXPECT_GT(right - left, 4.5f); // wider than the emitter's ellipse
}

TEST_F(TestParticlesLevel, TheSparksBurstEveryTwoSecondsFromTheTimer)
{
    ParticleSystem* sparks = system("sparks");
    ASSERT_NE(sparks, nullptr);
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
    ASSERT_NE(trail->last(), ParticleSystem::None);
    const glm::vec2 carrier = LevelHarness::node("ribbonCarrier")->worldPosition();
    // The newest point was dropped where the carrier was a moment ago.
    EXPECT_LT(glm::distance(trail->particles()[trail->last()].position, carrier), 2.0f);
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
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    run.frame();
    std::vector<std::vector<Particle>> frozen;
    const char* paths[] = {"smoke", "ridgeDust", "confetti", "ring", "ribbonCarrier"};
    for (const char* path : paths) {
        ParticleSystem* s = system(path);
        frozen.emplace_back(s->particles(), s->particles() + s->particleCount());
    }
    seconds(1.0);
    for (std::size_t k = 0; k < frozen.size(); ++k) {
        ParticleSystem* s = system(paths[k]);
        ASSERT_EQ(s->particleCount(), frozen[k].size()) << paths[k];
        for (uint32_t i = 0; i < s->particleCount(); ++i) {
            ASSERT_EQ(s->particles()[i].position, frozen[k][i].position) << paths[k];
            ASSERT_EQ(s->particles()[i].age, frozen[k][i].age) << paths[k];
        }
    }
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    seconds(0.5);
    EXPECT_NE(system("smoke")->particles()[0].position, frozen[0][0].position);
}

} // namespace
