#pragma once
// Stretches each particle along its motion: the vertical scale grows with the
// squared speed, and the particle turns to face where it flies.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class VelocityStretchAffector : public ParticleAffector {
    VRN_COMPONENT(VelocityStretchAffector)
public:
    struct Settings {
        float factor = 1.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
