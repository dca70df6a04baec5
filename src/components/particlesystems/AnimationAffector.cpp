/*
 * Registers the frame-stepping affector with its fps and frame-count rows, and each frame writes
 * every particle's frame index from its age. At allocation the frame count goes back to the
 * Settings default.
 */
#include "components/particlesystems/AnimationAffector.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(AnimationAffector, ParticleAffector, UPDATE_32)

void AnimationAffector::describe(ComponentRows<AnimationAffector>& rows)
{
    rows.settings<&AnimationAffector::m_settings>()
        .bind<&Settings::fps>(PropertyType::f32, "fps", "step=0.01")
        .bind<&Settings::numFrames>(PropertyType::u32, "numFrames");
}


void AnimationAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_settings.numFrames = Settings{}.numFrames;
}

void AnimationAffector::update(UpdateStage)
{
    if (!m_particleSystem)
        return;
    const uint32_t n = m_particleSystem->particleCount();
    Particle* particles = m_particleSystem->particles();
    for (uint32_t i = 0; i < n; ++i) {
        // A frame count of 0 stops the whole pass and leaves every particle's frame as it was,
        // because the modulo below cannot take 0.
        const uint32_t frames = m_settings.numFrames;
        if (frames == 0)
            return;
        Particle& p = particles[i];
        // Through a signed 64-bit whole number, low 32 bits kept: a negative
        // "fps" wraps. A count no 64-bit number holds counts as frame 0.
        const double whole = std::floor(static_cast<double>(p.age * m_settings.fps));
        const int64_t wide = std::fabs(whole) < 9.2e18 ? static_cast<int64_t>(whole) : 0;
        const auto k = static_cast<uint32_t>(static_cast<uint64_t>(wide));
        // With age 1.5 s, 10 fps and 4 frames, floor(15) = 15 and 15 % 4 = 3.
        p.frame = static_cast<float>(k % frames);
    }
}

} // namespace VRN
