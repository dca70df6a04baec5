#pragma once
// Launches particles younger than 0.1 s with the wind at their position and
// removes those in weak or no wind (only while the system is seen), and
// fades every particle in and out over its life.
#include "components/particlesystems/ForceGridAffector.h"

namespace VRN {

class ForceGridPusher : public ForceGridAffector {
    VRN_COMPONENT(ForceGridPusher)
public:
    struct Def : ForceGridAffector::Def {
        float forceFactor = 4.0f;
    };

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    float forceFactor = 4.0f;
};

} // namespace VRN
