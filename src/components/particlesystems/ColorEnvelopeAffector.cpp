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
    const char* unit = "min=0.0 max=1.0";
    rows.bind<&Def::colorStart, &C::colorStart>(PropertyType::color4f, "colorStart", unit)
        .bind<&Def::colorAttack, &C::colorAttack>(PropertyType::color4f, "colorAttack", unit)
        .bind<&Def::colorSustain, &C::colorSustain>(PropertyType::color4f, "colorSustain", unit)
        .bind<&Def::colorRelease, &C::colorRelease>(PropertyType::color4f, "colorRelease", unit)
        .bind<&Def::intervals, &C::intervals>(PropertyType::V4f, "intervals", unit)
        .bind<&Def::duration, &C::duration>(PropertyType::f32, "duration", "min=-1.0");
}


namespace {

glm::vec4 envelopeBlend(const glm::vec4& from, const glm::vec4& to, float f) { return (to - from) * f + from; }

} // namespace

void ColorEnvelopeAffector::init(void* data, InitStage stage) { ParticleAffector::init(data, stage); }

glm::vec4 ColorEnvelopeAffector::currentParticleColor(float tau) const
{
    // The boundaries are absolute and each test reads only its own, so
    // boundaries out of order leave a phase empty rather than fail.
    const glm::vec4& b = intervals;
    if (tau < b.x)
        return envelopeBlend(colorStart, colorAttack, tau / b.x);
    if (tau < b.y)
        return envelopeBlend(colorAttack, colorSustain, (tau - b.x) / (b.y - b.x));
    if (tau < b.z)
        return colorSustain;
    if (tau < b.w)
        return envelopeBlend(colorSustain, colorRelease, (tau - b.z) / (b.w - b.z));
    return colorRelease;
}

void ColorEnvelopeAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const float cycle = duration;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const float tau = cycle < 0.0f ? p.age : p.age - std::floor(p.age / cycle) * cycle;
        p.color = currentParticleColor(tau);
    }
}

} // namespace VRN
