#include "platform/gamepad/sfml/SfmlGamepadBackend.h"

#include "platform/Logger.h"
#include "platform/gamepad/GamepadModels.h"

#include <algorithm>
#include <string>

namespace VRN::Gamepad {

namespace {

using sf::Joystick;

constexpr int kNone = -1;

// Engine button at each Linux button number.
constexpr std::array<int, 15> kXpadButtons = {
    Joy::Cross, Joy::Circle, Joy::Square, Joy::Triangle, Joy::L1, Joy::R1, Joy::Select, Joy::Start,
    Joy::Home, Joy::LeftStick, Joy::RightStick,
    // the wireless receiver's direction pad, as buttons
    Joy::DPadLeft, Joy::DPadRight, Joy::DPadUp, Joy::DPadDown,
};
constexpr std::array<int, 17> kStandardButtons = {
    Joy::Cross, Joy::Circle, Joy::Triangle, Joy::Square, Joy::L1, Joy::R1, Joy::L2, Joy::R2,
    Joy::Select, Joy::Start, Joy::Home, Joy::LeftStick, Joy::RightStick,
    Joy::DPadUp, Joy::DPadDown, Joy::DPadLeft, Joy::DPadRight,
};

// Axes presented for every pad: up to the direction pad's pressures.
constexpr unsigned kAxisCount = Joy::PressureLeft + 1;
// Half way, in SFML's units.
constexpr float kHatThreshold = 50.0f;

enum Direction { Up, Right, Down, Left, DirectionCount };
constexpr std::array<Joy::Button, DirectionCount> kDirectionButtons = {Joy::DPadUp, Joy::DPadRight, Joy::DPadDown, Joy::DPadLeft};
constexpr std::array<Joy::Axis, DirectionCount> kPressureAxes = {Joy::PressureUp, Joy::PressureRight, Joy::PressureDown, Joy::PressureLeft};

int directionOf(int button)
{
    for (int d = 0; d < DirectionCount; ++d)
        if (kDirectionButtons[static_cast<size_t>(d)] == button)
            return d;
    return kNone;
}

float axisValue(const SfmlJoystickState& state, Joystick::Axis axis, float missing)
{
    if (!state.hasAxis[axis])
        return missing;
    return std::clamp(state.axes[axis] / 100.0f, -1.0f, 1.0f);
}

// Presses the model's raw button for an engine button, if the model has it.
void press(const ButtonTable& table, int button, PadReading& reading)
{
    if (button < 0 || button >= Joy::ButtonCount)
        return;
    const uint32_t raw = table[static_cast<size_t>(button)];
    if (raw != kAbsentButton && raw < reading.buttons.size())
        reading.buttons[raw] = 1;
}

template <size_t N>
void pressLayout(const SfmlJoystickState& state, const std::array<int, N>& layout, const ButtonTable& table,
    std::array<bool, DirectionCount>& pad, PadReading& reading)
{
    const size_t count = std::min<size_t>({state.buttonCount, N, state.buttons.size()});
    for (size_t i = 0; i < count; ++i) {
        if (!state.buttons[i])
            continue;
        const int direction = directionOf(layout[i]);
        if (direction != kNone)
            pad[static_cast<size_t>(direction)] = true;
        else
            press(table, layout[i], reading);
    }
}

} // namespace

LinuxLayout linuxLayout(const SfmlJoystickState& state)
{
    switch (modelForProduct(state.productID)) {
    case Model::MicrosoftXbox360:
        return LinuxLayout::Xpad;
    case Model::SonySixaxis:
        return LinuxLayout::Standard;
    default:
        break;
    }
    // Drivers that use the kernel's gamepad codes put the right stick on
    // RX/RY (SFML's U/V); generic HID pads put it on Z/RZ and keep the HID
    // button order. Among the former, only xpad pads come with 11 buttons
    // (15 with a direction pad made of buttons): they have no trigger buttons.
    if (!state.hasAxis[Joystick::U] || !state.hasAxis[Joystick::V])
        return LinuxLayout::Generic;
    if (state.buttonCount == 11 || state.buttonCount == 15)
        return LinuxLayout::Xpad;
    return LinuxLayout::Standard;
}

const char* linuxLayoutName(LinuxLayout layout)
{
    switch (layout) {
    case LinuxLayout::Xpad:
        return "xpad";
    case LinuxLayout::Standard:
        return "standard";
    case LinuxLayout::Generic:
        break;
    }
    return "generic";
}

void translateJoystick(const SfmlJoystickState& state, PadReading& reading)
{
    const Model model = modelForProduct(state.productID);
    const ButtonTable& table = buttonTable(model);
    const LinuxLayout layout = linuxLayout(state);

    reading.vendorID = state.vendorID;
    reading.productID = state.productID;
    reading.axes.assign(kAxisCount, 0.0f);
    reading.axes[Joy::LeftStickX] = axisValue(state, Joystick::X, 0.0f);
    reading.axes[Joy::LeftStickY] = axisValue(state, Joystick::Y, 0.0f);

    std::array<bool, DirectionCount> pad{};
    pad[Left] = state.hasAxis[Joystick::PovX] && state.axes[Joystick::PovX] < -kHatThreshold;
    pad[Right] = state.hasAxis[Joystick::PovX] && state.axes[Joystick::PovX] > kHatThreshold;
    pad[Up] = state.hasAxis[Joystick::PovY] && state.axes[Joystick::PovY] < -kHatThreshold;
    pad[Down] = state.hasAxis[Joystick::PovY] && state.axes[Joystick::PovY] > kHatThreshold;

    if (layout == LinuxLayout::Generic) {
        reading.axes[Joy::RightStickX] = axisValue(state, Joystick::Z, 0.0f);
        reading.axes[Joy::RightStickY] = axisValue(state, Joystick::R, 0.0f);
        reading.axes[4] = axisValue(state, Joystick::U, 0.0f);
        reading.axes[5] = axisValue(state, Joystick::V, 0.0f);
        const size_t count = std::min<size_t>(state.buttonCount, state.buttons.size());
        reading.buttons.assign(count, 0);
        for (size_t i = 0; i < count; ++i)
            reading.buttons[i] = state.buttons[i] ? 1 : 0;
        // The direction pad only as pressures: generic tables reuse its raw
        // numbers for other buttons.
    } else {
        reading.axes[Joy::RightStickX] = axisValue(state, Joystick::U, 0.0f);
        reading.axes[Joy::RightStickY] = axisValue(state, Joystick::V, 0.0f);
        // Analog triggers rest at -1.
        const float leftTrigger = axisValue(state, Joystick::Z, -1.0f);
        const float rightTrigger = axisValue(state, Joystick::R, -1.0f);
        reading.axes[4] = leftTrigger;
        reading.axes[5] = rightTrigger;

        reading.buttons.assign(rawButtonCount(model), 0);
        if (layout == LinuxLayout::Xpad)
            pressLayout(state, kXpadButtons, table, pad, reading);
        else
            pressLayout(state, kStandardButtons, table, pad, reading);
        // Models with trigger buttons get them from the analog triggers too.
        if (leftTrigger > 0.0f)
            press(table, Joy::L2, reading);
        if (rightTrigger > 0.0f)
            press(table, Joy::R2, reading);
        for (size_t d = 0; d < DirectionCount; ++d)
            if (pad[d])
                press(table, kDirectionButtons[d], reading);
    }
    for (size_t d = 0; d < DirectionCount; ++d)
        reading.axes[kPressureAxes[d]] = pad[d] ? 1.0f : -1.0f;
}

void SfmlGamepadBackend::refresh()
{
    // The window's event queue is not pumped for joysticks; the states are
    // brought up to date here.
    Joystick::update();
}

bool SfmlGamepadBackend::read(unsigned channel, PadReading& reading)
{
    if (channel >= Joystick::Count || !Joystick::isConnected(channel)) {
        if (channel < Joystick::Count)
            m_announced[channel] = false;
        return false;
    }
    // SFML reads a pad's identification when the pad connects and copies
    // it (its name a string) on every call: taken once per connection.
    const bool connected = !m_announced[channel];
    std::string name;
    if (connected) {
        const Joystick::Identification identification = Joystick::getIdentification(channel);
        m_announced[channel] = true;
        m_vendorID[channel] = identification.vendorId;
        m_productID[channel] = identification.productId;
        name = identification.name.toAnsiString();
    }
    SfmlJoystickState state;
    state.vendorID = m_vendorID[channel];
    state.productID = m_productID[channel];
    state.buttonCount = std::min<unsigned>(Joystick::getButtonCount(channel), Joystick::ButtonCount);
    for (unsigned button = 0; button < state.buttonCount; ++button)
        state.buttons[button] = Joystick::isButtonPressed(channel, button);
    for (unsigned axis = 0; axis < Joystick::AxisCount; ++axis) {
        const auto which = static_cast<Joystick::Axis>(axis);
        state.hasAxis[axis] = Joystick::hasAxis(channel, which);
        state.axes[axis] = state.hasAxis[axis] ? Joystick::getAxisPosition(channel, which) : 0.0f;
    }
    if (connected)
        VRN_LOG(Warning, "Gamepad on joystick %u: \"%.*s\", read as %s with the %s layout", channel,
            100, name.c_str(), modelName(modelForProduct(state.productID)), linuxLayoutName(linuxLayout(state)));
    translateJoystick(state, reading);
    return true;
}

std::unique_ptr<Backend> createPlatformBackend()
{
    return std::make_unique<SfmlGamepadBackend>();
}

} // namespace VRN::Gamepad
