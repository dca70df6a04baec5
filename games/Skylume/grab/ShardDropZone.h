#pragma once
// The pedestal. A shard inside the trigger of the child "attractTo" is pulled
// toward that child; let go and nearly at rest near it, it docks: it is pulled
// to a free slot of the ring "attractTo.progressCircle", and resting there it
// counts as returned (session, ring, an hour of the day). "pedestalActive",
// "pedestalInactive" and "pedestalFull" tell the level when it is busy, idle
// and full. The child "cameraControl" shows the attraction area and the
// particle columns under "dropMarker" while a bird is near.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class Node;
class SpriteRenderer;
} // namespace VRN

namespace VarnelGames {

class ShardProgressCircle;

class ShardDropZone : public VRN::Component {
    VRN_COMPONENT(ShardDropZone)
public:
    struct Settings {
        glm::vec2 dampingRange{1.0f, 5.0f};
        float torqueFactor = 10.0f;
        float timeToFinish = 2.0f;
        float timeToInactivate = 0.0f;
        float timeToNextLevel = 5.0f;
        bool enabled = false;
        glm::vec2 velocityThresholds{2.0f, 0.5f};
        glm::vec2 forceFactors{100.0f, 50.0f};
        glm::vec2 distanceThresholds{5.0f, 5.0f};
        float daytimeDelta = 1.0f;
        float daytimeFadeDuration = 5.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    enum : uint32_t { Attracted = 0, Docking = 2 };
    struct DroppedShard {
        VRN::PoolHandle node = 0;
        uint32_t slotIndex = 0;
        uint32_t state = Attracted;
        bool refused = false;
    };

    // Stage 1 writes the configured "shardsInArea" into the session; stage 3
    // joins the children's triggers and finds the ring, the overlay and the
    // node "daytime".
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Active only while enabled as well.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    bool enabled() const { return m_settings.enabled; }
    void setEnabled(bool enabled);
    float daytimeFadeDuration() const { return m_settings.daytimeFadeDuration; }
    void setDaytimeFadeDuration(float seconds);
    // Announces a full pedestal at once; for trying the merge by hand.
    void debugMerge();

    void onEnter(void* fixture);
    void onLeave(void* fixture);
    void onCameraControlEnter(void*);
    void onCameraControlLeave(void*);

    // One pull step toward a point; returns the distance to it. The shard's
    // damping grows from dampingRange.x at 15 units to .y at 3.
    float moveShardTo(VRN::Box2dBody* shard, glm::vec2 target, float force) const;
    float moveShardToNode(VRN::Box2dBody* shard, const VRN::Node* target, float force) const;

    uint32_t shardsInArea() const { return m_shardsInArea; }
    bool pedestalBusy() const { return m_pedestalBusy; }
    const std::vector<DroppedShard>& droppedShards() const { return m_dropped; }
    const Settings& settings() const { return m_settings; }

private:
    void showMarker(bool on);
    void returnShard(VRN::Node* node, DroppedShard& record);
    // The lowest slot that no returned or docking shard holds; the ring's
    // size when none is free.
    uint32_t freeSlot() const;
    VRN::Node* ringNode() const;

    Settings m_settings;
    bool m_pedestalBusy = false;
    bool m_configuredCount = false;
    uint32_t m_shardsInArea = 15;
    VRN::PoolHandle m_daytime = 0;
    VRN::Node* m_attractTo = nullptr;
    ShardProgressCircle* m_progressCircle = nullptr;
    VRN::SpriteRenderer* m_overlay = nullptr;
    // Slots lit by returned shards, the session's earlier ones included.
    std::vector<bool> m_filledSlots;
    std::vector<DroppedShard> m_dropped;
    // Shards in the area at once that the pedestal makes room for at load.
    static constexpr std::size_t DroppedShardsAhead = 8;
    VRN::EventHandle m_activeEvent;
    VRN::EventHandle m_inactiveEvent;
    VRN::EventHandle m_returnedEvent;
    const char* m_joined[4] = {};
};

} // namespace VarnelGames
