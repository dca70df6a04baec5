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
    struct Settings {
        float fps = 0.0f;
        uint32_t numFrames = 1;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
