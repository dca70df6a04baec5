#pragma once
// Lets the wind field push its node's body: every simulation tick it reads
// the wind at the node, publishes it as "appliedForce" and pushes a body that
// is not a bird with four times that force at its centre. On a bird it hands
// the wind to the bird's flying movement, which updates after it in the same
// stage and applies its own wind response. On the beacon it rests while a
// holder carries it.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class ForceGrid;
} // namespace VRN

namespace VarnelGames {

class BirdFlyingMovement;

class CarriedByWind : public VRN::Component {
    VRN_COMPONENT(CarriedByWind)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        bool useInterpolatedForce = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The push on a body, relative to the measured wind.
    static constexpr float ForceFactor = 4.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    glm::vec2 appliedForce() const { return m_appliedForce; }
    bool isBird() const { return m_flight != nullptr; }
    // The grid on "forceGrid" while it lives, else null.
    VRN::ForceGrid* grid() const;
    const Settings& settings() const { return m_settings; }

private:
    void onBeaconAttach(void*);
    void onBeaconDetach(void*);
    // The wind at the body into appliedForce; false when calm or unknown.
    bool measure(VRN::Box2dBody* body);

    Settings m_settings;
    VRN::PoolHandle m_grid = 0;
    glm::vec2 m_appliedForce{0.0f, 0.0f};
    // The bird's flight on the node, told the wind each tick.
    BirdFlyingMovement* m_flight = nullptr;
    bool m_connected = false;
};

} // namespace VarnelGames
