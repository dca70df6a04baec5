#pragma once
// Fades, pushes and scales each particle by the strength of the wind at its
// position; particles in still air (0.4 or less, or outside the grid) go.
#include "components/particlesystems/ForceGridAffector.h"

namespace VRN {

class ForceGridScaler : public ForceGridAffector {
    VRN_COMPONENT(ForceGridScaler)
public:
    struct Def : ForceGridAffector::Def {
        float scaleFactor = 1.0f;
    };

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    float scaleFactor = 1.0f;
};

} // namespace VRN
