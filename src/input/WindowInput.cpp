/*
 * Implements the window ends of the input pump. The queue polls the render context's window, and
 * the sink forwards each translated event to the matching InputEvents signal. One running check,
 * shared by every sink, decides whether events are accepted.
 */
#include "input/WindowInput.h"

#include "core/Singleton.h"
#include "input/InputEvents.h"
#include "platform/window/RenderContext.h"

#include <SFML/Window/Window.hpp>

#include <algorithm>

namespace VRN {

namespace {

// Null until setRunningCheck is called, and null means accept everything.
InputEventsSink::RunningCheck runningCheck = nullptr;

} // namespace

bool RenderContextEventQueue::pollEvent(sf::Event& event)
{
    sf::Window* window = Singleton<RenderContext>::instance()->window();
    // Without a window this reports no event rather than failing.
    return window && window->pollEvent(event);
}

unsigned RenderContextEventQueue::windowHeight() const
{
    // The height arrives as a signed int; a negative value is clamped to 0 so the cast cannot wrap
    // to a huge unsigned.
    return static_cast<unsigned>(std::max(0, Singleton<RenderContext>::instance()->getDimensions().y));
}

void InputEventsSink::setRunningCheck(RunningCheck check) { runningCheck = check; }
// Accepts when no check is set, otherwise asks the check on every call.
bool InputEventsSink::accepting() const { return !runningCheck || runningCheck(); }

// Same signal InputManager::update raises for the operating system's quit request, so listeners
// see both paths alike.
void InputEventsSink::quit() { InputEvents::OnQuit.emit(); }
void InputEventsSink::resized(unsigned width, unsigned height) { InputEvents::OnResize.emit(width, height); }
void InputEventsSink::lostFocus() { InputEvents::OnLostFocus.emit(); }
void InputEventsSink::gainedFocus() { InputEvents::OnGainedFocus.emit(); }
void InputEventsSink::textEntered(unsigned codePoint) { InputEvents::OnTextInput.emit(codePoint); }

void InputEventsSink::keyDown(Key::Code code, bool alt, bool control, bool shift)
{
    InputEvents::OnKeyDown.emit(code, alt, control, shift);
}
void InputEventsSink::keyPressed(Key::Code code, bool alt, bool control, bool shift)
{
    InputEvents::OnKeyPressed.emit(code, alt, control, shift);
}
void InputEventsSink::keyUp(Key::Code code, bool alt, bool control, bool shift)
{
    InputEvents::OnKeyUp.emit(code, alt, control, shift);
}
void InputEventsSink::keyReleased(Key::Code code, bool alt, bool control, bool shift)
{
    InputEvents::OnKeyReleased.emit(code, alt, control, shift);
}

void InputEventsSink::mouseDown(unsigned x, unsigned y, Mouse::Button button)
{
    InputEvents::OnMouseDown.emit(x, y, button);
}
void InputEventsSink::mouseDoubleDown(unsigned x, unsigned y, Mouse::Button button)
{
    InputEvents::OnMouseDoubleDown.emit(x, y, button);
}
void InputEventsSink::mouseUp(unsigned x, unsigned y, Mouse::Button button) { InputEvents::OnMouseUp.emit(x, y, button); }
void InputEventsSink::mouseMoved(unsigned x, unsigned y) { InputEvents::OnMouseMoved.emit(x, y); }
void InputEventsSink::mouseEntered() { InputEvents::OnMouseEntered.emit(); }
void InputEventsSink::mouseLeft() { InputEvents::OnMouseLeft.emit(); }
void InputEventsSink::mouseWheel(int delta) { InputEvents::OnMouseWheel.emit(delta); }
void InputEventsSink::mouseWheelXY(int horizontal, int vertical) { InputEvents::OnMouseWheelXY.emit(horizontal, vertical); }

} // namespace VRN
