#pragma once
// Counts charge events on its node: each adds "chargeFactor" to a charge
// that leaks "unchargeFactor" per game second; once the charge exceeds the
// capacity it emits "<node path>.<chargedEvent>" and starts again from
// zero. The reset event empties it.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class Capacitor : public Component {
    VRN_COMPONENT(Capacitor)
public:
    struct Settings {
        Settings();
        const char* chargeEvent = nullptr;   // "charge"
        const char* resetEvent = nullptr;    // "reset"
        const char* chargedEvent = nullptr;  // "charged"
        // The charge now: runtime state that data may preset.
        float charge = 0.0f;
        float capacity = 10.0f;
        float chargeFactor = 1.0f;
        float unchargeFactor = 1.0f;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Leaves every event it joined: a later component in this pool slot
    // must not be charged by them.
    void deInit() override;
    // The leak, once per simulation tick.
    void update(UpdateStage stage);

    void charge(void* data);
    void reset(void* data);

    const Settings& settings() const { return m_settings; }
    const char* chargeEvent() const { return m_settings.chargeEvent; }
    // Connects the charge handler to the node event of that name; earlier
    // names stay connected.
    void setChargeEvent(const char* name);
    const char* resetEvent() const { return m_settings.resetEvent; }
    void setResetEvent(const char* name);

private:
    void connect(const char* name, bool chargeHandler);

    Settings m_settings;
};

} // namespace VRN
