#pragma once
// A named event resolved once, for senders that send it again and again.
#include <cstdint>
#include <string>

namespace VRN {

template <typename R, typename A1>
class Signal1;

// Made by EventManager::resolveEvent (or Node::event); sent with
// EventManager::emitEvent(handle, data). The first send finds the signal;
// later sends reach it directly, without looking up its name, until an
// event is unregistered or the registry cleared (then the next send finds
// it again). A default handle is switched off: sending it does nothing.
class EventHandle {
public:
    EventHandle() = default;

    explicit operator bool() const { return m_resolved; }
    // The full event name ("scope.name" for a scoped event).
    const char* name() const { return m_name.c_str(); }
    void reset() { *this = EventHandle(); }

private:
    friend class EventManager;

    std::string m_name;
    bool m_resolved = false;
    mutable Signal1<void, void*>* m_signal = nullptr;
    mutable uint32_t m_generation = 0;
};

} // namespace VRN
