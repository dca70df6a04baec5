#pragma once
// What the window's event pump needs from the engine: the events of the
// render context's window, and a sink that raises the input signals.

#include "platform/window/InputSink.h"
#include "platform/window/sfml/WindowEventSource.h"

namespace VRN {

// The window of Singleton<RenderContext>, looked up at every call so that a
// closed window is never touched. Empty while no window is open.
class RenderContextEventQueue final : public Internal::EventQueue {
public:
    bool pollEvent(sf::Event& event) override;
    unsigned windowHeight() const override;
};

// Raises InputEvents for every event the pump delivers.
class InputEventsSink final : public InputSink {
public:
    using RunningCheck = bool (*)();
    // The engine installs the test of whether its frames still run; without
    // one the sink always accepts.
    static void setRunningCheck(RunningCheck check);

    bool accepting() const override;
    void quit() override;
    void resized(unsigned width, unsigned height) override;
    void lostFocus() override;
    void gainedFocus() override;
    void textEntered(unsigned codePoint) override;
    void keyDown(Key::Code code, bool alt, bool control, bool shift) override;
    void keyPressed(Key::Code code, bool alt, bool control, bool shift) override;
    void keyUp(Key::Code code, bool alt, bool control, bool shift) override;
    void keyReleased(Key::Code code, bool alt, bool control, bool shift) override;
    void mouseDown(unsigned x, unsigned y, Mouse::Button button) override;
    void mouseDoubleDown(unsigned x, unsigned y, Mouse::Button button) override;
    void mouseUp(unsigned x, unsigned y, Mouse::Button button) override;
    void mouseMoved(unsigned x, unsigned y) override;
    void mouseEntered() override;
    void mouseLeft() override;
    void mouseWheel(int delta) override;
    void mouseWheelXY(int horizontal, int vertical) override;
};

} // namespace VRN
