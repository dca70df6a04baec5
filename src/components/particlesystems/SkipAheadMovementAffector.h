#pragma once
// Once, "delay" game seconds after the level starts, moves every live
// particle by one movement step of "duration" seconds, so that an effect
// looks as if it had been running for a while.
#include "components/particlesystems/ParticleAffector.h"
#include "memory/PoolHandle.h"

namespace VRN {

class SkipAheadMovementAffector : public ParticleAffector {
    VRN_COMPONENT(SkipAheadMovementAffector)
public:
    struct Settings {
        float duration = 1.0f;
        float delay = 1.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    // Stage 4 schedules the step.
    void init(void* data, InitStage stage) override;
    // A step still pending is cancelled: it would reach a freed slot.
    void deInit() override;
    void update(UpdateStage) {}

    // The task's callback.
    void skipAhead();
    bool isScheduled() const;
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    PoolHandle m_task = 0;
    bool m_scheduled = false;
};

} // namespace VRN
