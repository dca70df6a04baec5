#pragma once
// Base of the components that rewrite the live particles of the particle
// system on their node once per frame. The system is bound when the node
// tree is built and never again; without one an affector does nothing.
// Within one update stage the affector types run in registration order, so
// where two write the same field the later type wins.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {

class Box2dBody;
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

    // The output of the speed-driven affectors: where the speed lies between
    // the two ends of speedRange (in either order), clamped to 0..1, taken
    // between the two ends of the output range. A range of zero width gives
    // the second output and never reads the speed.
    static float mapSpeed(const glm::vec2& speedRange, const glm::vec2& outputRange, const Box2dBody& body);

protected:
    // The body of the node of that name, as a handle; a name that finds no
    // node or no body is logged (naming the property) and gives 0.
    PoolHandle findBody(const char* nodeName, const char* property) const;
    // The body of the handle while it lives, else null.
    static Box2dBody* liveBody(PoolHandle handle);

    ParticleSystem* m_particleSystem = nullptr;
};

} // namespace VRN
