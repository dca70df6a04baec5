#pragma once
// Base of the components that rewrite the live particles of the particle
// system on their node once per frame. The system is bound when the node
// tree is built and never again; without one an affector does nothing.
// Within one update stage the affector types run in registration order, so
// where two write the same field the later type wins.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class ParticleSystem;

class ParticleAffector : public Component {
    VRN_COMPONENT(ParticleAffector)
public:
    struct Def : Component::Def {};

    void init(void* data, InitStage stage) override;

    ParticleSystem* particleSystem() const { return m_particleSystem; }

protected:
    ParticleSystem* m_particleSystem = nullptr;
};

} // namespace VRN
