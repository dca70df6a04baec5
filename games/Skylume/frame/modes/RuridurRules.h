#pragma once
// The Ruridur mode: player 0's bird, the petrifier ("Icebird"), hunts the
// team of the other birds on a split screen, the right half ("camera2")
// following it. Nobody respawns. The round's clock ("HUDContainer.timer")
// starts when the first team bird leaves the start area; every petrified
// bird buys the team 3 more seconds with a short slow motion and a rising
// "timeBonus". All petrified: the petrifier wins; the clock's "roundOver"
// while a bird is free: the team wins. The level camera follows the team,
// leaning towards flail holders and the crowd. A bird ranks by the birds it
// has petrified.
#include "frame/ModeRules.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Timer;
}

namespace VarnelGames {

class RuridurRules : public ModeRules {
public:
    static constexpr float timeBonus = 3.0f;
    // The 3-2-1 countdown runs at or below this time left.
    static constexpr float countdownTime = 4.51f;
    static constexpr float flailWeight = 5.0f;

    ~RuridurRules() override;

    // Not on the mode knob: its arenas are reached by their index.
    const char* name() const override { return "Ruridur"; }
    const char* title() const override { return "Ruridur"; }
    const char* helpText() const override;
    bool petrifierSeatedFirst() const override { return true; }

    void beforeEnter(MatchLevel& level) override;
    void onEnter(MatchLevel& level) override;
    void afterExit(MatchLevel& level) override;
    void step(MatchLevel& level) override;
    // The zoom keeps the team in view, not the petrifier.
    const std::vector<PlayableCharacter*>& zoomBirds(const std::vector<PlayableCharacter*>&) const override
    {
        return teamBirds;
    }
    void showEndPanel(MatchLevel& level) override;
    void onWin(MatchLevel& level, VRN::Node* winner) override;
    VRN::Node* checkWinState(MatchLevel& level) override;
    // Nobody respawns here: the bird is put back at its start at rest, and a
    // team bird is frozen there as off the screen (so the petrifier cannot
    // be fled by leaving the world, and a friend can reach it).
    void leftTheWorld(MatchLevel& level, PlayableCharacter* bird) override;
    int32_t score(uint32_t characterId, const SessionManager::CharacterStats& stats) const override;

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

private:
    void updateCameraWeights();
    void destroyBonus(VRN::PoolHandle node);

    // The level these rules run, from entry to exit.
    MatchLevel* m_level = nullptr;

    std::vector<float> m_weights;
    std::vector<float> m_spread;
};

} // namespace VarnelGames
