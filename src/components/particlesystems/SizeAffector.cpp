/*
 * Each stage-32 update overwrites every live particle's scale with a linear blend. The blend runs
 * from the system's base scale at t = 0 to targetSize at t = 1, where t comes from lifeFraction.
 */
#include "components/particlesystems/SizeAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(SizeAffector, ParticleAffector, UPDATE_32)

void SizeAffector::describe(ComponentRows<SizeAffector>& rows)
{
    rows.settings<&SizeAffector::m_settings>().bind<&Settings::targetSize>(PropertyType::V2f, "targetSize");
}


void SizeAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const glm::vec2 from = m_particleSystem->settings().scale;
    const glm::vec2 to = m_settings.targetSize;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // For example, from (1, 1) to (3, 3) with t = 0.25 gives a scale of (1.5, 1.5).
        const float t = lifeFraction(p);
        const float u = 1.0f - t;
        p.scale.x = from.x * u + to.x * t;
        p.scale.y = u * from.y + t * to.y;
    }
}

} // namespace VRN
