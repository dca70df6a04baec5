#pragma once
// A fox hole (a bush): a place shards lie in. Its node's trigger, which
// level data lets only shards touch, says which lie there; the fox reads it.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Node;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class FoxHole : public VRN::Component {
    VRN_COMPONENT(FoxHole)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage) {}

    VRN::Trigger* trigger() const { return m_trigger; }
    // The number of nodes touching the trigger.
    int32_t shardCount() const;
    // The node touching longest, or null.
    VRN::Node* shard() const;

private:
    VRN::Trigger* m_trigger = nullptr;
    // Kept between ticks: counting allocates nothing in the steady state.
    mutable std::vector<VRN::Node*> m_inside;
};

} // namespace VarnelGames
