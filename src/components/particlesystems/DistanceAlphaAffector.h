#pragma once
// Placed on emitters by data and keeps its setting; draws nothing different.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class DistanceAlphaAffector : public ParticleAffector {
    VRN_COMPONENT(DistanceAlphaAffector)
public:
    struct Def : ParticleAffector::Def {
        float falloffFactor = 0.5f;
    };

    void init(void* data, InitStage stage) override;
    void update(UpdateStage) {}

    float falloffFactor = 0.5f;
};

} // namespace VRN
