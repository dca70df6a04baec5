// The alpha fader, the size blend, the fade in and out and the colour fader,
// and what a particle of no lifetime or a fade-in of no length shows.
#include "AffectorFixture.h"

#include "components/particlesystems/AlphaFaderAffector.h"
#include "components/particlesystems/ColorFaderAffector.h"
#include "components/particlesystems/FadeInOutAffector.h"
#include "components/particlesystems/SizeAffector.h"

#include <cmath>
#include <memory>

namespace VRN::RenderTests {
namespace {

using FadingAffectors = AffectorFixture;

TEST_F(FadingAffectors, TheAlphaFaderArrivesAtTheTargetWhenTheParticleDiesAndStaysInZeroToOne)
{
    // Each case gives the particle's lifetime, age and alpha and the frame length h. The wants fit
    // a step of (target − alpha) × h / (lifetime − age), held in 0 to 1. For example, 1 + (0 − 1)
    // × 0.0167 / 0.5 = 1 − 0.0334, and the long frame's 1 − 0.05 / 0.01 = −4 becomes 0.
    struct Case {
        const char* what;
        float target, lifetime, age, alpha;
        double h;
        float want;
    };
    const Case cases[] = {
        {"0.5 s left, one 60 Hz frame", 0.0f, 2.0f, 1.5f, 1.0f, 0.0167, 1.0f - 0.0334f},
        {"no life left gives the target", 0.3f, 1.0f, 1.0f, 1.0f, 0.0167, 0.3f},
        {"a long frame is held at 0, not -4", 0.0f, 1.0f, 0.99f, 1.0f, 0.05, 0.0f},
        {"rising toward 1 is held at 1", 1.0f, 1.0f, 0.99f, 0.9f, 0.05, 1.0f},
        {"a paused frame keeps the alpha", 0.0f, 2.0f, 1.0f, 0.6f, 0.0, 0.6f},
    };
    for (const Case& c : cases) {
        // Each case builds its own system, so no earlier case's particle values reach this one's
        // particle.
        ParticleSystem* system
            = systemWith(1, "", "<AlphaFaderAffector targetAlpha=\"" + std::to_string(c.target) + "\"/>");
        Particle& p = system->particles()[0];
        p.lifetime = c.lifetime;
        p.age = c.age;
        p.color.a = c.alpha;
        // clock.frame is the frame length that the next frame() uses. A length of 0 is a paused
        // frame, which must leave the alpha as it was.
        clock.frame = c.h;
        frame();
        EXPECT_NEAR(p.color.a, c.want, 1e-4f) << c.what;
    }
}

TEST_F(FadingAffectors, SizeFadeAndColourFollowTheLifeOfEachParticle)
{
    // At age 1 of lifetime 2 the particle is half way through its life: x goes half way from 1 to
    // 3, giving 2, and y goes half way from 1 to 0, giving 0.5.
    ParticleSystem* system = systemWith(1, "scale=\"1 1\" scaleRange=\"3\"", R"(<SizeAffector targetSize="3 0"/>)");
    Particle& p = system->particles()[0];
    p.lifetime = 2.0f;
    p.age = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(p.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(p.scale.y, 0.5f);

    struct Fade {
        const char* what;
        float in, out, age, want;
    };
    // The system's lifetime 2 and alpha 0.7.
    const Fade fades[] = {
        {"a quarter into a fade-in of 1 s", 1.0f, 1.0f, 0.25f, 0.175f},
        {"half way through the fade-out", 1.0f, 1.0f, 1.5f, 0.35f},
        {"between the fades", 0.5f, 0.5f, 1.0f, 0.7f},
        {"no fade-out: full until it dies", 0.5f, 0.0f, 1.99f, 0.7f},
        {"older than the system's lifetime goes negative", 0.5f, 1.0f, 2.5f, -0.35f},
        {"a fade-in of 0 s is over at birth", 0.0f, 1.0f, 0.0f, 0.7f},
    };
    // The particle's lifetime is not set in this loop, so the fades run against the system's
    // lifetime. A fade-in of 1 s at 0.25 s gives 0.7 × 0.25 = 0.175. The fade-out starts at 2 − 1
    // = 1 s, so 1.5 s is half of 0.7. At 2.5 s the same line goes on to 0.7 × (2 − 2.5) / 1 =
    // −0.35, unclamped.
    for (const Fade& f : fades) {
        ParticleSystem* faded = systemWith(1, "", "<FadeInOutAffector fadeInDuration=\"" + std::to_string(f.in)
                                                      + "\" fadeOutDuration=\"" + std::to_string(f.out) + "\"/>");
        Particle& q = faded->particles()[0];
        q.age = f.age;
        frame();
        EXPECT_NEAR(q.color.a, f.want, 1e-5f) << f.what;
    }

    // A baseColor attribute is passed, but the wants show the base taken from the system's colour
    // 1 1 1 0.7. At 0.5 s of a 2 s life, a quarter of the way to 0 gives 0.75 per channel and 0.7
    // × 0.75 = 0.525 for alpha.
    ParticleSystem* coloured = systemWith(1, "color=\"1 1 1 0.7\"",
                                          R"(<ColorFaderAffector targetColor="0 0 0 0" baseColor="0.2 0.2 0.2 0.2"/>)");
    Particle& c = coloured->particles()[0];
    c.lifetime = 2.0f;
    c.age = 0.5f;
    frame();
    expectColor(c.color, {0.75f, 0.75f, 0.75f, 0.525f}, "at a quarter of the life");
    auto* fader = first<ColorFaderAffector>(coloured->owner);
    expectColor(fader->settings().baseColor, {1.0f, 1.0f, 1.0f, 0.7f}, "base colour read back");
    // createDef returns a new Def owned by the unique_ptr. Its baseColor must carry the system's
    // colour as well.
    std::unique_ptr<Component::Def> saved(fader->createDef());
    expectColor(static_cast<ColorFaderAffector::Def*>(saved.get())->baseColor, {1.0f, 1.0f, 1.0f, 0.7f},
                "base colour written back");
}

// A particle spawned with no lifetime lives through the frame of its birth.
TEST_F(FadingAffectors, AParticleOfNoLifetimeTakesTheEndValuesAndNoNumberIsLost)
{
    ParticleSystem* system = systemWith(1, "scale=\"1 1\" color=\"1 1 1 0.7\"",
                                        R"(<SizeAffector targetSize="3 0"/><FadeInOutAffector fadeInDuration="0"/>)"
                                        R"(<ColorFaderAffector targetColor="0 0.5 0 0.25"/>)");
    Particle& p = system->particles()[0];
    // A lifetime of 0 must give the end values at once: the size lands on 3 0 and the colour on
    // the fader's target.
    p.lifetime = 0.0f;
    p.age = 0.0f;
    frame();
    EXPECT_FLOAT_EQ(p.scale.x, 3.0f);
    EXPECT_FLOAT_EQ(p.scale.y, 0.0f);
    expectColor(p.color, {0.0f, 0.5f, 0.0f, 0.25f}, "the colour fader's end");

    // A zero-length fade-in at age 0 must give the system's full 0.7, a real number rather than
    // the NaN that 0 / 0 would give.
    ParticleSystem* faded = systemWith(1, "", R"(<FadeInOutAffector fadeInDuration="0"/>)");
    faded->particles()[0].age = 0.0f;
    frame();
    EXPECT_FALSE(std::isnan(faded->particles()[0].color.a));
    EXPECT_FLOAT_EQ(faded->particles()[0].color.a, 0.7f);
}

} // namespace
} // namespace VRN::RenderTests
