// The two colour envelopes: phases by age in seconds and by life fraction,
// their repetition, and the undefined times that fall through to the last
// colour.
#include "AffectorFixture.h"

#include "components/particlesystems/ColorEnvelopeAffector.h"
#include "components/particlesystems/ColorEnvelopeAffector2.h"

namespace VRN::RenderTests {
namespace {

using ColorEnvelopes = AffectorFixture;

// Each row holds the affector's attributes, the lifetime and age forced onto the single particle,
// and the colour expected after one frame.
struct EnvelopeCase {
    const char* what;
    std::string attributes;
    float lifetime, age;
    glm::vec4 want;
};

// These colours serve the default rows, where all four channels move together.
const glm::vec4 Half{0.5f, 0.5f, 0.5f, 0.5f};
const glm::vec4 Ones{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 Zeros{0.0f, 0.0f, 0.0f, 0.0f};

TEST_F(ColorEnvelopes, TheSecondsEnvelopeBlendsByAgeFoldsByDurationAndFallsThroughToRelease)
{
    const std::string release = R"( colorRelease="0 0 1 1" colorSustain="1 0 0 1")";
    // In the custom rows the intervals act as phase end times in seconds. With 0.1 0.3 0.8 1.0,
    // age 0.9 is halfway from the red sustain to the blue release, giving 0.5 0 0.5 1. A duration
    // of 0 shows the release colour at any age, birth included.
    const EnvelopeCase cases[] = {
        {"defaults in the attack", "", 2.0f, 0.05f, Zeros},
        {"defaults half through the decay", "", 2.0f, 0.2f, Half},
        {"defaults in the sustain", "", 2.0f, 0.5f, Ones},
        {"defaults: the release is empty", "", 2.0f, 0.8f, Zeros},
        {"defaults long after", "", 2.0f, 1.9f, Zeros},
        {"half through the release", R"(intervals="0.1 0.3 0.8 1.0")" + release, 2.0f, 0.9f, {0.5f, 0.0f, 0.5f, 1.0f}},
        {"at the end of the release", R"(intervals="0.1 0.3 0.8 1.0")" + release, 2.0f, 1.0f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"duration 1 folds 1.2 to 0.2", R"(duration="1")", 2.0f, 1.2f, Half},
        {"duration 0 shows the release", R"(duration="0")" + release, 2.0f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"duration 0 at birth", R"(duration="0")" + release, 2.0f, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const EnvelopeCase& c : cases) {
        // Each row loads its own system and overwrites the particle's lifetime and age before the
        // one frame. The colour then depends only on those two values and the attributes.
        ParticleSystem* system = systemWith(1, "", "<ColorEnvelopeAffector " + c.attributes + "/>");
        Particle& p = system->particles()[0];
        p.lifetime = c.lifetime;
        p.age = c.age;
        frame();
        expectColor(p.color, c.want, c.what);
    }
}

TEST_F(ColorEnvelopes, TheLifeEnvelopeMeasuresPhasesOnTheLifeFractionAndNoLifetimeShowsTheEndColour)
{
    const std::string colours
        = R"( startColor="0 0 0 0" attackColor="1 1 1 1" targetColor="0 1 0 1" endColor="0 0 1 0")";
    const std::string quarters = R"( adsrIntervals="0.25 0.25 0.25 0.25")" + colours;
    // Quarters split the life fraction into four equal phases. Age 0.875 of lifetime 1 is halfway
    // through the release, from green 0 1 0 1 to the end colour 0 0 1 0. Age 0.375 is halfway
    // through the decay, from white to green.
    const EnvelopeCase cases[] = {
        {"defaults rise through the whole life", "", 2.0f, 1.0f, Half},
        {"quarters: in the sustain", quarters, 1.0f, 0.6f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"quarters: half through the release", quarters, 1.0f, 0.875f, {0.0f, 0.5f, 0.5f, 0.5f}},
        {"quarters: half through the decay", quarters, 1.0f, 0.375f, {0.5f, 1.0f, 0.5f, 1.0f}},
        {"quarters: at the end", quarters, 1.0f, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"interval 0.5 folds 0.7 to 0.2", R"(interval="0.5")", 1.0f, 0.7f, {0.2f, 0.2f, 0.2f, 0.2f}},
        {"interval 0 does not fold", R"(interval="0")", 1.0f, 0.7f, {0.7f, 0.7f, 0.7f, 0.7f}},
        {"lifetime 0 at birth shows the end colour", quarters, 0.0f, 0.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"lifetime 0 folded shows the end colour", R"(interval="0.5")" + quarters, 0.0f, 0.01f,
         {0.0f, 0.0f, 1.0f, 0.0f}},
    };
    // Interval 0.5 folds fraction 0.7 to 0.2, while interval 0 leaves it at 0.7. A lifetime of 0
    // shows the end colour, folded or not.
    for (const EnvelopeCase& c : cases) {
        ParticleSystem* system = systemWith(1, "", "<ColorEnvelopeAffector2 " + c.attributes + "/>");
        Particle& p = system->particles()[0];
        p.lifetime = c.lifetime;
        p.age = c.age;
        frame();
        expectColor(p.color, c.want, c.what);
    }

    // A phase of no length is skipped, never divided by.
    auto* envelope = first<ColorEnvelopeAffector2>(systemWith(1, "", "<ColorEnvelopeAffector2/>")->owner);
    // Attack and decay both get length 0, and sustain and release get 0.5 each.
    const glm::vec4 noAttackNorDecay(0.0f, 0.0f, 0.5f, 0.5f);
    ASSERT_TRUE(envelope->owner->setProperty("ColorEnvelopeAffector2", "adsrIntervals", noAttackNorDecay));
    // Asked for the colour at 0, the envelope must already give its target colour, so both empty
    // phases were passed over.
    expectColor(envelope->currentParticleColor(0.0f), envelope->settings().targetColor, "empty attack and decay");
}

} // namespace
} // namespace VRN::RenderTests
