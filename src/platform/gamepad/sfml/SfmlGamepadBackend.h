#pragma once

#include "platform/gamepad/PollingBackend.h"

#include <SFML/Window/Joystick.hpp>

#include <array>

namespace VRN::Gamepad {

// One joystick as SFML 2.5 reports it. Axes run from -100 to 100; on Linux
// the hat's PovY is negative upward, like the sticks.
struct SfmlJoystickState {
    unsigned vendorID = 0;
    unsigned productID = 0;
    unsigned buttonCount = 0;
    std::array<bool, sf::Joystick::ButtonCount> buttons{};
    std::array<bool, sf::Joystick::AxisCount> hasAxis{};
    std::array<float, sf::Joystick::AxisCount> axes{};
};

// How the Linux driver numbers a pad's buttons.
enum class LinuxLayout {
    Xpad,     // A B X Y LB RB Back Start Guide LS RS [D-pad left right up down]
    Standard, // the kernel's gamepad order: south east north west TL TR TL2 TR2
              // Select Start Mode ThumbL ThumbR [D-pad up down left right]
    Generic,  // HID order, which is already the numbering of the model tables
};

LinuxLayout linuxLayout(const SfmlJoystickState& state);
const char* linuxLayoutName(LinuxLayout layout);

// Presents a joystick in the numbering of the model tables, the model chosen
// by its product id: raw button numbers of the model's table, axes 0/1 and 2/3
// the sticks, 4/5 the analog triggers (Xpad and Standard layouts), 10 to 13
// the direction pad as pressures (1 pressed, -1 not). The hat also presses
// the model's direction buttons where it has them.
void translateJoystick(const SfmlJoystickState& state, PadReading& reading);

// SFML's eight joystick slots, polled.
class SfmlGamepadBackend final : public PollingBackend {
public:
    const char* name() const override { return "sfml"; }

protected:
    unsigned channelCount() const override { return sf::Joystick::Count; }
    void refresh() override;
    bool read(unsigned channel, PadReading& reading) override;

private:
    // Each connected pad's identification, read when it connected.
    std::array<unsigned, sf::Joystick::Count> m_vendorID{};
    std::array<unsigned, sf::Joystick::Count> m_productID{};
    std::array<bool, sf::Joystick::Count> m_announced{};
};

} // namespace VRN::Gamepad
