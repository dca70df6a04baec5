#pragma once
// Placed on emitters by data and keeps its settings; draws nothing different.
#include "components/particlesystems/ParticleAffector.h"

#include <cstdint>

namespace VRN {

class DistanceFrameAffector : public ParticleAffector {
    VRN_COMPONENT(DistanceFrameAffector)
public:
    struct Settings {
        uint8_t startFrame = 0;
        uint8_t frameRange = 0;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage) {}

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
