#pragma once
// Placed on emitters by data and keeps its setting; draws nothing different.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class DistanceAlphaAffector : public ParticleAffector {
    VRN_COMPONENT(DistanceAlphaAffector)
public:
    struct Settings {
        float falloffFactor = 0.5f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage) {}

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
