/*
 * A backend that never finds pads and only logs a warning.
 */
#include "platform/gamepad/null/NullGamepadBackend.h"

#include "platform/Logger.h"

namespace VRN::Gamepad {

void NullGamepadBackend::init()
{
    // The flag is per instance, so each created backend warns once.
    if (m_announced)
        return;
    m_announced = true;
    VRN_LOG(Warning, "Gamepads: using the null gamepad backend; no gamepads will be found");
}

std::unique_ptr<Backend> createNullBackend()
{
    return std::make_unique<NullGamepadBackend>();
}

} // namespace VRN::Gamepad
