/*
 * Newborn particles (under 0.1 s of age) take their launch velocity from the grid force at their
 * position, but only while the system is seen. Those off the grid or in a force under 0.2 are
 * ended at once. Every particle's alpha is then rebuilt from its life fraction, so the fade
 * depends on age alone.
 */
#include "components/particlesystems/ForceGridPusher.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ForceGridPusher, ForceGridAffector, UPDATE_32)

void ForceGridPusher::describe(ComponentRows<ForceGridPusher>& rows)
{
    rows.settings<&ForceGridPusher::m_settings>().bind<&Settings::forceFactor>(PropertyType::f32, "forceFactor",
                                                                            "step=0.3 min=0");
}


void ForceGridPusher::init(void* data, InitStage stage) { ForceGridAffector::init(data, stage); }

// The fade runs whether or not the system is seen; launching and removing
// only while it is.
void ForceGridPusher::update(UpdateStage)
{
    ForceGrid* wind = grid();
    if (!m_particleSystem || !wind)
        return;
    // The system's base alpha is the peak of the fade, reached at mid-life.
    const float alpha = m_particleSystem->settings().color.a;
    const bool seen = m_particleSystem->inView();
    const uint32_t n = m_particleSystem->particleCount();
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        if (p.age < 0.1f && seen) {
            ForceGrid::GridPoint* point = nullptr;
            // Setting age to lifetime ends the particle: the system's next tick ages it past its
            // lifetime and removes it.
            if (!wind->getGridPoint(p.position, &point) || !point) {
                p.age = p.lifetime;
                p.color.a = 0.0f;
                continue;
            }
            const glm::vec2 force = selectedForce(*point);
            // Magnitude of the force, so the direction does not matter; (0.1, 0.1) is about 0.14
            // and is ended.
            if (std::sqrt(force.x * force.x + force.y * force.y) < 0.2f) {
                p.age = p.lifetime;
                p.color.a = 0.0f;
                continue;
            }
            // Replaces the velocity rather than adding to it. Force (0.5, 0), forceFactor 4 and
            // mass 2 give (1, 0).
            p.velocity = force * m_settings.forceFactor / p.mass;
        }
        const float r = lifeFraction(p);
        // A triangle over life, 2·min(1−r, r)·alpha: r = 0.25 gives half the base alpha, r = 0.5
        // all of it, r = 1 none.
        p.color.a = 2.0f * std::min((1.0f - r) * alpha, r * alpha);
    }
}

} // namespace VRN
