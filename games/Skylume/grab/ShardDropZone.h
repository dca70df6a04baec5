#pragma once
// The pedestal: a shard let go inside its trigger, or entering it while
// free, is docked: moved to the pedestal's centre, switched off, recorded in
// the session and shown on the ring "dropMarker.progressCircle". It sends
// "pedestalActive" while a shard is inside, "pedestalInactive" once idle
// again, and "pedestalFull" once, when it holds the area's shards.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class ShardProgressCircle;

class ShardDropZone : public VRN::Component {
    VRN_COMPONENT(ShardDropZone)
public:
    struct Def : VRN::Component::Def {
        float timeToFinish = 2.0f;
        bool enabled = false;
        float daytimeDelta = 1.0f;
        float daytimeFadeDuration = 5.0f;
    };

    // Stage 1 writes the configured "shardsInArea" into the session; stage 3
    // joins the trigger's events and finds the ring.
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Docks the free shards inside, while enabled.
    void update(VRN::UpdateStage stage);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The trigger's enter and leave; the payload is the other node's fixture.
    void onEnter(void* fixture);
    void onLeave(void* fixture);

    uint32_t shardsInArea() const { return m_shardsInArea; }
    std::size_t shardsInside() const { return m_inside.size(); }

    float m_timeToFinish = 2.0f;
    // Each docked shard moves the hour of the node "daytime" on by
    // daytimeDelta, fading over daytimeFadeDuration seconds.
    float m_daytimeDelta = 1.0f;
    float daytimeFadeDuration() const { return m_daytimeFadeDuration; }
    void setDaytimeFadeDuration(float seconds);

private:
    void dock(VRN::Node* shard);
    void becomeIdle();

    bool m_enabled = false;
    float m_daytimeFadeDuration = 5.0f;
    VRN::PoolHandle m_daytime = 0;
    uint32_t m_shardsInArea = 15;
    bool m_fullSent = false;
    ShardProgressCircle* m_progressCircle = nullptr;
    const char* m_enterEvent = nullptr;
    const char* m_leaveEvent = nullptr;
    // Shard nodes inside, by handle, in order of entry.
    std::vector<VRN::PoolHandle> m_inside;
};

} // namespace VarnelGames
