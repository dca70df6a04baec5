#pragma once
// One textured triangle strip through the particles in the order of their
// birth (the system's keep-order list), as wide as each particle's scale
// across its direction of travel. Without the list it draws nothing.
#include "components/particlesystems/ParticleRendererBase.h"

namespace VRN {

class RibbonParticleRenderer : public ParticleRendererBase {
    VRN_COMPONENT(RibbonParticleRenderer)
public:
    static constexpr uint32_t FloatsPerVertex = 8;

    struct Def : ParticleRendererBase::Def {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);
    void drawParticles(uint32_t count);
};

} // namespace VRN
