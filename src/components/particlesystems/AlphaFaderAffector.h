#pragma once
// Moves each particle's alpha toward "targetAlpha" so that it would arrive
// there exactly when the particle dies; only the range 0 to 1 limits it.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class AlphaFaderAffector : public ParticleAffector {
    VRN_COMPONENT(AlphaFaderAffector)
public:
    struct Def : ParticleAffector::Def {
        float targetAlpha = 0.0f;
    };

    void update(UpdateStage stage);

    float targetAlpha = 0.0f;
};

} // namespace VRN
