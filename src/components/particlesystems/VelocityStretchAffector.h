#pragma once
// Stretches each particle along its motion: the vertical scale grows with the
// squared speed, and the particle turns to face where it flies.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class VelocityStretchAffector : public ParticleAffector {
    VRN_COMPONENT(VelocityStretchAffector)
public:
    struct Def : ParticleAffector::Def {
        float factor = 1.0f;
    };

    void update(UpdateStage stage);

    float factor = 1.0f;
};

} // namespace VRN
