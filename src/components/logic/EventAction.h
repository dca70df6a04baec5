#pragma once
// Base of components that run an action whenever a named event of their node
// fires ("<node path>.<event>"). A derived type makes the action once; the
// base keeps it preserved, restarts it on each firing and hands it to the
// action manager only while the manager does not already run it.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

namespace VRN {

namespace Actions {
class ActionBase;
}

class EventAction : public Component {
    VRN_COMPONENT(EventAction)
public:
    struct Settings {
        // The node event that runs the action.
        const char* event = nullptr;
    };
    struct Def : Component::Def, Settings {};

    // Stage 3: the action is made and the event named by "event" connected.
    void init(void* data, InitStage stage) override;
    // Disconnects, and ends and frees the action.
    void deInit() override;

    // Disconnects from the old node event and connects to the new one.
    void setEvent(const char* name);
    const char* event() const { return m_settings.event; }
    const Settings& settings() const { return m_settings; }

    virtual void onEvent(void* data);
    // The action run on each firing; the base owns it from then on.
    virtual Actions::ActionBase* makeAction() = 0;

    Actions::ActionBase* action() const { return m_action; }

private:
    void connect(const char* name, bool on);
    void dropAction();

    Settings m_settings;
    Actions::ActionBase* m_action = nullptr;
    ActionHandle m_running;
};

} // namespace VRN
