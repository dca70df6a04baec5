#include "core/EventManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace VRN {

namespace {

// Key and name of the event with the empty name (a null scope, or a blank
// name): symbols have no empty text.
const char emptyName[1] = "";

// Scoped names are at most this long.
constexpr std::size_t maxScopedLength = 511;

using ScopedText = char[maxScopedLength + 1];

// "scope.name" written in place, cut (and logged) past maxScopedLength; the
// empty text for a missing scope. Returns its length.
std::size_t joinScoped(ScopedText& text, const char* scope, const char* name)
{
    text[0] = '\0';
    if (!scope)
        return 0; // the joining stops at the first missing part
    const int written = std::snprintf(text, sizeof text, "%s.%s", scope, name ? name : "");
    if (written > static_cast<int>(maxScopedLength))
        VRN_LOG(Warning, "EventManager: scoped event name longer than %zu characters is cut: %.64s...",
                         maxScopedLength, text);
    return written < 0 ? 0 : std::min(static_cast<std::size_t>(written), maxScopedLength);
}

std::string handleScope(PoolHandle scope)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(scope & 0xFFFFFFFFu));
    return text;
}

// The symbol of a name without interning it: the pointer itself when it is
// one, else the stored symbol of an equal text, else null.
const char* lookUpSymbol(const char* name)
{
    if (!name)
        return nullptr;
    if (*name == '\0')
        return emptyName;
    if (IsSymbol(name))
        return name;
    return FindSymbol(name);
}

// Sends of one event nested in its own send: a data wiring that leads an
// event back to itself (a capacitor charging itself, a repeating timer
// started by its own alarm) is cut here rather than by the stack.
constexpr unsigned maxReentry = 8;
// Sends one outermost send may cause in all: wirings that feed each other
// through several listeners grow exponentially within the re-entry bound.
constexpr unsigned maxCascadeSends = 1u << 16;

// Generations handed out to managers; zero is never one, so a fresh handle
// always finds its signal.
uint32_t lastGeneration = 0;

uint32_t nextGeneration()
{
    if (++lastGeneration == 0)
        ++lastGeneration;
    return lastGeneration;
}

} // namespace

EventManager::EventManager()
    : m_events(EventSlots)
    , m_fixedAnswers(FixedAnswerSlots)
    , m_generation(nextGeneration())
{
    m_spares.reserve(MaxSpares);
}

EventManager::~EventManager()
{
    m_emitDepth = 0;
    clear();
    for (EventSignal* spare : m_spares)
        delete spare;
}

const char* EventManager::scopedName(const char* scope, const char* name)
{
    // In place: a name sent by text while the level runs allocates nothing
    // once it is interned.
    ScopedText text;
    joinScoped(text, scope, name);
    return Symbolize(text);
}

const char* EventManager::scopedName(PoolHandle scope, const char* name)
{
    return scopedName(handleScope(scope).c_str(), name);
}

EventSignal* EventManager::findOrCreate(const char* symbol)
{
    const char* key = symbol ? symbol : emptyName;
    if (EventSignal* found = m_events.find(key))
        return found;
    EventSignal* event = takeSignal();
    event->name = key;
    m_events.insert(key, event);
    ++m_created; // findFixedEvent's "none" answers are stale
    return event;
}

EventSignal* EventManager::registerEvent(const char* name)
{
    // The empty name's own pointer is not a symbol.
    if (name == emptyName)
        return findOrCreate(emptyName);
    return findOrCreate(Symbolize(name));
}

EventSignal* EventManager::registerEvent(const char* scope, const char* name)
{
    return findOrCreate(scopedName(scope, name));
}

EventSignal* EventManager::registerEvent(PoolHandle scope, const char* name)
{
    return findOrCreate(scopedName(scope, name));
}

EventSignal* EventManager::getEvent(const char* name)
{
    return name ? registerEvent(name) : nullptr;
}

EventSignal* EventManager::getEvent(const char* scope, const char* name)
{
    return registerEvent(scope, name);
}

EventSignal* EventManager::getEvent(PoolHandle scope, const char* name)
{
    return registerEvent(scope, name);
}

EventSignal* EventManager::findFixedEvent(PoolHandle scope, const char* fixedName)
{
    // The scope's text keeps only the handle's low bits, and so does the key.
    return fixedAnswer(static_cast<uint32_t>(scope & 0xFFFFFFFFu), nullptr, fixedName);
}

EventSignal* EventManager::findFixedEvent(const char* scopeSymbol, const char* fixedName)
{
    if (!scopeSymbol)
        return nullptr;
    return fixedAnswer(0, scopeSymbol, fixedName);
}

