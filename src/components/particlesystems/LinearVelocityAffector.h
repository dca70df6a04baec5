#pragma once
// Makes young particles move with the body of the node named
// "followNodeName": while younger than "influenceAgeThreshold" a particle
// takes the body's velocity (turned by "rotateVelocityBy", times
// "forceFactor") and faces along it; near rest the particles fall straight
// down instead. Nothing changes while no camera sees the system.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class LinearVelocityAffector : public ParticleAffector {
    VRN_COMPONENT(LinearVelocityAffector)
public:
    struct Settings {
        const char* followNodeName = nullptr;
        float rotateVelocityBy = 0.0f;
        float influenceAgeThreshold = 0.1f;
        float forceFactor = 1.0f;
        float speedThreshold = 0.1f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    // Stage 3 binds the body, once.
    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage stage);

    bool hasBody() const { return liveBody(m_body) != nullptr; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    PoolHandle m_body = 0;
};

} // namespace VRN
