/*
 * Advances every live particle by the frame time with the system's constant force.
 */
#include "components/particlesystems/MovementAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"

namespace VRN {

VRN_REGISTER_COMPONENT(MovementAffector, ParticleAffector, UPDATE_64)

void MovementAffector::describe(ComponentRows<MovementAffector>&) {}


void MovementAffector::update(UpdateStage)
{
    // The step uses the frame time, not the system's fixed tick.
    if (m_particleSystem)
        step(*m_particleSystem, static_cast<float>(GameClock::get()->frameTime()));
}

void MovementAffector::step(ParticleSystem& system, float h)
{
    const uint32_t n = system.particleCount();
    if (n == 0)
        return;
    const glm::vec2 force = system.settings().force;
    const float fx = force.x * h;
    const float fy = force.y * h;
    Particle* particles = system.particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // Retention scales both the old velocity and the old angle each step; spawn sets it to 1,
        // which means no damping.
        const float k = p.retention;
        p.velocity.x = k * p.velocity.x + fx / p.mass;
        p.velocity.y = k * p.velocity.y + fy / p.mass;
        p.angle = k * p.angle + p.angularVelocity * h;
        // The position uses the velocity just updated. From rest, force (0, −10), mass 1 and h =
        // 0.1 give vy = −1 and a move of −0.1.
        p.position.x += p.velocity.x * h;
        p.position.y += p.velocity.y * h;
    }
}

} // namespace VRN