EventSignal* EventManager::fixedAnswer(uint32_t scopeBits, const char* scopeSymbol, const char* fixedName)
{
    const std::size_t mask = FixedAnswerSlots - 1;
    std::size_t i = (std::hash<uint32_t>()(scopeBits) * 31u ^ std::hash<const char*>()(scopeSymbol) * 17u ^
                     std::hash<const char*>()(fixedName)) &
                    mask;
    for (; m_fixedAnswers[i].name; i = (i + 1) & mask) {
        FixedAnswer& answer = m_fixedAnswers[i];
        if (answer.scope != scopeBits || answer.scopeSymbol != scopeSymbol || answer.name != fixedName)
            continue;
        if (answer.event || answer.checked == m_created)
            return answer.event;
        break; // "none" may be stale: look again below
    }
    if (!m_fixedAnswers[i].name) {
        if ((m_fixedAnswerCount + 1) * 2 > FixedAnswerSlots) {
            std::fill(m_fixedAnswers.begin(), m_fixedAnswers.end(), FixedAnswer());
            m_fixedAnswerCount = 0;
            return fixedAnswer(scopeBits, scopeSymbol, fixedName);
        }
        ++m_fixedAnswerCount;
    }
    // The scoped name in place, as scopedName builds it (a handle's number,
    // or a path, cut at the length bound as scopedName cuts it), and only
    // looked up: a name never interned has no event.
    char text[maxScopedLength + 1];
    if (scopeSymbol)
        std::snprintf(text, sizeof text, "%s.%s", scopeSymbol, fixedName ? fixedName : "");
    else
        std::snprintf(text, sizeof text, "%u.%s", static_cast<unsigned>(scopeBits), fixedName ? fixedName : "");
    EventSignal* event = nullptr;
    if (const char* symbol = FindSymbol(text))
        event = m_events.find(symbol);
    m_fixedAnswers[i] = FixedAnswer{scopeBits, m_created, scopeSymbol, fixedName, event};
    return event;
}

void EventManager::emitEvent(const char* name, void* data)
{
    // A symbol finds its event by address; plain text goes through interning.
    EventSignal* found = m_events.find(name);
    emitSignal(found ? found : registerEvent(name), data);
}

EventHandle EventManager::resolveEvent(const char* name)
{
    EventHandle handle;
    resolveInto(handle, name);
    return handle;
}

EventHandle EventManager::resolveEvent(const char* scope, const char* name)
{
    EventHandle handle;
    resolveInto(handle, scope, name);
    return handle;
}

void EventManager::resolveInto(EventHandle& handle, const char* name)
{
    handle.m_resolved = true;
    handle.setName(name ? name : "", name ? std::strlen(name) : 0);
    handle.m_signal = nullptr;
    getEvent(handle);
}

void EventManager::resolveInto(EventHandle& handle, const char* scope, const char* name)
{
    ScopedText text;
    const std::size_t length = joinScoped(text, scope, name);
    handle.m_resolved = true;
    handle.setName(text, length);
    handle.m_signal = nullptr;
    getEvent(handle);
}

EventSignal* EventManager::getEvent(const EventHandle& event)
{
    if (!event.m_resolved)
        return nullptr;
    if (event.m_generation != m_generation || !event.m_signal) {
        event.m_signal = registerEvent(event.name());
        event.m_generation = m_generation;
    }
    return event.m_signal;
}

void EventManager::emitFound(EventSignal* event, void* data)
{
    if (event)
        emitSignal(event, data);
}

void EventManager::emitEvent(const EventHandle& event, void* data)
{
    if (EventSignal* signal = getEvent(event))
        emitSignal(signal, data);
}

void EventManager::emitSignal(EventSignal* event, void* data)
{
    if (event->runningEmits(maxReentry) >= maxReentry) {
        if (m_warnedReentry.insert(event->name).second)
            VRN_LOG(Warning, "EventManager: event \"%s\" leads back to itself more than %u deep; the send is dropped",
                    event->name, maxReentry);
        return;
    }
    if (m_emitDepth == 0)
        m_cascadeSends = 0;
    if (++m_cascadeSends > maxCascadeSends) {
        if (!m_warnedCascade) {
            m_warnedCascade = true;
            VRN_LOG(Warning, "EventManager: one send caused more than %u sends; \"%s\" and the rest of them are dropped",
                    maxCascadeSends, event->name);
        }
        return;
    }
    struct Depth {
        EventManager& manager;
        explicit Depth(EventManager& m)
            : manager(m)
        {
            ++manager.m_emitDepth;
        }
        ~Depth()
        {
            if (--manager.m_emitDepth == 0)
                manager.destroyRetired();
        }
    } depth(*this);
    event->emit(data);
}

