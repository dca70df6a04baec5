#pragma once
// A candle that the bird carrying the beacon lights in its player's colour
// by touching it with the beacon ("beaconTrigger"). It belongs to that
// player for the burn time, then returns to white and to no owner.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Node;
class ParticleSystem;
} // namespace VRN

namespace VarnelGames {

class Candle : public VRN::Component {
    VRN_COMPONENT(Candle)
public:
    static constexpr uint32_t kNoOwner = 0xFFFFFFFFu;

    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Lit for the bird holding the beacon: the owner becomes its
    // "PlayableCharacter"."characterID".
    void light(VRN::Node* holder);
    uint32_t ownerId() const { return m_owner; }
    float remaining() const { return m_remaining; }

    // The burn time of every candle (game seconds); 0 or less burns without
    // end. A Domination level sets it when it starts.
    static float _burnDuration;
    // The candles of the running level, from their stage 3 to their deInit.
    static const std::vector<Candle*>& lit() { return s_candles; }

    // "beaconTrigger.onEnter": the beacon held by a player's bird lights it;
    // any other touch is ignored.
    void onBeaconTouched(void* fixture);

private:
    VRN::ParticleSystem* particles(const char* child) const;

    VRN::ParticleSystem* m_pulse = nullptr;
    VRN::ParticleSystem* m_glow = nullptr;
    uint32_t m_owner = kNoOwner;
    float m_remaining = 0.0f;
    bool m_connected = false;
    static std::vector<Candle*> s_candles;
};

} // namespace VarnelGames
