#pragma once
// Sets the system's emission rate every frame from the speed of the body of
// the node named "nodeName": "speedRange" maps onto "emissionRateRange".
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class EmissionRateAffector : public ParticleAffector {
    VRN_COMPONENT(EmissionRateAffector)
public:
    struct Settings {
        const char* nodeName = nullptr;
        glm::vec2 emissionRateRange{0.0f, 1.0f};
        glm::vec2 speedRange{0.0f, 1.0f};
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
