#pragma once
// The beacon's voice: a charge when its Burnable is lit, a start and a
// crackling loop while its torch burns (one loop at a time, stopped when the
// fire goes out), and a clank when its base hits something hard.
#include "audio/Sound.h"
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class BeaconSound : public VRN::Component {
    VRN_COMPONENT(BeaconSound)
public:
    struct Def : VRN::Component::Def {};

    // Below it a hit is too soft to be heard.
    static constexpr float kAudibleStrength = 0.1f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void load(void* = nullptr);
    void burn(void* = nullptr);
    void extinct(void* = nullptr);
    // Payload: the b2Contact of the beacon's base fixture.
    void onCollision(void* contact);
    void playCollisionSound(float strength);

    bool loopPlaying() const { return m_loop.isPlaying(); }

private:
    void play(const char* name, VRN::SoundChannel* channel) const;

    VRN::SoundChannel m_loop;
    bool m_connected = false;
};

} // namespace VarnelGames
