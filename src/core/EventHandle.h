#pragma once
// A named event resolved once, for senders that send it again and again.
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    const char* name() const { return m_long.empty() ? m_short : m_long.c_str(); }
    void reset() { *this = EventHandle(); }

private:
    friend class EventManager;

    // Names shorter than this are kept in the handle itself: a component
    // made in a pool slot never used before resolves its events without
    // allocating.
    static constexpr std::size_t ShortName = 48;
    void setName(const char* text, std::size_t length)
    {
        if (length < ShortName) {
            std::memcpy(m_short, text, length);
            m_short[length] = '\0';
            m_long.clear();
        } else {
            m_short[0] = '\0';
            m_long.assign(text, length);
        }
    }

    char m_short[ShortName] = {};
    std::string m_long;
    bool m_resolved = false;
    mutable Signal1<void, void*>* m_signal = nullptr;
    mutable uint32_t m_generation = 0;
};

} // namespace VRN
