#pragma once

#include "input/Joy.h"
#include "input/Key.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>

namespace VRN {

namespace Internal {
struct WindowPump;
class KeyStateTable;
} // namespace Internal

// Keyboard state, player slots and the per-frame input pump. A player slot
// (0 to 7) is bound to an input id of the gamepad handler.
class InputManager {
public:
    static constexpr unsigned kPlayerSlots = 8;
    static constexpr uint32_t kNoPad = 0xFFFFFFFFu;

    InputManager();
    ~InputManager();

    void init();
    // Gamepads first, then the operating system's quit request and the
    // window's events.
    void update();
    void checkGamepads();
    void shutdown();

    void setKeyDown(Key::Code code, bool down);
    bool isKeyDown(Key::Code code) const;

    // Binds the slot at the cursor to the lowest free input id (at most eight
    // registrations in a run), then moves the cursor on, wrapping.
    void registerGamepad();
    void registerGamepads(unsigned count);
    // Frees the slot's input id; the slot keeps it and the count stays.
    void unregisterGamepad(unsigned slot);
    // Touch devices are not supported on this platform.
    int registerIPhone(const char* deviceName);

    unsigned gamepadCount() const;
    // Product id of the slot's gamepad, 0 without one.
    unsigned gamepadType(unsigned slot) const;
    bool isGamepadButtonDown(unsigned slot, Joy::Button button) const;
    float gamepadAxis(unsigned slot, Joy::Axis axis) const;
    // Sticks with a dead zone of radius sqrt(0.75), y positive upward.
    glm::vec2 gamepadStickL(unsigned slot) const;
    glm::vec2 gamepadStickR(unsigned slot) const;
    // The direction pad from its pressures, dead zone radius sqrt(0.5).
    glm::vec2 gamepadDPad(unsigned slot) const;
    void gamepadCalibrateSticks(unsigned slot);

    // Raises OnGamepadButtonPressed or OnGamepadButtonReleased.
    void setGamepadButton(uint32_t inputID, Joy::Button button, bool pressed);
    void setGamepadAxis(unsigned slot, unsigned axis, float value);
    void setAccelerometer(unsigned axis, float value);
    // The smoothed acceleration of player slot 0's gamepad.
    float accelerometer(unsigned axis) const;

    unsigned slotCursor() const { return m_slotCursor; }
    unsigned registrationCount() const { return m_registrations; }
    // The slot's input id, kNoPad without one.
    uint32_t slotInputID(unsigned slot) const;

private:
    glm::vec2 stick(unsigned slot, Joy::Axis x, Joy::Axis y) const;

    std::unique_ptr<Internal::KeyStateTable> m_keys;
    std::unique_ptr<Internal::WindowPump> m_events;
    unsigned m_slotCursor = 0;
    std::array<uint32_t, kPlayerSlots> m_players{};
    unsigned m_registrations = 0;
    std::array<float, 3> m_acceleration{};
};

} // namespace VRN
