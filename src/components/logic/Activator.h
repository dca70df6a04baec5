#pragma once
// Switches things on and off by event: the components of the listed types
// on its own node ("callOnComponentTypes", blank separated, derived types
// included) or, without any, its whole node. The event names are global,
// or scoped by the owner's path ("ownerEvents") or its tree root's
// ("rootEvents"). With "autoDeactivation" the targets wait, switched off
// from the level start, for the activation event.
#include "componentsystem/ComponentRegistration.h"

#include <vector>

namespace VRN {

class Activator : public Component {
    VRN_COMPONENT(Activator)
public:
    struct Settings {
        const char* activationEvent = nullptr;
        const char* deactivationEvent = nullptr;
        bool ownerEvents = false;
        bool rootEvents = false;
        const char* callOnComponentTypes = nullptr;
        bool autoDeactivation = true;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Leaves both events, so that a later component in this pool slot is
    // not switched by them.
    void deInit() override;

    void activate(void* data);
    void deactivate(void* data);
    void setAllActive(bool active);

    const Settings& settings() const { return m_settings; }
    const char* activationEvent() const { return m_settings.activationEvent; }
    void setActivationEvent(const char* name);
    const char* deactivationEvent() const { return m_settings.deactivationEvent; }
    void setDeactivationEvent(const char* name);
    const char* callOnComponentTypes() const { return m_settings.callOnComponentTypes; }
    void setcallOnComponentTypes(const char* types);
    // The name as connected: scoped by the owner's or the root's path, or
    // unchanged.
    const char* prefixEventName(const char* name) const;

    // The events the handlers are connected to (full names), or null.
    const char* connectedActivationEvent() const { return m_connectedActivation; }
    const char* connectedDeactivationEvent() const { return m_connectedDeactivation; }
    std::size_t targetCount() const { return m_targets.size(); }

private:
    struct Target {
        Component* component;
        PoolHandle handle;
    };

    Settings m_settings;
    const char* m_connectedActivation = nullptr;
    const char* m_connectedDeactivation = nullptr;
    std::vector<Target> m_targets;
    bool m_treeBuilt = false;
};

} // namespace VRN
