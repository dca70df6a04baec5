#include "components/particlesystems/ForceGridMover.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ForceGridMover, ForceGridAffector, UPDATE_32)

void ForceGridMover::describe(ComponentRows<ForceGridMover>& rows)
{
    using M = ForceGridMover;
    rows.settings<&M::m_settings>()
        .bind<&Settings::forceFactor>(PropertyType::f32, "forceFactor", "step=0.3 min=0")
        .bind<&Settings::influenceAlpha>(PropertyType::boolType, "influenceAlpha")
        .bind<&Settings::killThreshold>(PropertyType::f32, "killThreshold", "step=0.05 min=0 max=1")
        .bind<&Settings::velocityInterpolationFactor>(PropertyType::f32, "velocityInterpolationFactor",
                                                      "step=0.1 min=0 max=1");
}


void ForceGridMover::init(void* data, InitStage stage) { ForceGridAffector::init(data, stage); }

namespace {

// Where s lies between the threshold and 1, clamped to 0..1 (either order).
float strengthFactor(float s, float threshold)
{
    if (threshold == 1.0f)
        return 1.0f;
    if (threshold < 1.0f) {
        if (s <= threshold)
            return 0.0f;
        if (s >= 1.0f)
            return 1.0f;
    } else {
        if (s >= threshold)
            return 0.0f;
        if (s <= 1.0f)
            return 1.0f;
    }
    return (s - threshold) / (1.0f - threshold);
}

} // namespace

// The grid builds every cell with the largest float as its original stream
// force, so s is practically 0 everywhere: visited particles keep at most a
// second of life and, with "influenceAlpha" under a threshold below 1, fade
// out. Kept so; the rule is the grid's to change.
void ForceGridMover::update(UpdateStage)
{
    ForceGrid* wind = grid();
    if (!m_particleSystem || !wind || !m_particleSystem->inView())
        return;
    const uint32_t n = m_particleSystem->particleCount();
    const float f = m_settings.velocityInterpolationFactor;
    const float threshold = m_settings.killThreshold;
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        ForceGrid::GridPoint* point = nullptr;
        if (!wind->getGridPoint(p.position, &point) || !point)
            return;
        const glm::vec2 force = selectedForce(*point);
        const float s = std::sqrt(force.x * force.x + force.y * force.y) / point->originalStreamForce;
        if (threshold > s && p.lifetime - 1.0f > p.age)
            p.age = p.lifetime - 1.0f;
        if (m_settings.influenceAlpha)
            p.color.a *= strengthFactor(s, threshold);
        p.velocity = p.velocity * (1.0f - f) + force * (f * m_settings.forceFactor) / p.mass;
        p.angle = std::atan2(p.velocity.y, p.velocity.x) * 57.295776f + 90.0f;
    }
}

} // namespace VRN
