#pragma once
// Steers each particle's velocity toward the wind at its position and turns
// it along its motion. Where the wind is weak against the cell's original
// stream force ("killThreshold") a particle is left at most one second of
// life, and with "influenceAlpha" it fades. The pass stops at the first
// particle outside the grid.
#include "components/particlesystems/ForceGridAffector.h"

namespace VRN {

class ForceGridMover : public ForceGridAffector {
    VRN_COMPONENT(ForceGridMover)
public:
    struct Settings {
        float forceFactor = 4.0f;
        bool influenceAlpha = false;
        float killThreshold = 0.1f;
        float velocityInterpolationFactor = 0.8f;
    };
    struct Def : ForceGridAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
