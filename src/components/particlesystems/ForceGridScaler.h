#pragma once
// Fades, pushes and scales each particle by the strength of the wind at its
// position; particles in still air (0.4 or less, or outside the grid) go.
#include "components/particlesystems/ForceGridAffector.h"

namespace VRN {

class ForceGridScaler : public ForceGridAffector {
    VRN_COMPONENT(ForceGridScaler)
public:
    struct Settings {
        float scaleFactor = 1.0f;
    };
    struct Def : ForceGridAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
