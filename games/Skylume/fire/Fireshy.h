#pragma once
// Keeps a flying creature away from fire through its FlyToPosition's
// "waitingDistance": "fireDistance" while it flees, 0 after. While the
// beacon ("beacon"'s torch) burns, flees of "fearFleeTime" follow each other
// tick by tick; touching anything with a burning torch makes it flee for
// "fireFleeTime" from that contact. Contacts come from the node's contact
// listener's default "<path>.onCollision".
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VarnelGames {

class Torch;

class Fireshy : public VRN::Component {
    VRN_COMPONENT(Fireshy)
public:
    struct Settings {
        float fireDistance = 30.0f;
        float fearFleeTime = 0.1f;
        float fireFleeTime = 3.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Watches the beacon.
    void update(VRN::UpdateStage stage);

    void flee(float duration);
    void unflee();
    // The payload is a Box2D contact of the own body.
    void onCollision(void* contact);

    bool isFleeing() const;

    const Settings& settings() const { return m_settings; }

private:
    void setWaitingDistance(float value);
    Torch* beaconTorch() const;

    Settings m_settings;
    // By handle: the beacon may be destroyed while the creature lives.
    VRN::PoolHandle m_beaconTorch = 0;
    bool m_hasBeaconTorch = false;
    VRN::PoolHandle m_fleeTask = 0;
    bool m_hasFleeTask = false;
};

} // namespace VarnelGames
