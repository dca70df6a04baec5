/*
 * Registers the life-fraction envelope, and each frame sets every particle's colour from the
 * envelope at its share of life, wrapped into cycles when interval is positive. Unlike the
 * age-based envelope, the four values are phase lengths summed into boundaries, and every blend is
 * capped at 1.
 */
#include "components/particlesystems/ColorEnvelopeAffector2.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <algorithm>
#include <cmath>

#ifdef __FAST_MATH__
#error "the colour envelopes rely on comparisons with NaN failing: build without fast maths"
#endif

namespace VRN {

VRN_REGISTER_COMPONENT(ColorEnvelopeAffector2, ParticleAffector, UPDATE_32)

void ColorEnvelopeAffector2::describe(ComponentRows<ColorEnvelopeAffector2>& rows)
{
    using C = ColorEnvelopeAffector2;
    rows.settings<&C::m_settings>()
        .bind<&Settings::startColor>(PropertyType::color4f, "startColor")
        .bind<&Settings::attackColor>(PropertyType::color4f, "attackColor")
        .bind<&Settings::targetColor>(PropertyType::color4f, "targetColor")
        .bind<&Settings::endColor>(PropertyType::color4f, "endColor")
        .bind<&Settings::adsrIntervals>(PropertyType::V4f, "adsrIntervals")
        .bind<&Settings::interval>(PropertyType::f32, "interval", "step=0.1 min=-1.0");
}


namespace {

// Limited above only: a phase whose test held has a positive length.
glm::vec4 limitedBlend(const glm::vec4& from, const glm::vec4& to, float f)
{
    return (to - from) * std::min(f, 1.0f) + from;
}

} // namespace

void ColorEnvelopeAffector2::init(void* data, InitStage stage) { ParticleAffector::init(data, stage); }

glm::vec4 ColorEnvelopeAffector2::currentParticleColor(float tau) const
{
    const Settings& e = m_settings;
    const glm::vec4& len = e.adsrIntervals;
    // The default lengths 1, 1, 1, 1 give boundaries 1, 2, 3, 4, so a particle whose life fraction
    // stays under 1 spends it all in the attack blend.
    const float e0 = len.x;
    const float e1 = e0 + len.y;
    const float e2 = e1 + len.z;
    const float e3 = e2 + len.w;
    if (tau < e0)
        return limitedBlend(e.startColor, e.attackColor, tau / len.x);
    if (tau < e1)
        return limitedBlend(e.attackColor, e.targetColor, (tau - e0) / len.y);
    if (tau < e2)
        return e.targetColor;
    if (tau < e3)
        return limitedBlend(e.targetColor, e.endColor, (tau - e2) / len.w);
    return e.endColor;
}

void ColorEnvelopeAffector2::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const float cycle = m_settings.interval;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // Age over lifetime as it stands: no lifetime gives NaN, hence "endColor".
        const float t = p.age / p.lifetime;
        // Here an interval of 0 also means no repeat. With interval 0.25, fraction 0.6 gives 0.6 −
        // floor(2.4) × 0.25 = 0.1.
        const float tau = cycle <= 0.0f ? t : t - std::floor(t / cycle) * cycle;
        p.color = currentParticleColor(tau);
    }
}

} // namespace VRN
