#pragma once
// A speed limit over a trigger region: every tick each body inside that is
// faster than "maxSpeed" is pushed against its motion in proportion to the
// excess, harder when a pilot steers it. The intruders are held by node
// handle, so one destroyed inside is dropped rather than read.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class SlowDownIntruder : public VRN::Component {
    VRN_COMPONENT(SlowDownIntruder)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        float maxSpeed = 10.0f;
        float dampFactor = 10.0f;
        float birdDampingMultiplier = 1.5f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    void onEnter(void* info);
    void onLeave(void* info);
    void slowDownBody(VRN::Box2dBody* body);

    // One entry per report (a node reported twice is braked twice).
    const std::vector<VRN::PoolHandle>& intruders() const { return m_intruders; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::vector<VRN::PoolHandle> m_intruders;
    bool m_connected = false;
};

} // namespace VarnelGames
