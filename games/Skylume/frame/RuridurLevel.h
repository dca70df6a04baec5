#pragma once
// The Ruridur mode: player 0's bird, the petrifier ("Icebird"), hunts the
// team of the other birds on a split screen, the right half ("camera2")
// following it. Nobody respawns. The round's clock ("HUDContainer.timer")
// starts when the first team bird leaves the start area; every petrified
// bird buys the team 3 more seconds with a short slow motion and a rising
// "timeBonus". All petrified: the petrifier wins; the clock's "roundOver"
// while a bird is free: the team wins. The level camera follows the team,
// leaning towards flail holders and the crowd.
#include "frame/MultiplayerLevel.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Timer;
}

namespace VarnelGames {

class RuridurLevel : public MultiplayerLevel {
public:
    static constexpr float timeBonus = 3.0f;
    // The 3-2-1 countdown runs at or below this time left.
    static constexpr float countdownTime = 4.51f;
    static constexpr float flailWeight = 5.0f;

    explicit RuridurLevel(const std::vector<const char*>& environments);
    ~RuridurLevel() override;

    void onEnter() override;
    void onExit() override;
    void update() override;
    float getAreaZoom(VRN::Camera2D* camera, const std::vector<PlayableCharacter*>& birds) override;
    void showEndPanel() override;
    void onWin(VRN::Node* winner) override;
    VRN::Node* checkWinState() override;

    void onRuridur(void* petrify);
    void onGoolLeave(void* sender);
    void onKilledByShard(void*);
    void onPlayerGrabTarget(void* holder);
    void onPlayerReleaseTarget(void* holder);
    void onRoundOver(void*);

    // The level camera's weights for the team birds, in their order.
    const std::vector<float>& cameraWeights() const { return m_weights; }

    VRN::Camera2D* petrifierCamera = nullptr;
    VRN::Timer* roundTimer = nullptr;
    bool roundIsOver = false;
    uint32_t teamIndex = 0;
    std::vector<PlayableCharacter*> teamBirds;
    std::vector<PlayableCharacter*> flailHolders;
    PlayableCharacter* petrifier = nullptr;

protected:
    // Nobody respawns here: the bird is put back at its start at rest, and a
    // team bird is frozen there as off the screen (so the petrifier cannot
    // be fled by leaving the world, and a friend can reach it).
    void leftTheWorld(PlayableCharacter* bird) override;

private:
    void updateCameraWeights();
    void destroyBonus(VRN::PoolHandle node);

    std::vector<float> m_weights;
    std::vector<float> m_spread;
};

} // namespace VarnelGames
