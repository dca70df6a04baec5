#pragma once

#include "input/Joy.h"
#include "input/Key.h"
#include "input/Mouse.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <memory>

namespace VRN {

namespace Gamepad {
class KeySource;
}

namespace Internal {
struct WindowPump;
class KeyStateTable;
class PadKeys;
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
    // The mouse as the window last reported it: window pixels, y upward.
    bool isMouseButtonDown(Mouse::Button button) const;
    glm::vec2 mousePosition() const { return m_mouse; }
    // The key table as the keyboard pad reads it.
    const Gamepad::KeySource& keySource() const;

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
    void onMouseDown(unsigned x, unsigned y, Mouse::Button button);
    void onMouseUp(unsigned x, unsigned y, Mouse::Button button);
    void onMouseMoved(unsigned x, unsigned y);
    glm::vec2 stick(unsigned slot, Joy::Axis x, Joy::Axis y) const;

    std::unique_ptr<Internal::KeyStateTable> m_keys;
    std::unique_ptr<Internal::PadKeys> m_padKeys; // the keyboard pad's view of m_keys
    std::unique_ptr<Internal::WindowPump> m_events;
    unsigned m_slotCursor = 0;
    std::array<uint32_t, kPlayerSlots> m_players{};
    unsigned m_registrations = 0;
    std::array<float, 3> m_acceleration{};
    glm::vec2 m_mouse{0.0f, 0.0f};
    std::array<bool, 3> m_mouseButtons{};
};

} // namespace VRN
