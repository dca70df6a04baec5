/*
 * Each frame, eases every particle's alpha toward the target by the share of the remaining gap
 * that this frame is of the particle's remaining life, using the frame time from the game clock.
 * The system's particle array is changed in place, and nothing runs without a system or with no
 * particles.
 */
#include "components/particlesystems/AlphaFaderAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(AlphaFaderAffector, ParticleAffector, UPDATE_32)

void AlphaFaderAffector::describe(ComponentRows<AlphaFaderAffector>& rows)
{
    rows.settings<&AlphaFaderAffector::m_settings>().bind<&Settings::targetAlpha>(PropertyType::f32, "targetAlpha");
}


void AlphaFaderAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const auto h = static_cast<float>(GameClock::get()->frameTime());
    const float target = m_settings.targetAlpha;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // With alpha 1, target 0, 2 s of life left and a 0.1 s frame, the step below gives 1 + 0.1
        // × (0 − 1) / 2 = 0.95.
        const float left = p.lifetime - p.age;
        // A particle with exactly no life left takes the target outright, so the division by left
        // never sees 0.
        if (left == 0.0f) {
            p.color.a = target;
            continue;
        }
        // A long frame near the end may overshoot the target; only 0..1 holds it.
        const float a = p.color.a + h * (target - p.color.a) / left;
        p.color.a = std::max(std::min(a, 1.0f), 0.0f);
    }
}

} // namespace VRN
