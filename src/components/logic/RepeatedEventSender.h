#pragma once
// Emits "<node path>.<event>" every "interval" game seconds between a start
// and a stop: the node events named in "startEvents" and "stopEvents", or
// the callbacks "start" and "stop". The first emission comes one interval
// after the latest start; it pauses with the game and follows the time
// scale.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <vector>

namespace VRN {

class RepeatedEventSender : public Component {
    VRN_COMPONENT(RepeatedEventSender)
public:
    struct Settings {
        float interval = 1.0f;
        const char* event = nullptr;
        std::vector<const char*> startEvents;
        std::vector<const char*> stopEvents;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Deletes the task and leaves the start and stop events.
    void deInit() override;

    std::vector<const char*> startEvents() const { return m_settings.startEvents; }
    void setStartEvents(const std::vector<const char*>& names);
    std::vector<const char*> stopEvents() const { return m_settings.stopEvents; }
    void setStopEvents(const std::vector<const char*>& names);

    void onStart(void* data);
    void onStop(void* data);
    // Nothing before the node tree is built (there is no task yet).
    void start();
    void stop();
    // The task's callback.
    void act();

    bool running() const;

    const Settings& settings() const { return m_settings; }

private:
    void replace(std::vector<const char*>& list, const std::vector<const char*>& names, bool startHandler);

    Settings m_settings;
    PoolHandle m_task = 0;
    bool m_hasTask = false;
    // Resolved for the name in m_resolvedFor; again when "event" changes.
    EventHandle m_send;
    const char* m_resolvedFor = nullptr;
    bool m_sendResolved = false;
    float m_lastEmission = -1.0f;
};

} // namespace VRN
