#pragma once
// Colours each particle from a four-phase envelope (attack, decay, sustain,
// release) whose boundaries are ages in seconds, optionally repeating every
// "duration" seconds. An undefined envelope time (a "duration" of 0) fails
// every phase test and shows "colorRelease": the comparisons must keep
// their NaN meaning, so this code is never built with fast maths.
#include "components/particlesystems/ParticleAffector.h"

#include <glm/vec4.hpp>

namespace VRN {

class ColorEnvelopeAffector : public ParticleAffector {
    VRN_COMPONENT(ColorEnvelopeAffector)
public:
    struct Settings {
        glm::vec4 colorStart{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 colorAttack{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 colorSustain{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 colorRelease{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 intervals{0.1f, 0.3f, 0.8f, 0.5f};
        float duration = -1.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    // The envelope's colour at envelope time tau (seconds).
    glm::vec4 currentParticleColor(float tau) const;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
