#pragma once

#include "platform/window/Key.h"
#include "platform/window/Mouse.h"

namespace VRN {

// Where a window's event pump delivers what the player did, in the engine's
// terms: key codes, window pixels from the bottom-left corner, wheel steps in
// millionths. The input layer raises its input signals from it.
class InputSink {
public:
    // False once the engine's frames have stopped (a listener quit): the
    // pump then leaves the rest of its events queued.
    virtual bool accepting() const = 0;

    virtual void quit() = 0;
    virtual void resized(unsigned width, unsigned height) = 0;
    virtual void lostFocus() = 0;
    virtual void gainedFocus() = 0;
    virtual void textEntered(unsigned codePoint) = 0;

    // Down and up are the changes of a key's state; pressed repeats with the
    // keyboard, released comes with every release.
    virtual void keyDown(Key::Code code, bool alt, bool control, bool shift) = 0;
    virtual void keyPressed(Key::Code code, bool alt, bool control, bool shift) = 0;
    virtual void keyUp(Key::Code code, bool alt, bool control, bool shift) = 0;
    virtual void keyReleased(Key::Code code, bool alt, bool control, bool shift) = 0;

    virtual void mouseDown(unsigned x, unsigned y, Mouse::Button button) = 0;
    virtual void mouseDoubleDown(unsigned x, unsigned y, Mouse::Button button) = 0;
    virtual void mouseUp(unsigned x, unsigned y, Mouse::Button button) = 0;
    virtual void mouseMoved(unsigned x, unsigned y) = 0;
    virtual void mouseEntered() = 0;
    virtual void mouseLeft() = 0;
    // The vertical wheel alone, only for a step that is not 0.
    virtual void mouseWheel(int delta) = 0;
    virtual void mouseWheelXY(int horizontal, int vertical) = 0;

protected:
    ~InputSink() = default;
};

} // namespace VRN
