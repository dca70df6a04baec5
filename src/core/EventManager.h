#pragma once
// Named events: one-argument signals (payload: an untyped pointer) created on
// first use by name, optionally scoped by a node path or a pool handle, sent
// now or after a delay in game seconds, and all destroyed at level unload.
#include "core/EventHandle.h"
#include "core/EventTable.h"
#include "core/Signal.h"
#include "memory/PoolHandle.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace VRN {

// A named event: the payload is mostly the sending component, or null.
using EventSignal = Signal1<void, void*>;

class EventManager {
public:
    EventManager();
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // The event's signal, created empty when absent. Valid until the event is
    // unregistered or the registry cleared. Names are interned.
    EventSignal* registerEvent(const char* name);
    EventSignal* registerEvent(const char* scope, const char* name);
    EventSignal* registerEvent(PoolHandle scope, const char* name);
    // As registerEvent; a null name yields null and creates nothing.
    EventSignal* getEvent(const char* name);
    EventSignal* getEvent(const char* scope, const char* name);
    EventSignal* getEvent(PoolHandle scope, const char* name);
    // The event of getEvent(scope, name) when it has been registered, else
    // null (nothing is created), for a name whose text never changes at its
    // address (a literal). The answer, either way, is kept by the pair in a
    // table sized once: senders that raise a node's event every frame (node
    // edits) build no name, look up no text and allocate nothing.
    EventSignal* findFixedEvent(PoolHandle scope, const char* fixedName);
    // The same for the scope "<path>" of an interned path (a node's
    // pathName()), which holds its text at its address while the level
    // runs: a sender that raises another node's event (a bite stunning the
    // prey) finds it without building its name, and sends nothing to a node
    // where nobody listens.
    EventSignal* findFixedEvent(const char* scopeSymbol, const char* fixedName);
    // Sends an event found before (findFixedEvent) within emitEvent's bounds
    // on loops; nothing for null.
    void emitFound(EventSignal* event, void* data);

    // Emits now, creating the event when absent. A send nested more than 8
    // deep in sends of the same event, and every send beyond 65 536 caused
    // by one outermost send, is dropped (logged once per event): data
    // wirings that loop end instead of exhausting the stack or the frame.
    void emitEvent(const char* name, void* data);
    void emitEvent(const char* scope, const char* name, void* data);

    // Senders that send an event every frame resolve it once (registering
    // it) and send the handle: no name is looked up while the registry is
    // unchanged. Names as for registerEvent; "scope.name" for a scope.
    EventHandle resolveEvent(const char* name);
    EventHandle resolveEvent(const char* scope, const char* name);
    // The same into a handle the caller keeps, its name written into the
    // handle's own storage: a component made again in a pool slot used
    // before (a spawned object) resolves its events without allocating.
    void resolveInto(EventHandle& handle, const char* name);
    void resolveInto(EventHandle& handle, const char* scope, const char* name);
    // The handle's signal (found again after the registry changed); null
    // for a switched-off handle.
    EventSignal* getEvent(const EventHandle& event);
    // As emitEvent by name; a switched-off handle sends nothing.
    void emitEvent(const EventHandle& event, void* data);
    // Registers the event now and emits it once `delay` game seconds have
    // passed, from the task manager's update. Returns the task's handle
    // (invalid when the task pool is full or the delay has no number, nan:
    // then nothing is sent, logged).
    PoolHandle emitEventIn(const char* name, void* data, float delay);
    PoolHandle emitEventIn(const char* scope, const char* name, void* data, float delay);
    // Cancels a delayed emit; a handle that is no longer valid is ignored.
    void stopEvent(PoolHandle delayedEvent);

    // Destroys the event with its connections; unknown names are ignored.
    void unregisterEvent(const char* name);
    void unregisterEvent(const char* scope, const char* name);
    // Destroys every event. From inside an emit the registry is emptied at
    // once (later lookups get fresh events) but the signals themselves are
    // destroyed only after the outermost emit has returned.
    void clear();
    void shutdown() { clear(); }

    // Disconnects one receiver from every event, for listeners that are
    // destroyed without remembering which events they joined.
    void disconnectReceiver(void* receiver);

    // The scoped name "scope.name" (at most 511 characters; longer ones are
    // cut and logged). A null scope gives the empty name.
    static const char* scopedName(const char* scope, const char* name);
    static const char* scopedName(PoolHandle scope, const char* name);

    // Signals made ahead for events the running level makes (a spawned
    // object's contact events), each with room for `connections`
    // listeners: making such an event and connecting to it allocates
    // nothing while spares last. Signals of events gone are kept as spares
    // too, up to a bound. Every event there is gets room for one listener
    // more.
    void reserveSpares(std::size_t signals, std::size_t connections);
    std::size_t spareCount() const { return m_spares.size(); }

    // Diagnostics for tests.
    std::size_t eventCount() const { return m_events.size(); }
    std::size_t retiredCount() const { return m_retired.size(); }
    bool isEmitting() const { return m_emitDepth > 0; }

private:
    void retire(EventSignal* event);
    void destroyRetired();
    // Key and signal of the event with the given interned name (null: the
    // event with the empty name).
    EventSignal* findOrCreate(const char* symbol);
    void emitSignal(EventSignal* event, void* data);
    // findFixedEvent's answer for a handle's scope bits or a path scope.
    EventSignal* fixedAnswer(uint32_t scopeBits, const char* scopeSymbol, const char* fixedName);
    // Marks every resolved handle's signal as to be found again.
    void invalidateHandles();

    // A spare signal, or a new one.
    EventSignal* takeSignal();

    static constexpr std::size_t EventSlots = std::size_t(1) << 10;
    static constexpr std::size_t MaxSpares = 4096;
    EventTable<EventSignal> m_events; // keyed by symbol address
    std::vector<EventSignal*> m_spares;
    // findFixedEvent's answers by scope and name address, in open
    // addressing over a table sized at construction. A "none" answer holds
    // while no event has been created since (m_created); the table is
    // emptied whenever an event goes (invalidateHandles), and when it is
    // half full.
    struct FixedAnswer {
        uint32_t scope = 0;
        uint32_t checked = 0;
        const char* scopeSymbol = nullptr; // a path scope; null for a handle's
        const char* name = nullptr;
        EventSignal* event = nullptr;
    };
    static constexpr std::size_t FixedAnswerSlots = std::size_t(1) << 15;
    std::vector<FixedAnswer> m_fixedAnswers;
    std::size_t m_fixedAnswerCount = 0;
    uint32_t m_created = 0;
    std::vector<EventSignal*> m_retired;          // detached while an emit ran
    unsigned m_emitDepth = 0;
    // Handles whose generation differs find their signal again; unique
    // across managers, so a handle never trusts another manager's signal.
    uint32_t m_generation = 0;
    // Bounds on cyclic wirings: sends within the current outermost send,
    // and the events already reported (once each until the next clear).
    unsigned m_cascadeSends = 0;
    std::set<const char*> m_warnedReentry;
    bool m_warnedCascade = false;
    // The event last refused a delay without a number (said once in a row).
    const char* m_toldNoNumber = nullptr;
};

} // namespace VRN
