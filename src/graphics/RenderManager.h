#pragma once

#include <cstdint>

namespace VRN {

// Files the draws of every render component and draws every camera.
class RenderManager {
public:
    void init();
    void lock();
    void unlock();
    void predraw();
    void draw();
    void shutdown();

    // Frames drawn since start-up.
    uint64_t drawCount() const { return m_drawCount; }

private:
    uint64_t m_drawCount = 0;
};

} // namespace VRN
