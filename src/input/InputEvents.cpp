/*
 * Defines the program-wide input signals declared in the header, one global object per kind of
 * event, living for the whole run. Producers call emit on them: the window sink for window, key
 * and mouse events, and InputManager for gamepad buttons and the quit request. Listeners connect
 * and later disconnect themselves.
 */
#include "input/InputEvents.h"

namespace VRN::InputEvents {

Signal4<void, Key::Code, bool, bool, bool> OnKeyDown;
Signal4<void, Key::Code, bool, bool, bool> OnKeyUp;
Signal4<void, Key::Code, bool, bool, bool> OnKeyPressed;
Signal4<void, Key::Code, bool, bool, bool> OnKeyReleased;
Signal1<void, unsigned int> OnTextInput;

Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseDown;
Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseDoubleDown;
Signal3<void, unsigned int, unsigned int, Mouse::Button> OnMouseUp;
Signal2<void, unsigned int, unsigned int> OnMouseMoved;
Signal1<void, int> OnMouseWheel;
Signal2<void, int, int> OnMouseWheelXY;
Signal0<void> OnMouseEntered;
Signal0<void> OnMouseLeft;

Signal2<void, unsigned int, unsigned int> OnResize;
Signal0<void> OnLostFocus;
Signal0<void> OnGainedFocus;
Signal0<void> OnQuit;
Signal0<void> OnCloseWindow;
Signal0<void> OnWillResignActive;
Signal0<void> OnWillBecomeActive;

Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchBegan;
Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchMoved;
Signal3<void, unsigned int, unsigned int, unsigned char> OnTouchEnded;
Signal1<void, unsigned char> OnTouchCancelled;

// These carry the gamepad handler's input id, not a player slot, so listeners map ids to players
// themselves.
Signal2<void, unsigned int, Joy::Button> OnGamepadButtonPressed;
Signal2<void, unsigned int, Joy::Button> OnGamepadButtonReleased;
Signal2<void, unsigned int, glm::vec3> OnAcceleration;

} // namespace VRN::InputEvents