void EventManager::emitEvent(const char* scope, const char* name, void* data)
{
    emitEvent(scopedName(scope, name), data);
}

PoolHandle EventManager::emitEventIn(const char* name, void* data, float delay)
{
    EventSignal* event = registerEvent(name);
    // A due time without a number is never reached: the event is not sent.
    if (std::isnan(delay)) {
        if (m_toldNoNumber != event->name) {
            m_toldNoNumber = event->name;
            VRN_LOG(Warning, "EventManager: the event \"%s\" was to be sent after a delay without a number (nan); it "
                             "is not sent", event->name);
        }
        return TaskManager::invalidHandle;
    }
    using Emit = void (EventManager::*)(const char*, void*);
    auto* task = new Task2<EventManager, const char*, void*>(this, static_cast<Emit>(&EventManager::emitEvent),
                                                             event->name, data);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    if (!tasks->isValid(task->handle())) {
        VRN_LOG(Warning, "EventManager: delayed event \"%s\" is dropped: no task for it", event->name);
        return TaskManager::invalidHandle; // the manager deletes the refused task
    }
    return tasks->addTask(delay, task->handle(), true, false);
}

PoolHandle EventManager::emitEventIn(const char* scope, const char* name, void* data, float delay)
{
    return emitEventIn(scopedName(scope, name), data, delay);
}

void EventManager::stopEvent(PoolHandle delayedEvent)
{
    Singleton<TaskManager>::instance()->cancel(delayedEvent, true);
}

void EventManager::unregisterEvent(const char* name)
{
    const char* key = lookUpSymbol(name);
    if (!key)
        return;
    EventSignal* event = m_events.erase(key);
    if (!event)
        return;
    invalidateHandles();
    retire(event);
    if (m_emitDepth == 0)
        destroyRetired();
}

void EventManager::unregisterEvent(const char* scope, const char* name)
{
    ScopedText text;
    joinScoped(text, scope, name);
    unregisterEvent(text);
}

void EventManager::clear()
{
    m_warnedReentry.clear();
    m_warnedCascade = false;
    m_toldNoNumber = nullptr;
    m_events.forEach([this](EventSignal* event) { retire(event); });
    m_events.clear();
    invalidateHandles();
    if (m_emitDepth == 0)
        destroyRetired();
}

void EventManager::disconnectReceiver(void* receiver)
{
    m_events.forEach([receiver](EventSignal* event) { event->disconnect(receiver); });
    for (EventSignal* event : m_retired)
        event->disconnect(receiver);
}

void EventManager::invalidateHandles()
{
    m_generation = nextGeneration();
    std::fill(m_fixedAnswers.begin(), m_fixedAnswers.end(), FixedAnswer());
    m_fixedAnswerCount = 0;
}

void EventManager::retire(EventSignal* event)
{
    // An emit of this manager may be walking the signal: it must stay alive
    // until the outermost emit has returned.
    m_retired.push_back(event);
}

void EventManager::destroyRetired()
{
    std::vector<EventSignal*> retired;
    retired.swap(m_retired);
    for (EventSignal* event : retired) {
        // A signal still walked by an emit sent past the manager is told of
        // its end by its destructor; the others become spares.
        if (m_spares.size() < MaxSpares && event->runningEmits(1) == 0) {
            event->disconnectAll();
            event->reserve(1);
            event->name = nullptr;
            m_spares.push_back(event);
        } else {
            delete event;
        }
    }
    // The list's room stays for the next retirements.
    retired.clear();
    if (m_retired.empty())
        m_retired.swap(retired);
}

EventSignal* EventManager::takeSignal()
{
    if (m_spares.empty()) {
        // With room for a listener: an event made while the level loads
        // and first heard while it runs (a prompt that starts listening to
        // the bird's flaps) takes nothing then.
        auto* signal = new EventSignal;
        signal->reserve(1);
        return signal;
    }
    EventSignal* signal = m_spares.back();
    m_spares.pop_back();
    return signal;
}

void EventManager::reserveSpares(std::size_t signals, std::size_t connections)
{
    signals = std::min(signals, MaxSpares);
    // Every event has room for one listener more: a prompt that starts
    // listening to the bird's flaps while the level runs takes nothing.
    m_events.forEach([](EventSignal* event) { event->reserve(1); });
    for (EventSignal* spare : m_spares)
        if (spare->connectionCount() == 0)
            spare->reserve(connections);
    while (m_spares.size() < signals) {
        auto* signal = new EventSignal;
        signal->reserve(connections);
        m_spares.push_back(signal);
    }
}

} // namespace VRN
