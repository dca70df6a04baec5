#pragma once
// Keeps a player's statistics: deaths off the screen and by fire, and while
// the player's bird holds the beacon, its snatches, drops, fire starts and
// fire stops, each with the bird's position at that moment.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>

namespace VarnelGames {

class PlayableCharacter;
class SessionManager;

class PlayerLogger : public VRN::Component {
    VRN_COMPONENT(PlayerLogger)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    // Whether the level's beacon is held by this bird now.
    bool hasBeacon();

private:
    using Stat = void (SessionManager::*)(uint32_t characterId, const float* position);
    void report(Stat stat);
    void onOffscreenDeath(void*);
    void onBurnDeath(void*);
    void onBeaconAttach(void*);
    void onBeaconDetach(void*);
    void onBeaconIgnite(void*);
    void onBeaconExtinct(void*);

    PlayableCharacter* m_character = nullptr;
    VRN::PoolHandle m_beacon = 0;
    bool m_warned = false;
};

} // namespace VarnelGames
