#pragma once
// A window without a display: nothing is shown, the size is fixed, and
// display() keeps the frame-rate limit by sleeping so a headless run does
// not spin.
#include "platform/window/Window.h"

#include <chrono>

namespace VRN {

class NullWindow final : public Window {
public:
    explicit NullWindow(glm::ivec2 size = {1280, 720}, unsigned fps = 60);

    bool isOpen() const override { return m_open; }
    bool hasDisplay() const override { return false; }
    void display() override;
    void close() override { m_open = false; }
    glm::ivec2 size() const override { return m_size; }
    void setSize(unsigned width, unsigned height) override;
    void setVerticalSync(bool) override {}
    void setFrameRateLimit(unsigned fps) override;

    unsigned framesShown() const { return m_frames; }

private:
    glm::ivec2 m_size;
    std::chrono::steady_clock::duration m_frameTime{};
    std::chrono::steady_clock::time_point m_nextFrame{};
    unsigned m_frames = 0;
    bool m_open = true;
};

} // namespace VRN
