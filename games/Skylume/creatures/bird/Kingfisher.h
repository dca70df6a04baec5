#pragma once
// The fishing of a bird that lives in a housing over water: leaving routine
// it picks a fish swimming inside the housing's area for its target grabber;
// a dive that stays fishless for 3 s in the water, or leaving the water,
// sends it home, and it names no fish until it is back within
// "dropFishDistance" of home, so that it dives again from above instead of
// flapping at a fish under the surface it cannot reach; with a fish in its
// claws it drops it near home and goes for the next one.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VarnelGames {

class Kingfisher : public VRN::Component {
    VRN_COMPONENT(Kingfisher)
public:
    struct Settings {
        float dropFishDistance = 15.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    void nextFish(void*);
    // The retry a second later: names a fish as nextFish does and, while the
    // brain is in alarm, sets the chase going, since no alarm starts it.
    void retryFish(void*);
    void checkTarget();
    void onEnterAccomplished(void*);
    void onExitAccomplished(void*);
    void onWaterEntered(void*);
    void onWaterLeft(void*);
    void onEnterAlarm(void*);

    bool forceGoHome() const { return m_forceGoHome; }
    bool returning() const { return m_returning; }
    glm::vec2 home() const { return m_home; }
    VRN::PoolHandle checkTargetTask() const { return m_checkTargetTask; }
    VRN::PoolHandle nextFishTask() const { return m_nextFishTask; }
    const Settings& settings() const { return m_settings; }

private:
    // Closer to home than "dropFishDistance".
    bool nearHome(glm::vec2 home) const;

    Settings m_settings;
    glm::vec2 m_home{0.0f, 0.0f};
    bool m_forceGoHome = false;
    // Sent home without a fish and not back yet.
    bool m_returning = false;
    bool m_ready = false;
    VRN::PoolHandle m_targetGrabber = 0;
    VRN::PoolHandle m_pilot = 0;
    VRN::PoolHandle m_dweller = 0;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_brain = 0;
    VRN::PoolHandle m_checkTargetTask = 0;
    VRN::PoolHandle m_nextFishTask = 0;
    // Kept between draws: the list of fish allocates once.
    std::vector<VRN::Component*> m_fish;
};

} // namespace VarnelGames
