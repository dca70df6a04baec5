#pragma once

#include "core/Signal.h"
#include "input/Joy.h"
#include "input/Key.h"
#include "input/Mouse.h"

#include <glm/vec3.hpp>

// Program-wide input signals. They live as long as the program and are never
// cleared at level unload. Coordinates are window pixels with the origin at the
// bottom-left corner.
namespace VRN::InputEvents {

// key code, alt, control, shift
extern Signal4<void, Key::Code, bool, bool, bool> OnKeyDown;     // up -> down
extern Signal4<void, Key::Code, bool, bool, bool> OnKeyUp;       // down -> up
extern Signal4<void, Key::Code, bool, bool, bool> OnKeyPressed;  // every press, auto-repeats too
extern Signal4<void, Key::Code, bool, bool, bool> OnKeyReleased; // every release
extern Signal1<void, unsigned int> OnTextInput;                  // Unicode code point

// x, y, button
extern Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseDown;
extern Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseDoubleDown;
extern Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseUp;
extern Signal2<void, unsigned int, unsigned int> OnMouseMoved;
// Wheel deltas in millionths of the platform's scroll step.
extern Signal1<void, int> OnMouseWheel;           // vertical, only when not 0
extern Signal2<void, int, int> OnMouseWheelXY;    // horizontal, vertical
extern Signal0<void> OnMouseEntered;
extern Signal0<void> OnMouseLeft;

extern Signal2<void, unsigned int, unsigned int> OnResize; // width, height
extern Signal0<void> OnLostFocus;
extern Signal0<void> OnGainedFocus;
extern Signal0<void> OnQuit;
extern Signal0<void> OnCloseWindow;
extern Signal0<void> OnWillResignActive;
extern Signal0<void> OnWillBecomeActive;

// x, y, touch id; no touch devices on this platform
extern Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchBegan;
extern Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchMoved;
extern Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchEnded;
extern Signal1<void, unsigned char> OnTouchCancelled;

// Raised by the gamepad layer: input id, button.
extern Signal2<void, unsigned int, Joy::Button> OnGamepadButtonPressed;
extern Signal2<void, unsigned int, Joy::Button> OnGamepadButtonReleased;
// device index, smoothed acceleration (x, y, z)
extern Signal2<void, unsigned int, glm::vec3> OnAcceleration;

} // namespace VRN::InputEvents
