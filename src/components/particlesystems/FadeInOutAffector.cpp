/*
 * Each frame, scales every particle's alpha from the system's colour. The factor rises over
 * fadeInDuration after birth and falls over fadeOutDuration before the system's lifetime.
 */
#include "components/particlesystems/FadeInOutAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(FadeInOutAffector, ParticleAffector, UPDATE_32)

void FadeInOutAffector::describe(ComponentRows<FadeInOutAffector>& rows)
{
    using F = FadeInOutAffector;
    rows.settings<&F::m_settings>()
        .bind<&Settings::fadeInDuration>(PropertyType::f32, "fadeInDuration", "step=0.1 min=0")
        .bind<&Settings::fadeOutDuration>(PropertyType::f32, "fadeOutDuration", "step=0.1 min=0");
}


void FadeInOutAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const float lifetime = m_particleSystem->settings().lifetime;
    const float alpha = m_particleSystem->settings().color.a;
    const float in = m_settings.fadeInDuration;
    const float out = m_settings.fadeOutDuration;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const float age = p.age;
        float f = 1.0f;
        // A fade-in of no length is over at once (no 0 divided by 0 at birth).
        if (in >= age)
            f = in > 0.0f ? age / in : 1.0f;
        else if (out > 0.0f && out >= lifetime - age)
            f = (lifetime - age) / out;
        // With fade-in 1, fade-out 1, lifetime 5 and alpha 0.8: age 0.5 gives 0.5 × 0.8 = 0.4, age
        // 3 gives 0.8, and age 4.5 gives 0.5 × 0.8 = 0.4. Where the two fades overlap, the fade-in
        // wins.
        p.color.a = f * alpha;
    }
}

} // namespace VRN
