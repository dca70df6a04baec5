/*
 * Scales, pushes and fades each live particle by the magnitude of the grid force under it, every
 * frame while the system is seen. A particle where that magnitude is 0.4 or less is ended by
 * setting its age to its lifetime, and its alpha drops to 0.
 */
#include "components/particlesystems/ForceGridScaler.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ForceGridScaler, ForceGridAffector, UPDATE_32)

void ForceGridScaler::describe(ComponentRows<ForceGridScaler>& rows)
{
    rows.settings<&ForceGridScaler::m_settings>().bind<&Settings::scaleFactor>(PropertyType::f32, "scaleFactor",
                                                                            "step=0.01 min=0");
}


void ForceGridScaler::init(void* data, InitStage stage) { ForceGridAffector::init(data, stage); }

// Per frame, not per second: the fade and the push depend on the frame rate.
void ForceGridScaler::update(UpdateStage)
{
    ForceGrid* wind = grid();
    // Without a grid or a system, or while no camera sees it, the particles keep their state.
    if (!m_particleSystem || !wind || !m_particleSystem->inView())
        return;
    const uint32_t n = m_particleSystem->particleCount();
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const glm::vec2 force = wind->getForceAt(p.position, forceType());
        const float m = std::sqrt(force.x * force.x + force.y * force.y);
        if (m > 0.4f) {
            const float r = lifeFraction(p);
            // The magnitude is capped at 1 for the fade only; the scale uses the uncapped value.
            const float c = std::min(m, 1.0f);
            // First half of life: alpha ramps with age, r·c·0.3, so r = 0.25 and c = 1 give 0.075.
            // Second half: 95% of the old alpha plus 5% of a target that shrinks to 0 at the end.
            if (r < 0.5f)
                p.color.a = r * c * 0.3f;
            else
                p.color.a = p.color.a * 0.95f + c * (1.0f - r) * 0.3f * 0.05f;
            // Added to the velocity each frame: a force of (2, 0) on mass 1 adds (0.2, 0).
            p.velocity += force / 10.0f / p.mass;
            // Uniform on both axes: magnitude 0.8 with scaleFactor 1 gives (0.8, 0.8).
            p.scale = glm::vec2(m * m_settings.scaleFactor);
        } else {
            p.age = p.lifetime;
            p.color.a = 0.0f;
        }
    }
}

} // namespace VRN
