#pragma once
// A ground creature that charges at whatever enters its notice area: it
// turns towards it, lowers its head for a warning time, then runs at it; a
// node that meets its head while it runs is stunned and pushed away. Every
// ramming time it checks the target's side and runs on or warns again. It
// steers only through its mammal pilot and has no update of its own.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>

namespace VRN {
class Node;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class MammalPilot;

class Ram : public VRN::Component {
    VRN_COMPONENT(Ram)
public:
    struct Settings {
        float warningDuration = 2.0f;
        float rammingDuration = 3.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage) {}

    // The trigger events; the payload is the visiting node's fixture.
    void onEnterNoticeBorder(void* fixture);
    void onLeaveNoticeBorder(void* fixture);
    void onEnterRamBorder(void* fixture);

    void setTarget();
    void startRamming();
    void checkTarget();

    // The target's name, or its slot text when it has none; null without one.
    const char* currentTarget() const;
    VRN::Node* target() const;
    int32_t rammingDirection() const { return m_rammingDirection; }
    const Settings& settings() const { return m_settings; }

private:
    int32_t sideOf(const VRN::Node& node) const;

    Settings m_settings;
    VRN::PoolHandle m_warningTask = 0;
    VRN::PoolHandle m_rammingTask = 0;
    int32_t m_rammingDirection = 1;
    // A handle: a target destroyed meanwhile reads as none.
    VRN::PoolHandle m_target = 0;
    bool m_hasTarget = false;
    MammalPilot* m_pilot = nullptr;
};

} // namespace VarnelGames
