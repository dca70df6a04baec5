#pragma once
// Base of the components that rewrite the live particles of the particle
// system on their node once per frame. The system is bound when the node
// tree is built and never again; without one an affector does nothing.
// Within one update stage the affector types run in registration order, so
// where two write the same field the later type wins.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class ParticleSystem;
struct Particle;

class ParticleAffector : public Component {
    VRN_COMPONENT(ParticleAffector)
public:
    struct Def : Component::Def {};

    void init(void* data, InitStage stage) override;

    ParticleSystem* particleSystem() const { return m_particleSystem; }

    // Age over lifetime; a particle of no lifetime is at its end (1), so
    // that the end values, never 0 divided by 0, reach its vertices.
    static float lifeFraction(const Particle& particle);

protected:
    ParticleSystem* m_particleSystem = nullptr;
};

} // namespace VRN
