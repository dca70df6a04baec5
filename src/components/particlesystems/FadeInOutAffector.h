#pragma once
// Fades each particle in after its birth and out before the system's
// lifetime (the setting, not the particle's own), times the system's alpha.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class FadeInOutAffector : public ParticleAffector {
    VRN_COMPONENT(FadeInOutAffector)
public:
    struct Def : ParticleAffector::Def {
        float fadeInDuration = 1.0f;
        float fadeOutDuration = 1.0f;
    };

    void update(UpdateStage stage);

    float fadeInDuration = 1.0f;
    float fadeOutDuration = 1.0f;
};

} // namespace VRN
