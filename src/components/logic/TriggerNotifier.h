#pragma once
// Turns a trigger's reports around: listens to the trigger named
// "triggerName" beside it ("<node path>.<triggerName>.onEnter" and so on) and
// emits the configured events on the visitor's own node, with the notifier as
// data. Visitors are known by handle: one destroyed inside is skipped.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {

class TriggerNotifier : public Component {
    VRN_COMPONENT(TriggerNotifier)
public:
    struct Settings {
        const char* triggerName = nullptr;
        const char* notifyEnter = nullptr;
        const char* notifyStay = nullptr;
        const char* notifyLeave = nullptr;
    };
    struct Def : Component::Def, Settings {};

    // Stage 2: connects to the trigger's reports under the names as they are
    // then.
    void init(void* data, InitStage stage) override;
    // Leaves the trigger's events: a report after the component is gone
    // reaches nothing of it.
    void deInit() override;

    // The payload of enter and leave is a component of the visitor's node;
    // that of stay the node itself.
    void onEnter(void* data);
    void onStay(void* data);
    void onLeave(void* data);

    std::size_t stayCount() const { return m_stay.size(); }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    static constexpr std::size_t StayReserve = 16;
    void send(const Node& visitor, const char* name);
    void notify(void* visitorComponent, const char* name);
    // Drops visitors whose nodes are gone.
    void forgetGone();

    // The visitors' nodes, while a stay event is configured.
    std::vector<PoolHandle> m_stay;
};

} // namespace VRN
