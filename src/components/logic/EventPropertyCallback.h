#pragma once
// Calls a callback property of a component of its own node when an event
// fires: the event's bare name ("global"), on the root of the node's tree
// ("root") or on the node itself ("owner").
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {

class PropertyReference;

// Labels "global", "root", "owner" (the reflected enumeration "EventLevel").
enum EventLevel : int32_t { EVENT_GLOBAL = 0, EVENT_ROOT = 1, EVENT_OWNER = 2 };

class EventPropertyCallback : public Component {
    VRN_COMPONENT(EventPropertyCallback)
public:
    struct Settings {
        const char* component = nullptr;
        const char* componentName = nullptr;
        const char* property = nullptr;
        const char* event = nullptr;
        int32_t eventLevel = EVENT_OWNER;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Leaves its event: a later component in this pool slot must not be
    // called by it.
    void deInit() override;

    const char* component() const { return m_settings.component; }
    void setComponent(const char* type);
    const char* componentName() const { return m_settings.componentName; }
    void setComponentName(const char* name);
    const char* property() const { return m_settings.property; }
    void setProperty(const char* name);
    const char* event() const { return m_settings.event; }
    void setEvent(const char* name);
    int32_t eventLevel() const { return m_settings.eventLevel; }
    void setEventLevel(int32_t level);

    // Leaves the current event (unless skipUnsubscribe) and joins the named
    // one at the level's scope.
    void subscribeEvent(const char* name, int32_t level, bool skipUnsubscribe);
    void updatePropertyReference();
    void onEvent(void* data);

    // The full name of the event listened to, or null.
    const char* subscribedEvent() const { return m_subscribed; }
    bool hasReference() const { return m_reference != nullptr; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    const char* m_subscribed = nullptr;
    // Owned by the property-reference manager's level scope.
    PropertyReference* m_reference = nullptr;
    // The target's handle when the reference was made: a target that left
    // gave its slot away.
    PoolHandle m_targetHandle = 0;
};

} // namespace VRN
