// The animation affector's frame from age, fps and frame count, and the two
// inert frame types that keep their settings and change nothing.
#include "AffectorFixture.h"

#include "components/particlesystems/AnimationAffector.h"
#include "components/particlesystems/DistanceAlphaAffector.h"
#include "components/particlesystems/DistanceFrameAffector.h"

#include <memory>

namespace VRN::RenderTests {
namespace {

using FrameAffectors = AffectorFixture;

TEST_F(FrameAffectors, TheFrameIsTheWholeNumberOfFramesOfAgeModuloTheCount)
{
    struct Case {
        const char* what;
        std::string attributes;
        float age;
        float want;
    };
    // The wants fit whole frames elapsed, age × fps rounded down, taken modulo numFrames: 3.5 → 3,
    // 4.5 → 4 mod 4 = 0, and 5.5 → 5 mod 4 = 1. With numFrames 0 the frame keeps its seeded 2.5.
    const Case cases[] = {
        {"fps 10 over 4 at 0.35 s", R"(fps="10" numFrames="4")", 0.35f, 3.0f},
        {"fps 10 over 4 at 0.45 s", R"(fps="10" numFrames="4")", 0.45f, 0.0f},
        {"fps 10 over 4 at 0.55 s", R"(fps="10" numFrames="4")", 0.55f, 1.0f},
        {"one frame", R"(fps="10" numFrames="1")", 0.55f, 0.0f},
        {"the default fps stays on frame 0", R"(numFrames="4")", 1.9f, 0.0f},
        {"fps -1 wraps to frame 0", R"(fps="-1" numFrames="3")", 0.5f, 0.0f},
        {"fps -1 over 4 wraps to the last", R"(fps="-1" numFrames="4")", 0.5f, 3.0f},
        {"zero frames leave the frame alone", R"(fps="10" numFrames="0")", 0.35f, 2.5f},
        {"a count beyond any whole number", R"(fps="1e30" numFrames="3")", 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = systemWith(2, "", "<AnimationAffector " + c.attributes + "/>");
        // Both particles get the same age, checking that the affector writes every live particle,
        // not just the first.
        for (uint32_t i = 0; i < 2; ++i) {
            system->particles()[i].age = c.age;
            // 2.5 is not a whole frame, so a frame left unwritten can be told from any computed
            // one.
            system->particles()[i].frame = 2.5f;
        }
        frame();
        EXPECT_FLOAT_EQ(system->particles()[0].frame, c.want) << c.what;
        EXPECT_FLOAT_EQ(system->particles()[1].frame, c.want) << c.what;
    }
}

TEST_F(FrameAffectors, TheDistanceTypesKeepTheirSettingsAndLeaveEveryParticleAsItWas)
{
    // A system with no affectors, advanced in the same frame, serves as the reference.
    ParticleSystem* plain = systemWith(3, "", "");
    ParticleSystem* carrying = systemWith(
        3, "", R"(<DistanceFrameAffector startFrame="3" frameRange="200"/><DistanceAlphaAffector falloffFactor="0.9"/>)");
    // Copying the particles makes both systems start identical, so any difference after the frame
    // would come from the two distance affectors.
    for (uint32_t i = 0; i < 3; ++i)
        carrying->particles()[i] = plain->particles()[i];
    frame();
    for (uint32_t i = 0; i < 3; ++i) {
        const Particle& a = plain->particles()[i];
        const Particle& b = carrying->particles()[i];
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.angle, b.angle);
    }
    auto* frames = first<DistanceFrameAffector>(carrying->owner);
    // The settings keep the values parsed from the XML even though these affectors change no
    // particle.
    EXPECT_EQ(frames->settings().startFrame, 3);
    EXPECT_EQ(frames->settings().frameRange, 200);
    auto* alpha = first<DistanceAlphaAffector>(carrying->owner);
    EXPECT_FLOAT_EQ(alpha->settings().falloffFactor, 0.9f);
    // createDef returns a new Def owned by the unique_ptr. It must carry falloffFactor 0.9 back
    // out.
    std::unique_ptr<Component::Def> saved(alpha->createDef());
    EXPECT_FLOAT_EQ(static_cast<DistanceAlphaAffector::Def*>(saved.get())->falloffFactor, 0.9f);

    // Without data the definition's default holds, not the allocation's.
    ParticleSystem* bare = systemWith(1, "", "<DistanceAlphaAffector/><AnimationAffector/>");
    // With no attributes, falloffFactor reads 0.5 and numFrames reads 1.
    EXPECT_FLOAT_EQ(first<DistanceAlphaAffector>(bare->owner)->settings().falloffFactor, 0.5f);
    EXPECT_EQ(first<AnimationAffector>(bare->owner)->settings().numFrames, 1u);
}

} // namespace
} // namespace VRN::RenderTests
