#pragma once
// Steps each particle through the frames of its texture by its age: the
// frame is floor(age * "fps") modulo "numFrames", so particles born together
// show the same frame.
#include "components/particlesystems/ParticleAffector.h"

#include <cstdint>

namespace VRN {

class AnimationAffector : public ParticleAffector {
    VRN_COMPONENT(AnimationAffector)
public:
    struct Def : ParticleAffector::Def {
        float fps = 0.0f;
        uint32_t numFrames = 1;
    };

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    float fps = 0.0f;
    uint32_t numFrames = 1;
};

} // namespace VRN
