/*
 * Each frame, copies the owning system's colour into baseColor, then blends every particle
 * linearly from it to targetColor by lifeFraction.
 */
#include "components/particlesystems/ColorFaderAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(ColorFaderAffector, ParticleAffector, UPDATE_32)

void ColorFaderAffector::describe(ComponentRows<ColorFaderAffector>& rows)
{
    using C = ColorFaderAffector;
    rows.settings<&C::m_settings>()
        .bind<&Settings::targetColor>(PropertyType::color4f, "targetColor")
        .bind<&Settings::baseColor>(PropertyType::color4f, "baseColor");
}


void ColorFaderAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    // This copy runs before the empty check, so baseColor follows the system even with no
    // particles, and any baseColor given by data is overwritten.
    m_settings.baseColor = m_particleSystem->settings().color;
    const uint32_t n = m_particleSystem->particleCount();
    if (n == 0)
        return;
    const glm::vec4 from = m_settings.baseColor;
    const glm::vec4 to = m_settings.targetColor;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const float t = lifeFraction(p);
        const float u = 1.0f - t;
        // At a life fraction of 0.25 the colour is 0.75 × base + 0.25 × target.
        p.color = from * u + to * t;
    }
}

} // namespace VRN
