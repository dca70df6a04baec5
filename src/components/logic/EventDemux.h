#pragma once
// Merges events of its node: whenever one of "listenToEvents" fires on the
// node, "<node path>.<sendEvent>" fires with the payload received.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <vector>

namespace VRN {

class EventDemux : public Component {
    VRN_COMPONENT(EventDemux)
public:
    struct Settings {
        std::vector<const char*> listenToEvents;
        const char* sendEvent = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void deInit() override;

    std::vector<const char*> listenToEvents() const { return m_settings.listenToEvents; }
    // Leaves the node events of the old list and joins those of the new
    // one; the send event's own name is refused (it would feed itself).
    void setListenToEvents(const std::vector<const char*>& names);
    const char* sendEvent() const { return m_settings.sendEvent; }
    // A null name keeps the event resolved before.
    void setSendEvent(const char* name);

    void demux(void* data);

    const Settings& settings() const { return m_settings; }

private:
    void connectAll();

    Settings m_settings;
    EventHandle m_send;
};

} // namespace VRN
