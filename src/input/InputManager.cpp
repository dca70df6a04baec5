/*
 * Owns the keyboard state and the eight player slots, and drives the per-frame input pump. init
 * clears the slots, starts the gamepad handler singleton with the keyboard pad's view of the keys,
 * hooks the mouse signals and builds the window pump over the key table. update then runs the
 * gamepads, clears the pad's pressed-since-read marks, turns a pending quit request into OnQuit
 * and drains the window's events. Slot queries turn a slot into its input id and ask the handler,
 * and the stick and direction-pad readings add a dead zone on the squared length.
 */
#include "input/InputManager.h"

#include "core/Singleton.h"
#include "input/GamepadHandler.h"
#include "input/InputEvents.h"
#include "input/WindowInput.h"
#include "platform/gamepad/keyboard/KeyboardPad.h"
#include "platform/system/QuitRequest.h"

namespace VRN {

namespace Internal {
// The render context's window pumped into the input signals.
struct WindowPump {
    explicit WindowPump(KeyStates& keys)
        : source(keys, sink, queue)
    {
    }
    RenderContextEventQueue queue;
    InputEventsSink sink;
    // Declared last because members are built in declaration order, so queue and sink already
    // exist when the constructor hands them to source.
    EventSource source;
};

// The keys held. The keyboard pad reads them once a frame, before the
// window's events of the frame are pumped: a key pressed and let go between
// two reads (a quick tap while frames are slow) still reads as held once.
class KeyStateTable final : public KeyStates {
public:
    bool isKeyDown(Key::Code code) const override
    {
        auto index = static_cast<unsigned>(code);
        return index < m_down.size() && m_down[index];
    }
    // Codes past the table are ignored. A press also sets a mark that stays until padRead, even
    // after release: press then release between two reads leaves m_down false but the mark true,
    // so padKeyDown reports the key once.
    void setKeyDown(Key::Code code, bool down) override
    {
        auto index = static_cast<unsigned>(code);
        if (index >= m_down.size())
            return;
        m_down[index] = down;
        if (down)
            m_pressedSinceRead[index] = true;
    }
    // The pad's view: held now, or pressed since the pad's last read.
    bool padKeyDown(Key::Code code) const
    {
        auto index = static_cast<unsigned>(code);
        return index < m_down.size() && (m_down[index] || m_pressedSinceRead[index]);
    }
    void padRead() { m_pressedSinceRead.fill(false); }

private:
    std::array<bool, Key::COUNT> m_down{};
    std::array<bool, Key::COUNT> m_pressedSinceRead{};
};

// Adapts the table to the pad's key interface so the pad sees padKeyDown, not isKeyDown. It holds
// a reference, so the table must outlive it.
class PadKeys final : public Gamepad::KeySource {
public:
    explicit PadKeys(const KeyStateTable& keys)
        : m_keys(keys)
    {
    }
    bool isKeyDown(Key::Code code) const override { return m_keys.padKeyDown(code); }

private:
    const KeyStateTable& m_keys;
};
} // namespace Internal

namespace {
GamePadHandler* gamepads()
{
    return Singleton<GamePadHandler>::instance();
}

// Compared with x*x + y*y: a stick at (0.8, 0.3) gives 0.73 and reads as centred.
constexpr float kStickDeadZone = 0.75f; // squared radius
constexpr float kPadDeadZone = 0.5f;
} // namespace

// m_keys is declared before m_padKeys, so *m_keys exists when PadKeys is built and is destroyed
// after it.
InputManager::InputManager()
    : m_keys(std::make_unique<Internal::KeyStateTable>())
    , m_padKeys(std::make_unique<Internal::PadKeys>(*m_keys))
{
    m_players.fill(kNoPad);
}

InputManager::~InputManager() = default;

void InputManager::init()
{
    m_slotCursor = 0;
    m_registrations = 0;
    m_players.fill(kNoPad);
    gamepads()->init();
    // Set before checkGamepads, since the keyboard pad joins when check starts the backend.
    gamepads()->setKeySource(m_padKeys.get());
    m_mouse = glm::vec2(0.0f, 0.0f);
    m_mouseButtons.fill(false);
    // shutdown disconnects these three by this pointer.
    InputEvents::OnMouseDown.connectMethod<InputManager, &InputManager::onMouseDown>(this);
    InputEvents::OnMouseUp.connectMethod<InputManager, &InputManager::onMouseUp>(this);
    InputEvents::OnMouseMoved.connectMethod<InputManager, &InputManager::onMouseMoved>(this);
    m_events = std::make_unique<Internal::WindowPump>(*m_keys);
    m_events->source.init();
}

void InputManager::update()
{
    gamepads()->update();
    // Runs after the gamepads have read the keys and before this frame's window events are pumped,
    // so taps in those events are kept for the next read.
    m_keys->padRead();
    // The operating system's quit request arrives as a signal between frames.
    if (QuitRequest::consume())
        InputEvents::OnQuit.emit();
    if (m_events)
        m_events->source.update();
}

void InputManager::checkGamepads()
{
    gamepads()->check();
}

void InputManager::shutdown()
{
    InputEvents::OnMouseDown.disconnect(this);
    InputEvents::OnMouseUp.disconnect(this);
    InputEvents::OnMouseMoved.disconnect(this);
    gamepads()->shutdown();
    if (m_events)
        m_events->source.shutdown();
    m_events.reset();
}

void InputManager::setKeyDown(Key::Code code, bool down)
{
    m_keys->setKeyDown(code, down);
}

bool InputManager::isKeyDown(Key::Code code) const
{
    return m_keys->isKeyDown(code);
}

bool InputManager::isMouseButtonDown(Mouse::Button button) const
{
    const auto index = static_cast<unsigned>(button);
    return index < m_mouseButtons.size() && m_mouseButtons[index];
}

void InputManager::onMouseDown(unsigned x, unsigned y, Mouse::Button button)
{
    m_mouse = glm::vec2(float(x), float(y));
    if (static_cast<unsigned>(button) < m_mouseButtons.size())
        m_mouseButtons[static_cast<unsigned>(button)] = true;
}

void InputManager::onMouseUp(unsigned x, unsigned y, Mouse::Button button)
{
    m_mouse = glm::vec2(float(x), float(y));
    if (static_cast<unsigned>(button) < m_mouseButtons.size())
        m_mouseButtons[static_cast<unsigned>(button)] = false;
}

void InputManager::onMouseMoved(unsigned x, unsigned y)
{
    m_mouse = glm::vec2(float(x), float(y));
}

const Gamepad::KeySource& InputManager::keySource() const
{
    return *m_padKeys;
}

void InputManager::registerGamepad()
{
    // Registration stops at eight, but the cursor moves on every call: after eight registrations
    // further calls only step the cursor, 7 wrapping to 0.
    if (m_registrations < kPlayerSlots) {
        ++m_registrations;
        m_players[m_slotCursor] = gamepads()->registerInputID();
    }
    m_slotCursor = (m_slotCursor + 1) % kPlayerSlots;
}

void InputManager::registerGamepads(unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        registerGamepad();
}

void InputManager::unregisterGamepad(unsigned slot)
{
    // A slot that was never bound passes kNoPad to the handler.
    if (slot < kPlayerSlots)
        gamepads()->unregisterInputID(m_players[slot]);
}

int InputManager::registerIPhone(const char* /*deviceName*/)
{
    return 0;
}

// Out-of-range slots read as kNoPad, which the handler's queries receive like any other id.
uint32_t InputManager::slotInputID(unsigned slot) const
{
    return slot < kPlayerSlots ? m_players[slot] : kNoPad;
}

unsigned InputManager::gamepadCount() const
{
    return gamepads()->gamepadCount();
}

unsigned InputManager::gamepadType(unsigned slot) const
{
    return gamepads()->gamepadType(slotInputID(slot));
}

bool InputManager::isGamepadButtonDown(unsigned slot, Joy::Button button) const
{
    return gamepads()->gamepadButton(slotInputID(slot), button);
}

float InputManager::gamepadAxis(unsigned slot, Joy::Axis axis) const
{
    return gamepads()->gamepadAxis(slotInputID(slot), axis);
}

// Both axes are tested together: a lone deflection of 0.8 (0.64) is zeroed, while (0.9, -0.5)
// gives 1.06 and returns (0.9, 0.5).
glm::vec2 InputManager::stick(unsigned slot, Joy::Axis xAxis, Joy::Axis yAxis) const
{
    const float x = gamepadAxis(slot, xAxis);
    const float y = gamepadAxis(slot, yAxis);
    if (x * x + y * y < kStickDeadZone)
        return {0.0f, 0.0f};
    return {x, -y};
}

glm::vec2 InputManager::gamepadStickL(unsigned slot) const
{
    return stick(slot, Joy::LeftStickX, Joy::LeftStickY);
}

glm::vec2 InputManager::gamepadStickR(unsigned slot) const
{
    return stick(slot, Joy::RightStickX, Joy::RightStickY);
}

// Opposite pressures cancel. Right at 0.6 alone gives 0.36 and reads as centred; at 0.8 it gives
// 0.64 and returns (0.8, 0). y is not negated here.
glm::vec2 InputManager::gamepadDPad(unsigned slot) const
{
    const float x = gamepadAxis(slot, Joy::PressureRight) - gamepadAxis(slot, Joy::PressureLeft);
    const float y = gamepadAxis(slot, Joy::PressureUp) - gamepadAxis(slot, Joy::PressureDown);
    if (x * x + y * y < kPadDeadZone)
        return {0.0f, 0.0f};
    return {x, y};
}

void InputManager::gamepadCalibrateSticks(unsigned slot)
{
    gamepads()->calibrate(slotInputID(slot));
}

void InputManager::setGamepadButton(uint32_t inputID, Joy::Button button, bool pressed)
{
    if (pressed)
        InputEvents::OnGamepadButtonPressed.emit(inputID, button);
    else
        InputEvents::OnGamepadButtonReleased.emit(inputID, button);
}

void InputManager::setGamepadAxis(unsigned /*slot*/, unsigned /*axis*/, float /*value*/)
{
}

void InputManager::setAccelerometer(unsigned axis, float value)
{
    // Axes from 3 on are ignored.
    if (axis < m_acceleration.size())
        m_acceleration[axis] = value;
}

// Reads only slot 0. kNoPad or an id of 8 or more yields 0; with slot 0 bound to id 2, this
// returns device 2's smoothed value.
float InputManager::accelerometer(unsigned axis) const
{
    if (axis >= 3)
        return 0.0f;
    const uint32_t inputID = slotInputID(0);
    if (inputID >= GamePadHandler::kMaxDevices)
        return 0.0f;
    // Input id i reads device index i.
    return gamepads()->accelerometer(inputID)[axis];
}

} // namespace VRN
