#pragma once
// Makes particles travel: integrates each live particle's velocity (the
// system's force over its mass, damped by its retention), angle and position
// over the frame time, position last (semi-implicit).
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class ParticleSystem;

class MovementAffector : public ParticleAffector {
    VRN_COMPONENT(MovementAffector)
public:
    struct Def : ParticleAffector::Def {};

    void update(UpdateStage stage);

    // One step of h seconds over the system's live particles.
    static void step(ParticleSystem& system, float h);
};

} // namespace VRN
