#pragma once
// Turns raw input into the node events "<node path>.<pressedEvent>" and
// "<node path>.<releasedEvent>": the key "key" (modifiers ignored), the pad
// button "button" on any pad, or any mouse button over the node's box as the
// default camera sees it. It keeps no state and ignores its active flag.
#include "componentsystem/ComponentRegistration.h"
#include "input/Joy.h"
#include "input/Key.h"
#include "input/Mouse.h"

#include <cstdint>

namespace VRN {

class Button : public Component {
    VRN_COMPONENT(Button)
public:
    struct Settings {
        uint32_t button = 14;
        uint32_t key = 13;
        const char* pressedEvent = nullptr;
        const char* releasedEvent = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Leaves the input signals, which outlive every level.
    void deInit() override;

    void onKeyDown(Key::Code code, bool alt, bool control, bool shift);
    void onKeyUp(Key::Code code, bool alt, bool control, bool shift);
    void onGamepadButtonPressed(unsigned int input, Joy::Button button);
    void onGamepadButtonReleased(unsigned int input, Joy::Button button);
    void onMouseDown(unsigned int x, unsigned int y, Mouse::Button button);
    void onMouseUp(unsigned int x, unsigned int y, Mouse::Button button);

    // The window pixel lies over the node as the default camera sees it.
    bool hits(unsigned int x, unsigned int y) const;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;

    void emit(const char* name);
};

} // namespace VRN
