#pragma once
// On a bird: draws the free beacon's hook ("beacon.hook") towards the bird
// while it is within `startSuckingDistance` and hands the beacon to the
// bird's grabber within `attachDistance`; not while the player holds grab
// (unless this bird still clings to the beacon's handle: then it is drawn
// in and taken when grab is let go), and not for `suckTimeout` seconds after
// the beacon left this bird. A grab press while
// the bird holds the beacon lets it go. Without a beacon hook in the level
// it only answers the grab press.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VRN {
class Box2dBody;
} // namespace VRN

namespace VarnelGames {

class Pilot;

class BeaconSucker : public VRN::Component {
    VRN_COMPONENT(BeaconSucker)
public:
    struct Settings {
        float suckForce = 1.0f;
        float suckTimeout = 1.0f;
        float startSuckingDistance = 1.0f;
        float attachDistance = 1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Handler of the bird's "onGrabPressed".
    void releaseBeacon(void* = nullptr);
    // Handler of "beacon.onDetach": the node the beacon has just left.
    void onBeaconDetached(void* node);

    float lastDetachTime() const { return m_lastDetachTime; }
    const Settings& settings() const { return m_settings; }

private:
    void connect(bool on);

    Settings m_settings;
    VRN::Box2dBody* m_body = nullptr;
    // By handle: the beacon's node may be destroyed while the bird lives.
    VRN::PoolHandle m_beaconNode = 0;
    VRN::PoolHandle m_hookNode = 0;
    Pilot* m_pilot = nullptr;
    float m_lastDetachTime = 0.0f;
    bool m_connected = false;
};

} // namespace VarnelGames
