#pragma once

namespace VRN {

// Named events: one-argument signals found by name.
class EventManager {
public:
    void emitEvent(const char* name, void* data);
    void clear();
};

} // namespace VRN
