#pragma once

#include "input/Key.h"

#include <array>
#include <memory>

namespace VRN {

namespace Internal {
class EventSource;
class KeyStateTable;
} // namespace Internal

// Keyboard state, player slots and the per-frame input pump.
class InputManager {
public:
    InputManager();
    ~InputManager();

    void init();
    void update();
    void checkGamepads();
    void shutdown();

    bool isKeyDown(Key::Code code) const;

private:
    std::unique_ptr<Internal::KeyStateTable> m_keys;
    std::unique_ptr<Internal::EventSource> m_events;
};

} // namespace VRN
