#pragma once
// Sets the system's emission rate every frame from the speed of the body of
// the node named "nodeName": "speedRange" maps onto "emissionRateRange".
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class EmissionRateAffector : public ParticleAffector {
    VRN_COMPONENT(EmissionRateAffector)
public:
    struct Def : ParticleAffector::Def {
        const char* nodeName = nullptr;
        glm::vec2 emissionRateRange{0.0f, 1.0f};
        glm::vec2 speedRange{0.0f, 1.0f};
    };

    // Stage 3 binds the body, once.
    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage stage);

    bool hasBody() const { return liveBody(m_body) != nullptr; }

    const char* nodeName = nullptr;
    glm::vec2 emissionRateRange{0.0f, 1.0f};
    glm::vec2 speedRange{0.0f, 1.0f};

private:
    PoolHandle m_body = 0;
};

} // namespace VRN
