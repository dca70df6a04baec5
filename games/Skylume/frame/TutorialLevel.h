#pragma once
// The campaign's tutorial pedestal level. Reached from the menus it opens
// zoomed far in on a dark bird that takes on its colour as the view pulls
// back. Its end replaces the campaign's: once the ring has merged, the sun
// charges up while the day advances, then explodes in a flash before the
// next level loads. The timings come from the configuration group
// "areaChangeEffects".
#include "frame/SinglePlayerLevel.h"

#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class TutorialLevel : public SinglePlayerLevel {
public:
    explicit TutorialLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    void onExit() override;
    void update() override;
    void onMergeFinished(void*) override;
    void onAreaFinished(void*) override;

    // The zoom the opening starts from and the one it pulls back to (over
    // openingZoomDuration seconds), then the bird's fade from black.
    static constexpr float openingZoomFrom = 20.0f;
    static constexpr float openingZoomTo = 4.5f;
    static constexpr float openingZoomDuration = 3.0f;
    static constexpr float openingFadeDuration = 0.8f;

    VRN::Node* darkSunExplodeCharge = nullptr;
    VRN::Node* darkSunExplode = nullptr;
    VRN::Node* sun = nullptr;
    VRN::Node* sunBack = nullptr;

    // Whether this entry came from a menu level and so ran the opening.
    bool openedFromMenu() const { return m_openedFromMenu; }

private:
    void chargeRing();
    void stopShake();
    // The hour the charge starts from: where the fades of the returned
    // shards lead, reached at once; the tutorial's first hour without a
    // Daytime.
    float chargeStartHour();

    VRN::PoolHandle m_chargeTask = 0;
    VRN::PoolHandle m_stopShakeTask = 0;
    bool m_openedFromMenu = false;
    bool m_charging = false;
    bool m_exploding = false;
    // The hour the charge began at: the charge and the explosion move the
    // day on from there, one hour a step, so the hours the returned shards
    // gave are kept.
    float m_chargeHour = 3.0f;
};

} // namespace VarnelGames
