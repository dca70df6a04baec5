#pragma once
// A ground creature that steals shards from fox holes (bushes). While a
// player is inside its notice border it runs to a shard, jumping at it when
// it lies close and not too far to the side of straight up, grabs it and
// carries it to a hole; there fox and shard vanish to another hole drawn at
// random, where the fox waits. Back again, it behaves as if nobody were
// near: it wanders off with the shard, drops it a little way from the hole
// and sits down facing it. It steers only through its mammal pilot, its
// grabber and its body.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class IComponentPool;
class Node;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class FoxHole;
class Grabber;
class MammalMovement;
class MammalPilot;
class MammalStateMachine;

class Fox : public VRN::Component {
    VRN_COMPONENT(Fox)
public:
    struct Settings {
        float respawnDelay = 3.0f;
        float hiddenInBushDistance = 5.0f;
        float minShardOutsideBushDistance = 10.0f;
        float foxSitDistance = 7.0f;
        // Only the second component, the largest angle from straight up, is used.
        glm::vec2 jumpAngleRestriction{20.0f, 80.0f};
        float jumpDistance = 15.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // The decision step.
    void update(VRN::UpdateStage stage);

    void onEnterNoticeBorder(void*);
    void onLeaveNoticeBorder(void*);
    void onEnterSit(void*);
    void onExitSit(void*);
    void doRespawn();

    // The node's name, or its slot text when it has none; null without one.
    const char* aimedBush() const;
    const char* aimedShard() const;
    int32_t numberOfShards() const;
    bool playerIsNear() const { return m_playerIsNear; }

    // The holes within 1000 units; null for none.
    VRN::Node* nearestBush() const;
    VRN::Node* nearestShard() const;
    VRN::Node* randomBush() const;
    VRN::Node* aimedBushNode() const;
    VRN::Node* aimedShardNode() const;

    const Settings& settings() const { return m_settings; }

private:
    FoxHole* hole(std::size_t index) const;
    void carryNear();
    void runForShard();
    void carryAway();
    void walkToShard();
    void hide();
    void sitDown();
    void jumpAt(const VRN::Node& shard);
    static void stop(VRN::Box2dBody* body);

    Settings m_settings;
    // Handles: a hole or a node destroyed meanwhile reads as none.
    std::vector<VRN::PoolHandle> m_bushes;
    VRN::IComponentPool* m_holes = nullptr;
    VRN::PoolHandle m_aimedBush = 0;
    VRN::PoolHandle m_aimedShard = 0;
    Grabber* m_grabber = nullptr;
    MammalPilot* m_pilot = nullptr;
    MammalMovement* m_movement = nullptr;
    MammalStateMachine* m_stateMachine = nullptr;
    VRN::Trigger* m_noticeTrigger = nullptr;
    VRN::Box2dBody* m_body = nullptr;
    VRN::PoolHandle m_respawnTask = 0;
    bool m_playerIsNear = false;
    // Every companion found; without them the fox does nothing.
    bool m_ready = false;
};

} // namespace VarnelGames
