#pragma once
// Moves each particle's alpha toward "targetAlpha" so that it would arrive
// there exactly when the particle dies; only the range 0 to 1 limits it.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class AlphaFaderAffector : public ParticleAffector {
    VRN_COMPONENT(AlphaFaderAffector)
public:
    struct Settings {
        float targetAlpha = 0.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
