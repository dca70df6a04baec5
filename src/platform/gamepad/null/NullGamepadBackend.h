#pragma once

#include "platform/gamepad/Gamepad.h"

namespace VRN::Gamepad {

// No pads, ever.
class NullGamepadBackend final : public Backend {
public:
    const char* name() const override { return "null"; }
    // Says so in the log the first time only.
    void init() override;
    void shutdown() override {}
    void detectDevices() override {}
    void processEvents() override {}
    unsigned numDevices() const override { return 0; }
    const Device* deviceAtIndex(unsigned) const override { return nullptr; }

private:
    bool m_announced = false;
};

} // namespace VRN::Gamepad
