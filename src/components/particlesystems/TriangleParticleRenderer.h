#pragma once
// An untextured, coloured equilateral triangle per particle, pointing up,
// in store order.
#include "components/particlesystems/ParticleRendererBase.h"

namespace VRN {

class TriangleParticleRenderer : public ParticleRendererBase {
    VRN_COMPONENT(TriangleParticleRenderer)
public:
    static constexpr uint32_t VerticesPerParticle = 3;

    struct Settings {
        bool rotate = false;
    };
    struct Def : ParticleRendererBase::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);
    void drawParticles(uint32_t count);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
