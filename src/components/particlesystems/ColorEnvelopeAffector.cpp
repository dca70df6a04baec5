/*
 * Registers the age-based colour envelope with its six rows, and each frame sets every particle's
 * colour from the envelope at its age. When duration is not negative, the age is first wrapped
 * into a cycle of that length.
 */
#include "components/particlesystems/ColorEnvelopeAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <cmath>

#ifdef __FAST_MATH__
#error "the colour envelopes rely on comparisons with NaN failing: build without fast maths"
#endif

namespace VRN {

VRN_REGISTER_COMPONENT(ColorEnvelopeAffector, ParticleAffector, UPDATE_32)

void ColorEnvelopeAffector::describe(ComponentRows<ColorEnvelopeAffector>& rows)
{
    using C = ColorEnvelopeAffector;
    // The colour and interval rows share the 0..1 hint. Duration may go down to −1, and any
    // negative value turns repetition off.
    const char* unit = "min=0.0 max=1.0";
    rows.settings<&C::m_settings>()
        .bind<&Settings::colorStart>(PropertyType::color4f, "colorStart", unit)
        .bind<&Settings::colorAttack>(PropertyType::color4f, "colorAttack", unit)
        .bind<&Settings::colorSustain>(PropertyType::color4f, "colorSustain", unit)
        .bind<&Settings::colorRelease>(PropertyType::color4f, "colorRelease", unit)
        .bind<&Settings::intervals>(PropertyType::V4f, "intervals", unit)
        .bind<&Settings::duration>(PropertyType::f32, "duration", "min=-1.0");
}


namespace {

// Linear blend: f = 0 gives from and f = 1 gives to. f is not clamped.
glm::vec4 envelopeBlend(const glm::vec4& from, const glm::vec4& to, float f) { return (to - from) * f + from; }

} // namespace

void ColorEnvelopeAffector::init(void* data, InitStage stage) { ParticleAffector::init(data, stage); }

glm::vec4 ColorEnvelopeAffector::currentParticleColor(float tau) const
{
    // The boundaries are absolute and each test reads only its own, so
    // boundaries out of order leave a phase empty rather than fail.
    const Settings& e = m_settings;
    const glm::vec4& b = e.intervals;
    // With the default boundaries 0.1, 0.3, 0.8, 0.5, tau 0.2 blends attack to sustain at (0.2 −
    // 0.1) / (0.3 − 0.1) = 0.5. Sustain holds from 0.3. Because 0.8 is not below 0.5, the release
    // blend never runs and colorRelease follows sustain at 0.8.
    if (tau < b.x)
        return envelopeBlend(e.colorStart, e.colorAttack, tau / b.x);
    if (tau < b.y)
        return envelopeBlend(e.colorAttack, e.colorSustain, (tau - b.x) / (b.y - b.x));
    if (tau < b.z)
        return e.colorSustain;
    if (tau < b.w)
        return envelopeBlend(e.colorSustain, e.colorRelease, (tau - b.z) / (b.w - b.z));
    return e.colorRelease;
}

void ColorEnvelopeAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const float cycle = m_settings.duration;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // With duration 2, age 5 gives tau = 5 − floor(2.5) × 2 = 1.
        const float tau = cycle < 0.0f ? p.age : p.age - std::floor(p.age / cycle) * cycle;
        p.color = currentParticleColor(tau);
    }
}

} // namespace VRN
