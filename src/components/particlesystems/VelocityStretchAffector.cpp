/*
 * On each update, every particle of the attached system is turned along its velocity. Its vertical
 * scale becomes the system's base scale.y plus the squared speed times factor; scale.x is left
 * alone.
 */
#include "components/particlesystems/VelocityStretchAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(VelocityStretchAffector, ParticleAffector, UPDATE_64)

void VelocityStretchAffector::describe(ComponentRows<VelocityStretchAffector>& rows)
{
    rows.settings<&VelocityStretchAffector::m_settings>().bind<&Settings::factor>(PropertyType::f32, "factor",
                                                                                "step=0.001 max=1 min=0");
}


void VelocityStretchAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const float base = m_particleSystem->settings().scale.y;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const float vx = p.velocity.x;
        const float vy = p.velocity.y;
        // Velocity (3, 4), factor 0.1, base 1: 25 x 0.1 + 1 = 3.5.
        p.scale.y = (vx * vx + vy * vy) * m_settings.factor + base;
        // Degrees, less 90, so motion straight up, (0, 1), gives angle 0, the triangle renderer's
        // upright pose.
        p.angle = std::atan2(vy, vx) * 57.295776f - 90.0f;
    }
}

} // namespace VRN
