#pragma once

#include "platform/gamepad/PollingBackend.h"

#include <vector>

namespace VRN::Gamepad {

// Pads plugged, pressed and pulled by a script (tests, tools). Like the
// hardware, a plugged pad is found at the next device scan.
class ScriptedGamepadBackend final : public PollingBackend {
public:
    const char* name() const override { return "scripted"; }

    // Returns the pad's channel. Axes start at 0, buttons released.
    unsigned plug(unsigned vendorID, unsigned productID, unsigned buttons, unsigned axes);
    // Plugs a pad with a whole reading, as another backend would read it.
    unsigned plug(const PadReading& reading);
    void unplug(unsigned channel);
    // Plugs the keyboard pad over the keys (the input manager's key table),
    // found at the next device scan and listed after every scripted pad.
    void plugKeyboard(const KeySource& keys) { setKeyboard(&keys); }
    void unplugKeyboard() { setKeyboard(nullptr); }
    // Unknown channels, buttons and axes are ignored.
    void setButton(unsigned channel, unsigned button, bool down);
    void setAxis(unsigned channel, unsigned axis, float value);
    void setReading(unsigned channel, const PadReading& reading);

    int initCount() const { return m_initCount; }
    int shutdownCount() const { return m_shutdownCount; }

    void init() override;
    void shutdown() override;

protected:
    unsigned channelCount() const override { return static_cast<unsigned>(m_pads.size()); }
    void refresh() override {}
    bool read(unsigned channel, PadReading& reading) override;

private:
    struct Pad {
        bool plugged = false;
        PadReading reading;
    };
    Pad* pad(unsigned channel);

    std::vector<Pad> m_pads;
    int m_initCount = 0;
    int m_shutdownCount = 0;
};

} // namespace VRN::Gamepad
