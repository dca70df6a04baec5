#pragma once
// Fades each particle in after its birth and out before the system's
// lifetime (the setting, not the particle's own), times the system's alpha.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class FadeInOutAffector : public ParticleAffector {
    VRN_COMPONENT(FadeInOutAffector)
public:
    struct Settings {
        float fadeInDuration = 1.0f;
        float fadeOutDuration = 1.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
