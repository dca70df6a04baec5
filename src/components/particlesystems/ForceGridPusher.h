#pragma once
// Launches particles younger than 0.1 s with the wind at their position and
// removes those in weak or no wind (only while the system is seen), and
// fades every particle in and out over its life.
#include "components/particlesystems/ForceGridAffector.h"

namespace VRN {

class ForceGridPusher : public ForceGridAffector {
    VRN_COMPONENT(ForceGridPusher)
public:
    struct Settings {
        float forceFactor = 4.0f;
    };
    struct Def : ForceGridAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
