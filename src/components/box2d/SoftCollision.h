#pragma once
// Lets other bodies pass through its node's bodies after a short hard touch:
// per other body it counts the pre-solve passes of their contacts and disables
// the contact once "numHardCollisions" are used up, until every contact with
// that body has ended. It works inside the world's contact callbacks only.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace VRN {

class SoftCollision : public Component {
    VRN_COMPONENT(SoftCollision)
public:
    struct Settings {
        bool applyToChildren = true;
        bool applyToStaticColliders = false;
        uint32_t numHardCollisions = 1;
    };
    struct Def : Component::Def, Settings {};

    struct BodyInsideStats {
        uint32_t contacts = 0;
        uint32_t preSolves = 0;
    };

    void init(void* data, InitStage stage) override;
    // Leaves the contact events and forgets the table: the end of contacts
    // still arrives while the level's bodies are destroyed.
    void deInit() override;
    void update(UpdateStage) {}

    // Subscribes to the node's body and fixtures, and with "applyToChildren"
    // to those of its descendants; a node without a body stops the descent.
    void handleSubscriptions(Node* node);

    void onBeginContact(void* data);
    void onEndContact(void* data);
    void onPreSolveCollision(void* data);

    // The entry of another body component; null when it touches nothing watched.
    const BodyInsideStats* stats(PoolHandle otherBody) const;
    std::size_t tableSize() const { return m_table.size(); }

    const Settings& settings() const { return m_settings; }

private:
    using Entry = std::pair<PoolHandle, BodyInsideStats>;
    // The entry of the key, or the table's end.
    std::vector<Entry>::iterator find(PoolHandle key);

    Settings m_settings;

    // Keyed by the other body component's handle, so that a freed and reused
    // component is never mistaken for the one that touched; ordered by key,
    // in room kept from contact to contact (a new contact allocates nothing).
    std::vector<Entry> m_table;
    static constexpr std::size_t EntriesAhead = 32;
};

} // namespace VRN
