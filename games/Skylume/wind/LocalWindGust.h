#pragma once
// Makes the wind blow in gusts over the area of its node's fixture: after a
// pause the dynamic force of the grid cells under it ramps up with the
// square of the elapsed start-up, holds at "blowForce" for a drawn while and
// is cleared again. A child "windGustWarning" with a wind follower manager
// announces each blow; "blowStarted" and "blowStopped" mark the cycle.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class ForceGrid;
}

namespace VarnelGames {

class LocalWindGust : public VRN::Component {
    VRN_COMPONENT(LocalWindGust)
public:
    struct Settings {
        glm::vec2 blowForce{0.0f, 0.0f};
        glm::vec2 blowDuration{1.0f, 1.0f};
        glm::vec2 blowPause{2.0f, 2.0f};
        float startUpDuration = 0.2f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Active only while a start-up is under way.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    void determineAffectedGridPoints();
    void startBlowing();
    void stopBlowing();

    // Flat grid indices of the cells the gust writes, each once.
    const std::vector<uint32_t>& affectedPoints() const { return m_points; }
    float startTime() const { return m_startTime; }
    float blowTime() const { return m_blowTime; }
    const Settings& settings() const { return m_settings; }

private:
    VRN::ForceGrid* grid() const;
    void writeForce(const glm::vec2& force);
    void schedulePause();

    Settings m_settings;
    VRN::PoolHandle m_grid = 0;
    VRN::PoolHandle m_warning = 0;
    VRN::PoolHandle m_startTask = 0;
    VRN::PoolHandle m_stopTask = 0;
    VRN::EventHandle m_blowStarted;
    VRN::EventHandle m_blowStopped;
    std::vector<uint32_t> m_points;
    float m_startTime = 0.0f;
    float m_blowTime = 0.0f;
};

} // namespace VarnelGames
