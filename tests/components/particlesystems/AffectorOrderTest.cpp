// The whole affector family registers in its table's order, so that on one
// emitter the later type wins a field two of them write, whatever order the
// node lists them in.
#include "AffectorFixture.h"

#include "components/particlesystems/AlphaFaderAffector.h"
#include "components/particlesystems/AnimationAffector.h"
#include "components/particlesystems/ColorEnvelopeAffector.h"
#include "components/particlesystems/ColorEnvelopeAffector2.h"
#include "components/particlesystems/ColorFaderAffector.h"
#include "components/particlesystems/DistanceAlphaAffector.h"
#include "components/particlesystems/DistanceFrameAffector.h"
#include "components/particlesystems/EmissionRateAffector.h"
#include "components/particlesystems/FadeInOutAffector.h"
#include "components/particlesystems/ForceGridAffector.h"
#include "components/particlesystems/ForceGridMover.h"
#include "components/particlesystems/ForceGridPusher.h"
#include "components/particlesystems/ForceGridScaler.h"
#include "components/particlesystems/LifetimeAffector.h"
#include "components/particlesystems/LinearVelocityAffector.h"
#include "components/particlesystems/MovementAffector.h"
#include "components/particlesystems/ParticleRendererBase.h"
#include "components/particlesystems/SizeAffector.h"
#include "components/particlesystems/SkipAheadMovementAffector.h"
#include "components/particlesystems/VelocityStretchAffector.h"

#include <cstring>

namespace VRN::RenderTests {
namespace {

using AffectorOrder = AffectorFixture;

// The table runs from the base type to the renderer base, and each entry must carry a strictly
// larger id than the one before it. This id order is what the later-wins rule in the next test
// depends on.
TEST_F(AffectorOrder, TheFamilyRegistersInTheTablesOrderUnderItsParents)
{
    const ComponentInfo* table[] = {
        &ParticleAffector::_info,        &EmissionRateAffector::_info,    &LinearVelocityAffector::_info,
        &LifetimeAffector::_info,        &SkipAheadMovementAffector::_info, &MovementAffector::_info,
        &VelocityStretchAffector::_info, &AlphaFaderAffector::_info,      &SizeAffector::_info,
        &FadeInOutAffector::_info,       &ColorFaderAffector::_info,      &ColorEnvelopeAffector::_info,
        &ColorEnvelopeAffector2::_info,  &DistanceFrameAffector::_info,   &AnimationAffector::_info,
        &DistanceAlphaAffector::_info,   &ForceGridAffector::_info,       &ForceGridMover::_info,
        &ForceGridScaler::_info,         &ForceGridPusher::_info,         &ParticleRendererBase::_info,
    };
    // Comparing neighbours is enough to prove that the whole table is ordered. The failure message
    // names the pair that broke the order.
    for (std::size_t i = 1; i < std::size(table); ++i)
        EXPECT_LT(table[i - 1]->id, table[i]->id) << table[i - 1]->name << " before " << table[i]->name;
    // The three wind types name the force grid as their parent. The force grid and the second
    // envelope name the base type.
    for (const ComponentInfo* wind : {&ForceGridMover::_info, &ForceGridScaler::_info, &ForceGridPusher::_info})
        EXPECT_STREQ(wind->parentName, "ForceGridAffector") << wind->name;
    EXPECT_STREQ(ForceGridAffector::_info.parentName, "ParticleAffector");
    EXPECT_STREQ(ColorEnvelopeAffector2::_info.parentName, "ParticleAffector");
}

TEST_F(AffectorOrder, OnOneEmitterTheLaterTypeWinsTheSharedField)
{
    // Listed with the later type first: the node's order does not decide.
    ParticleSystem* faded = systemWith(1, R"(color="1 1 1 0.7")",
                                       R"(<ColorFaderAffector targetColor="0 0 0 0"/><FadeInOutAffector/>)");
    // The single live particle gets a known life so the result can be traced: age 0.5 of lifetime
    // 2 is a quarter of its life.
    Particle& p = faded->particles()[0];
    p.lifetime = 2.0f;
    p.age = 0.5f; // the fade-in alone would give 0.35
    frame();
    // 0.525 is the colour fader's value, alpha 0.7 moved a quarter of the way to 0. So the fader,
    // registered after the fade-in, wrote last even though the XML lists it first.
    EXPECT_NEAR(p.color.a, 0.525f, 1e-5f);

    ParticleSystem* enveloped = systemWith(
        1, "", R"(<ColorFaderAffector targetColor="0 0 0 0"/><ColorEnvelopeAffector colorSustain="0 1 0 1"/>)");
    Particle& q = enveloped->particles()[0];
    q.lifetime = 2.0f;
    q.age = 0.5f;
    frame();
    // With the default intervals, age 0.5 falls in the sustain. The envelope's green showing
    // instead of the fader's darkening means the envelope ran last.
    expectColor(q.color, {0.0f, 1.0f, 0.0f, 1.0f}, "the envelope's sustain");

    // Intervals 0 0 1 0 leave no attack or decay, so the second envelope holds its red target. The
    // first envelope, listed last, loses.
    ParticleSystem* both = systemWith(
        1, "", R"(<ColorEnvelopeAffector2 targetColor="1 0 0 1" adsrIntervals="0 0 1 0"/><ColorEnvelopeAffector colorSustain="0 1 0 1"/>)");
    Particle& r = both->particles()[0];
    r.lifetime = 2.0f;
    r.age = 0.5f;
    frame();
    expectColor(r.color, {1.0f, 0.0f, 0.0f, 1.0f}, "the second envelope's");
}

} // namespace
} // namespace VRN::RenderTests
