#pragma once
// Sets the system's base lifetime (of the particles it emits next) every
// frame from the speed of the body of the node named "nodeName":
// "speedRange" maps onto "lifetimeRange", this affector's own range.
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class LifetimeAffector : public ParticleAffector {
    VRN_COMPONENT(LifetimeAffector)
public:
    struct Settings {
        const char* nodeName = nullptr;
        glm::vec2 lifetimeRange{0.0f, 1.0f};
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
