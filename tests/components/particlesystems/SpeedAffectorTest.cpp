// The emission rate and the lifetime taken from a body's speed: the clamped
// mapping in either order, the system's cap and quota applied every frame,
// and names that find no body.
#include "AffectorFixture.h"

#include "components/particlesystems/EmissionRateAffector.h"
#include "components/particlesystems/LifetimeAffector.h"
#include "support/LogCapture.h"

namespace VRN::RenderTests {
namespace {

using SpeedAffectors = AffectorFixture;

// Counts every match of part in text, overlapping ones included; an empty part matches at each
// position from 0 to text.size(), so it gives text.size() + 1.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search resumes one byte after the last match rather than after its whole length, so "aa"
    // is found 3 times in "aaaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Either range may run high to low and the mapping still follows it end to end, clamped outside
// the speed range.
TEST_F(SpeedAffectors, TheSpeedMapsOntoTheOutputClampedInEitherOrderAndAZeroWidthRangeGivesTheSecondEnd)
{
    Box2dBody* body = bodyNode("ball");
    struct Case {
        const char* what;
        const char* ranges;
    };
    const Case cases[] = {
        {"speeds reversed", R"(speedRange="10 0" emissionRateRange="0 40")"},
        {"rates reversed", R"(speedRange="0 10" emissionRateRange="40 0")"},
    };
    struct Speed {
        float speed, want;
    };
    // The speeds "10 0" map onto the rates "0 40", and "0 10" maps onto "40 0", so the expected
    // rates match in both cases: 0 gives 40, 5 gives 20, 2.5 gives 30, and 15 lies past the end
    // and clamps to 0.
    const Speed speeds[] = {{0.0f, 40.0f}, {5.0f, 20.0f}, {10.0f, 0.0f}, {15.0f, 0.0f}, {2.5f, 30.0f}};
    for (const Case& c : cases) {
        ParticleSystem* system
            = systemWith(0, "", std::string(R"(<EmissionRateAffector nodeName="ball" )") + c.ranges + "/>");
        levelLoaded(system);
        for (const Speed& s : speeds) {
            // Each case sets the velocity along y, while the later checks move along x or use a
            // negative value, so the speed the affector reads does not depend on axis or sign.
            body->setVelocity({0.0f, s.speed});
            frame();
            EXPECT_NEAR(system->emissionRate(), s.want, 1e-4f) << c.what << " at " << s.speed;
        }
    }

    // A speed range of zero width has no slope, and the test expects the second rate, 7, whatever
    // the speed.
    ParticleSystem* fixed
        = systemWith(0, "", R"(<EmissionRateAffector nodeName="ball" speedRange="2 2" emissionRateRange="5 7"/>)");
    levelLoaded(fixed);
    for (float speed : {0.0f, 2.0f, 30.0f}) {
        body->setVelocity({speed, 0.0f});
        frame();
        EXPECT_FLOAT_EQ(fixed->emissionRate(), 7.0f) << speed;
    }

    ParticleSystem* lives
        = systemWith(0, "", R"(<LifetimeAffector nodeName="ball" speedRange="0 4" lifetimeRange="1 0.5"/>)");
    levelLoaded(lives);
    // A velocity of -2 is a speed of 2, halfway through "0 4", so the lifetime lies halfway from 1
    // to 0.5, at 0.75.
    body->setVelocity({0.0f, -2.0f});
    frame();
    EXPECT_FLOAT_EQ(lives->settings().lifetime, 0.75f);
}

// The rate is capped at 100 even though the range asks for 150.
TEST_F(SpeedAffectors, TheRateIsCappedAndAGrowingQuotaRestartsTheSystemEveryFrameItGrows)
{
    Box2dBody* body = bodyNode("ball");
    ParticleSystem* capped = systemWith(0, R"(lifetimeRange="1")",
                                        R"(<EmissionRateAffector nodeName="ball" emissionRateRange="150 150"/>)");
    levelLoaded(capped);
    frame();
    EXPECT_FLOAT_EQ(capped->emissionRate(), 100.0f);
    EXPECT_EQ(capped->quota(), 301u);

    // Rate 10 to 60 over speeds 0 to 5, lifetime 2: quotas 21 to 121.
    ParticleSystem* system = systemWith(
        0, "", R"(<EmissionRateAffector nodeName="ball" speedRange="0 5" emissionRateRange="10 60"/>)");
    levelLoaded(system);
    system->setEnabled(true);
    body->setVelocity({1.0f, 0.0f});
    frame();
    // Ticking first fills the system, so a particle count of zero after a frame shows a restart
    // rather than a system that never emitted.
    ticks(system, 300);
    uint32_t quota = system->quota();
    // Speeds 1, 2, 3 and 4 give rates 20, 30, 40 and 50, so the quotas are 41, 61, 81 and 101:
    // each step grows the quota and each one is expected to empty the system.
    for (float speed : {2.0f, 3.0f, 4.0f}) {
        ASSERT_GT(system->particleCount(), 0u);
        body->setVelocity({speed, 0.0f});
        frame();
        EXPECT_GT(system->quota(), quota) << speed;
        EXPECT_EQ(system->particleCount(), 0u) << "restarted at " << speed;
        quota = system->quota();
        // Refills the system so that the next growth also has live particles to clear.
        ticks(system, 100);
    }
    const uint32_t live = system->particleCount();
    body->setVelocity({1.0f, 0.0f});
    frame();
    // Going back to speed 1 shrinks the quota to 41, and the live particles are expected to stay,
    // so shrinking does not restart the system.
    EXPECT_LT(system->quota(), quota);
    EXPECT_EQ(system->particleCount(), live);

    // The lifetime affector grows the quota through the system's own rate.
    ParticleSystem* longer = loadSystem(R"(emissionRate="60" lifetime="2" enabled="false")",
                                        R"(<LifetimeAffector nodeName="ball" speedRange="0 5" lifetimeRange="1 6"/>)");
    levelLoaded(longer);
    longer->setEnabled(true);
    body->setVelocity({0.0f, 0.0f});
    frame();
    ticks(longer, 60);
    // At speed 0 the lifetime is 1 s, so the quota is 60 × 1 + 1 = 61.
    EXPECT_EQ(longer->quota(), 61u);
    ASSERT_GT(longer->particleCount(), 0u);
    body->setVelocity({2.5f, 0.0f});
    frame();
    EXPECT_FLOAT_EQ(longer->settings().lifetime, 3.5f);
    // Speed 2.5 gives a lifetime of 3.5, so the quota is 60 × 3.5 + 1 = 211, and this growth
    // restarts the system as well.
    EXPECT_EQ(longer->quota(), 211u);
    EXPECT_EQ(longer->particleCount(), 0u);
    // 60 a second for 6 s is over the cap: the rate drops to 50 / s...
    body->setVelocity({5.0f, 0.0f});
    frame();
    // With a lifetime of 6 the rate falls to 50, and 50 × 6 gives 300 particles.
    EXPECT_FLOAT_EQ(longer->emissionRate(), 50.0f);
    // ...and stays there when the lifetime shrinks again.
    ticks(longer, 60);
    const uint32_t alive = longer->particleCount();
    body->setVelocity({0.0f, 0.0f});
    frame();
    EXPECT_FLOAT_EQ(longer->emissionRate(), 50.0f);
    // The lifetime is back to 1 but the rate keeps its reduced 50, so the quota is 51, and because
    // the quota shrank the particles are kept.
    EXPECT_EQ(longer->quota(), 51u);
    EXPECT_EQ(longer->particleCount(), alive);
}

TEST_F(SpeedAffectors, ANewLifetimeReachesOnlyNewParticlesAndBothWriteOutOfView)
{
    Box2dBody* body = bodyNode("ball", {0.0f, 10.0f});
    ParticleSystem* system
        = systemWith(5, "", R"(<LifetimeAffector nodeName="ball" speedRange="0 10" lifetimeRange="1 1.5"/>)");
    levelLoaded(system);
    frame();
    EXPECT_FLOAT_EQ(system->settings().lifetime, 1.5f);
    // The 5 particles asked of systemWith exist before the system is enabled, and they carry the
    // old lifetime of 2.
    ASSERT_EQ(system->particleCount(), 5u);
    system->setEnabled(true);
    ticks(system, 30);
    ASSERT_GT(system->particleCount(), 5u);
    for (uint32_t i = 0; i < system->particleCount(); ++i)
        EXPECT_FLOAT_EQ(system->particles()[i].lifetime, i < 5 ? 2.0f : 1.5f) << i;

    ParticleSystem* hidden = systemWith(
        0, "", R"(<EmissionRateAffector nodeName="ball" speedRange="0 10" emissionRateRange="0 20"/>)"
               R"(<LifetimeAffector nodeName="ball" speedRange="0 10" lifetimeRange="0 3"/>)");
    levelLoaded(hidden);
    outOfView(hidden);
    body->setVelocity({0.0f, 5.0f});
    frame();
    // Speed 5 is halfway through "0 10", so the rate is 10 of 20 and the lifetime 1.5 of 3, and
    // both are written although the system is out of view.
    EXPECT_FLOAT_EQ(hidden->emissionRate(), 10.0f);
    EXPECT_FLOAT_EQ(hidden->settings().lifetime, 1.5f);
}

TEST_F(SpeedAffectors, ANameThatFindsNoNodeOrNoBodyLeavesTheSystemAloneAndIsLoggedOnce)
{
    Node* bare = loadNode("", "5 5");
    bodyNode("ball", {0.0f, 5.0f});
    struct Case {
        const char* what;
        std::string name;
        const char* logged;
    };
    const Case cases[] = {
        {"no node of that name", R"(nodeName="nowhere")", "names no node (\"nowhere\")"},
        {"no name at all", "", "names no node (\"\")"},
        {"a node without a body", std::string("nodeName=\"") + bare->givenName() + "\"", "has no Box2dBody"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ParticleSystem* system = systemWith(
            0, "", "<EmissionRateAffector emissionRateRange=\"50 50\" " + c.name + "/><LifetimeAffector " + c.name
                       + " lifetimeRange=\"9 9\"/>");
        levelLoaded(system);
        // Three frames let the test check that the message is not repeated on every frame.
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_FLOAT_EQ(system->emissionRate(), 100.0f) << c.what;
        EXPECT_FLOAT_EQ(system->settings().lifetime, 2.0f) << c.what;
        // Two matches means one line from each of the two affectors over all three frames.
        EXPECT_EQ(occurrences(log.text(), c.logged), 2u) << c.what << "\n" << log.text();
        EXPECT_TRUE(log.contains("EmissionRateAffector on node")) << log.text();
        EXPECT_TRUE(log.contains("LifetimeAffector on node")) << log.text();
        EXPECT_FALSE(first<EmissionRateAffector>(system->owner)->hasBody());
    }
}

} // namespace
} // namespace VRN::RenderTests
