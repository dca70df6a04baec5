/*
 * Each frame a direction is derived from the followed body's velocity and applied to every
 * particle still younger than the age threshold. The particle's velocity becomes that direction
 * times forceFactor, and its angle becomes the direction's heading. The body is found once by name
 * at level load and kept as a pool handle, so each frame checks again that it still lives.
 */
#include "components/particlesystems/LinearVelocityAffector.h"

#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <cmath>
#include <limits>

namespace VRN {

VRN_REGISTER_COMPONENT(LinearVelocityAffector, ParticleAffector, UPDATE_32)

void LinearVelocityAffector::describe(ComponentRows<LinearVelocityAffector>& rows)
{
    using L = LinearVelocityAffector;
    rows.settings<&L::m_settings>()
        .bind<&Settings::followNodeName>(PropertyType::symbol, "followNodeName")
        .bind<&Settings::rotateVelocityBy>(PropertyType::f32, "rotateVelocityBy", "step=1 min=0 max=360")
        .bind<&Settings::influenceAgeThreshold>(PropertyType::f32, "influenceAgeThreshold", "step=0.1 min=0 max=100")
        .bind<&Settings::forceFactor>(PropertyType::f32, "forceFactor", "step=0.1 min=0 max=100")
        .bind<&Settings::speedThreshold>(PropertyType::f32, "speedThreshold");
}


void LinearVelocityAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    // Allocation clears the handle; level load looks the body up once, and a failed lookup leaves
    // 0, so update returns early from then on.
    if (stage == INIT_ALLOCATED)
        m_body = 0;
    else if (stage == INIT_LEVEL_LOADED)
        m_body = findBody(m_settings.followNodeName, "followNodeName");
}

void LinearVelocityAffector::deInit()
{
    m_body = 0;
    ParticleAffector::deInit();
}

void LinearVelocityAffector::update(UpdateStage)
{
    Box2dBody* body = liveBody(m_body);
    // No system, a gone body or an unseen system: the particles keep what they have.
    if (!m_particleSystem || !body || !m_particleSystem->inView())
        return;
    const glm::vec2 v = body->velocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    const Settings& follow = m_settings;
    // Below speedThreshold the direction is the unit vector (0, −1), so particles move at exactly
    // forceFactor. Above it the raw velocity is used, unnormalised, so faster bodies throw faster
    // particles.
    glm::vec2 d = follow.speedThreshold > speed ? glm::vec2(0.0f, -1.0f) : v;
    // Angles at or below epsilon, negative ones included, leave the direction unrotated.
    if (follow.rotateVelocityBy > std::numeric_limits<float>::epsilon()) {
        // Degrees to radians, then a counter-clockwise rotation: (1, 0) turned by 90 becomes (0,
        // 1).
        const float a = follow.rotateVelocityBy * 0.017453292f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        d = glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // The heading is d's own: a negative factor reverses the flight, not the face.
    const float heading = std::atan2(d.y, d.x) * 57.295776f;
    const glm::vec2 velocity = d * follow.forceFactor;
    const float young = follow.influenceAgeThreshold;
    const uint32_t n = m_particleSystem->particleCount();
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        // Strictly younger: with a threshold of 0.1, a particle aged exactly 0.1 is no longer
        // steered. Young particles are overwritten every frame until they pass it.
        if (young > p.age) {
            p.velocity = velocity;
            p.angle = heading;
        }
    }
}

} // namespace VRN
