#pragma once
// Makes its object stick to whatever suitable thing bumps into it: a solid
// fixture of another object whose top node passes the condition (a bool
// property of one of its components, named in data) is pinned to the object
// with the own revolute joint at the next tick, at its child "grabAnchor"
// when it has one. A bird carrying it shakes it off by grabbing; the node let
// go is not taken again for "timeOut" seconds.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VRN {
class Node;
}

namespace VarnelGames {

class AttachOnCollision : public VRN::Component {
    VRN_COMPONENT(AttachOnCollision)
public:
    struct Settings {
        bool useChildrenCollision = true;
        float timeOut = 0.0f;
        const char* attachConditionComponent = nullptr;
        const char* attachConditionProperty = nullptr;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    void onBeginContact(void* contactInfo);
    // Lets go of the node it sticks to, if any.
    void detach();

    VRN::Node* attachedNode() const;
    VRN::Node* pendingNode() const;
    // False when a part it needs was missing at load: it never attaches.
    bool usable() const { return m_usable; }
    const Settings& settings() const { return m_settings; }

private:
    void subscribe(VRN::Node* node, bool recursive);
    bool conditionHolds(const VRN::Node* candidate) const;

    Settings m_settings;
    VRN::PoolHandle m_pending = 0;
    VRN::PoolHandle m_attached = 0;
    VRN::PoolHandle m_lastAttached = 0;
    float m_detachTime = 0.0f;
    bool m_usable = false;
    // The condition names a bool property of a known component type.
    bool m_conditionValid = false;
};

} // namespace VarnelGames
