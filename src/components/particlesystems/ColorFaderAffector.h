#pragma once
// Blends each particle's colour from the system's "color" (copied into
// "baseColor" every frame) to "targetColor" over its life.
#include "components/particlesystems/ParticleAffector.h"

#include <glm/vec4.hpp>

namespace VRN {

class ColorFaderAffector : public ParticleAffector {
    VRN_COMPONENT(ColorFaderAffector)
public:
    struct Settings {
        glm::vec4 targetColor{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    };
    struct Def : ParticleAffector::Def, Settings {};

    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
