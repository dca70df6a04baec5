/*
 * Paces frames for a window with no display. setFrameRateLimit turns the fps into a frame period
 * and restarts the schedule from now. display() counts each frame and then sleeps until the next
 * slot.
 */
#include "platform/window/null/NullWindow.h"

#include <thread>

namespace VRN {

NullWindow::NullWindow(glm::ivec2 size, unsigned fps)
    : m_size(size)
{
    setFrameRateLimit(fps);
}

void NullWindow::setFrameRateLimit(unsigned fps)
{
    using namespace std::chrono;
    // At 60 fps the period is 1/60 s, about 16.7 ms. An fps of 0 gives a zero period, which
    // display() reads as no limit.
    m_frameTime = fps ? duration_cast<steady_clock::duration>(duration<double>(1.0 / fps)) : steady_clock::duration{};
    m_nextFrame = steady_clock::now();
}

void NullWindow::setSize(unsigned width, unsigned height)
{
    m_size = glm::ivec2(static_cast<int>(width), static_cast<int>(height));
}

void NullWindow::display()
{
    if (!m_open)
        return;
    ++m_frames;
    if (m_frameTime == std::chrono::steady_clock::duration{})
        return;
    const auto now = std::chrono::steady_clock::now();
    // Slots advance from the previous slot rather than from now, so the time a frame spent drawing
    // is absorbed by a shorter sleep.
    m_nextFrame += m_frameTime;
    // A late frame starts the schedule again instead of racing to catch up.
    if (m_nextFrame < now)
        m_nextFrame = now;
    else
        std::this_thread::sleep_until(m_nextFrame);
}

} // namespace VRN
