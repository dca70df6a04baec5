#pragma once
// Lets a flying creature wander: every few moments a random point on the +x
// side (by default) becomes the target of the node's FlyToPosition. A
// creature that leaves the named trigger's volume heads back to the
// trigger's node and wanders again once it has come close to where it
// steers.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class FlyToPosition;

class RandomFlight : public VRN::Component {
    VRN_COMPONENT(RandomFlight)
public:
    struct Settings {
        // Widest-aligned first: the record's base leaves no gap before it.
        const char* keepInsideTrigger = nullptr;
        glm::vec2 keepTargetRange{0.3f, 2.0f};
        glm::vec2 curveAngleRange{-90.0f, 90.0f};
        glm::vec2 targetDistanceRange{5.0f, 20.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    // Below this a keep time would re-run the task within one pass.
    static constexpr float MinKeepTime = 1.0f / 300.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Draws a target (angle, distance, then the keep time) and re-arms the
    // keep-time task.
    void newTarget();
    // The trigger's "onLeave"; the payload is the leaving node's fixture.
    void onLeave(void* fixture);

    VRN::PoolHandle keepTimeTask() const { return m_keepTimeTask; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    FlyToPosition* m_flyToPosition = nullptr;
    VRN::PoolHandle m_keepTimeTask = 0;
    bool m_hasTask = false;
    VRN::PoolHandle m_triggerNode = 0;
    bool m_hasTriggerNode = false;
    bool m_warnedKeepTime = false;
};

} // namespace VarnelGames
