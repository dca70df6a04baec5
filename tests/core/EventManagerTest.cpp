#include "core/EventManager.h"

#include "Varnel.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using VRN::EventManager;
using VRN::EventSignal;
using VRN::PoolHandle;
using VRN::Singleton;
using VRN::TaskManager;

namespace {

// Appends its name and the payload to a shared log; `action` runs inside the
// call.
struct Listener {
    Listener(std::string name, std::vector<std::string>* log)
        : name(std::move(name))
        , log(log)
    {
    }

    std::string name;
    std::vector<std::string>* log;
    std::function<void()> action;
    void* last = nullptr;

    void on(void* data)
    {
        last = data;
        if (log)
            log->push_back(name);
        if (action) {
            auto run = action; // the action may replace itself
            run();
        }
    }
};

class EventManagerTest : public ::testing::Test, protected TaskClock {
protected:
    void SetUp() override
    {
        startTaskClock(tasks, 1000);
        events->clear();
    }
    void TearDown() override
    {
        // The order of a level unload: tasks, then events, then the symbols.
        stopTaskClock(tasks);
        events->clear();
        VRN::ClearSymbols();
    }

    void listen(EventSignal* event, Listener& listener) { event->connectMethod<Listener, &Listener::on>(&listener); }
    void runAt(float time)
    {
        clock() = time;
        tasks->update();
    }

    EventManager* events = Singleton<EventManager>::instance();
    TaskManager* tasks = Singleton<TaskManager>::instance();
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log};
};

TEST_F(EventManagerTest, EventsAreCreatedOnFirstUseAndFoundByName)
{
    int payload = 0;
    events->emitEvent("nobodyListens", &payload);
    EXPECT_EQ(events->eventCount(), 1u);
    EventSignal* event = events->getEvent("nobodyListens");
    EXPECT_EQ(events->eventCount(), 1u);
    EXPECT_EQ(event->name, VRN::FindSymbol("nobodyListens"));

    // Plain text and the symbol of the same text reach the same listeners.
    listen(event, a);
    std::string text = "nobodyListens";
    events->emitEvent(text.c_str(), &payload);
    events->emitEvent(event->name, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(events->registerEvent(text.c_str()), event);

    EXPECT_EQ(events->getEvent(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(events->eventCount(), 1u);
}

TEST_F(EventManagerTest, ScopedNames)
{
    // Slot 5, generation 3: scoped by the text of 3 * 2^16 + 5.
    PoolHandle handle = VRN::Handle::make(5, 3, 7);
    EXPECT_STREQ(EventManager::scopedName(handle, "hit"), "196613.hit");
    EXPECT_EQ(events->getEvent(handle, "hit"), events->getEvent("196613", "hit"));
    EXPECT_EQ(events->getEvent("root.bird", "enterFlying"), events->getEvent("root.bird.enterFlying"));

    listen(events->getEvent("root.bird", "landed"), a);
    events->emitEvent("root.bird", "landed", nullptr);
    EXPECT_EQ(log.size(), 1u);

    // A missing scope gives the event with the empty name.
    EventSignal* empty = events->getEvent(static_cast<const char*>(nullptr), "x");
    EXPECT_STREQ(empty->name, "");
    EXPECT_EQ(events->registerEvent(""), empty);

    LogCapture capture;
    std::string longScope(600, 's');
    EXPECT_EQ(std::string(EventManager::scopedName(longScope.c_str(), "e")).size(), 511u);
    EXPECT_TRUE(capture.contains("EventManager: scoped event name longer than 511 characters is cut"));
}

TEST_F(EventManagerTest, ADelayedEventFiresOnGameTimeAndCanBeStopped)
{
    int payload = 0;
    listen(events->getEvent("later"), a);
    clock() = 10.0f;
    PoolHandle sent = events->emitEventIn("later", &payload, 0.5f);
    PoolHandle stopped = events->emitEventIn("later", nullptr, 0.5f);
    EXPECT_TRUE(tasks->isPending(sent));

    events->stopEvent(stopped);
    EXPECT_FALSE(tasks->isValid(stopped));
    runAt(10.49f);
    EXPECT_TRUE(log.empty());
    runAt(10.5f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(a.last, &payload);
    EXPECT_FALSE(tasks->isValid(sent)); // killed after it fired
    events->stopEvent(sent);            // nothing left to stop
    runAt(20.0f);
    EXPECT_EQ(log.size(), 1u);

    // Scoped form.
    listen(events->getEvent("node", "ping"), b);
    events->emitEventIn("node", "ping", nullptr, 1.0f);
    runAt(21.0f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back(), "B");

    // The caller's text changes before the delay ends: the event still
    // arrives under the name it was sent with. (Changed in place rather than
    // freed, so a task that kept the caller's text fails here instead of
    // aborting the binary.)
    listen(events->getEvent("sentName"), c);
    std::string text = "sentName";
    events->emitEventIn(text.c_str(), nullptr, 1.0f);
    text.replace(0, 4, "lost");
    runAt(22.0f);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "C");
    EXPECT_EQ(VRN::FindSymbol("lostName"), nullptr);
}

TEST_F(EventManagerTest, ADelayWithoutANumberSendsNothingAndIsSaidOnce)
{
    listen(events->getEvent("alarm"), a);
    LogCapture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(events->emitEventIn("alarm", nullptr, nan), TaskManager::invalidHandle);
    EXPECT_EQ(events->emitEventIn("alarm", nullptr, nan), TaskManager::invalidHandle);
    EXPECT_EQ(tasks->liveCount(), 0u);
    runAt(1000.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.count("EventManager: the event \"alarm\" was to be sent after a delay without a number (nan); "
                            "it is not sent"),
              1u);
    // A number again: sent as ever.
    events->emitEventIn("alarm", nullptr, 1.0f);
    runAt(1001.0f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventManagerTest, DelayedEventsAcrossALevelUnload)
{
    listen(events->getEvent("a"), a);
    events->emitEventIn("a", nullptr, 1.0f);
    // Unload order: tasks first, so nothing is emitted.
    tasks->killAll();
    events->clear();
    runAt(2.0f);
    EXPECT_TRUE(log.empty());

    // Events cleared without the tasks: the emit recreates the event.
    PoolHandle h = events->emitEventIn("b", nullptr, 1.0f);
    events->clear();
    runAt(3.0f);
    EXPECT_FALSE(tasks->isValid(h));
    EXPECT_EQ(events->eventCount(), 1u);
}

TEST_F(EventManagerTest, AListenerMayStopTheDelayedEventThatCallsIt)
{
    PoolHandle h = events->emitEventIn("once", nullptr, 1.0f);
    a.action = [&] { events->stopEvent(h); };
    listen(events->getEvent("once"), a);
    listen(events->getEvent("once"), b); // newest: called first
    runAt(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(tasks->isValid(h));
    EXPECT_EQ(tasks->liveCount(), 0u);
}

TEST_F(EventManagerTest, AnEventClearedWhileItEmitsIsDestroyedAfterTheEmit)
{
    struct Case {
        const char* name;
        std::function<void(EventManager*)> drop;
    };
    const Case cases[] = {
        {"clear", [](EventManager* e) { e->clear(); }},
        {"unregister", [](EventManager* e) { e->unregisterEvent("level.died"); }},
        {"clear from a nested emit", [](EventManager* e) { e->emitEvent("changeLevel", nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        events->clear();
        log.clear();
        Listener changer{"changer", &log};
        changer.action = [&] { events->clear(); };
        listen(events->getEvent("changeLevel"), changer);

        EventSignal* old = events->getEvent("level", "died");
        listen(old, a);
        listen(old, b);
        listen(old, c);
        EventSignal* fresh = nullptr;
        b.action = [&] {
            b.action = nullptr;
            k.drop(events);
            EXPECT_GE(events->retiredCount(), 1u);
            // The running signal is still alive (the address checker would
            // tell): the emit can go on walking it.
            EXPECT_EQ(old->connectionCount(), 3u);
            // Lookups already get a new, empty event.
            fresh = events->getEvent("level", "died");
            EXPECT_NE(fresh, old);
            EXPECT_EQ(fresh->connectionCount(), 0u);
        };
        events->emitEvent("level", "died", nullptr);
        // The emit ran to its end over the signal as it stood.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "A");
        EXPECT_EQ(events->retiredCount(), 0u);
        EXPECT_EQ(events->getEvent("level", "died"), fresh);
    }
}

TEST_F(EventManagerTest, UnregisterAndClearOutsideAnEmit)
{
    EventSignal* first = events->getEvent("gone");
    listen(first, a);
    events->unregisterEvent("gone");
    EXPECT_EQ(events->retiredCount(), 0u);
    EventSignal* second = events->getEvent("gone");
    EXPECT_EQ(second->connectionCount(), 0u);
    second->disconnect(&a); // a listener of the old event: a no-op

    // Unknown names are ignored and not interned.
    events->unregisterEvent("neverUsedAnywhere");
    EXPECT_EQ(VRN::FindSymbol("neverUsedAnywhere"), nullptr);

    events->getEvent("x");
    events->clear();
    EXPECT_EQ(events->eventCount(), 0u);
    EXPECT_EQ(events->getEvent("x")->connectionCount(), 0u);
}

// Signals of events gone, and those made ahead, serve the next new events:
// such a signal comes without the listeners of its last event, and one an
// emit past the manager still walks is not taken.
TEST_F(EventManagerTest, SparesServeNewEventsWithoutTheirFormerListeners)
{
    events->reserveSpares(3, 2);
    const std::size_t spares = events->spareCount();
    EXPECT_GE(spares, 3u);
    EventSignal* first = events->getEvent("crate.onPostSolveCollision");
    EXPECT_EQ(events->spareCount(), spares - 1) << "a new event takes a spare";
    listen(first, a);
    listen(first, b);
    events->unregisterEvent("crate.onPostSolveCollision");
    EXPECT_EQ(events->spareCount(), spares) << "and gives it back when it goes";

    EventSignal* other = events->getEvent("ball.onPostSolveCollision");
    EXPECT_EQ(other->connectionCount(), 0u);
    EXPECT_STREQ(other->name, "ball.onPostSolveCollision");
    listen(other, c);
    events->emitEvent("ball.onPostSolveCollision", nullptr);
    events->emitEvent("crate.onPostSolveCollision", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));

    // Sent straight through the signal, the listener drops the event: the
    // signal is destroyed after the emit has been told, never handed out.
    log.clear();
    EventSignal* direct = events->getEvent("direct");
    listen(direct, a);
    listen(direct, b);
    b.action = [&] {
        b.action = nullptr;
        events->unregisterEvent("direct");
    };
    const std::size_t before = events->spareCount();
    direct->emit(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"B"})) << "the emit stops where its signal died";
    EXPECT_EQ(events->spareCount(), before);
    EXPECT_EQ(events->getEvent("direct")->connectionCount(), 0u);
}

// A handle keeps its event's name, short or long, and the last one given.
TEST_F(EventManagerTest, HandlesKeepNamesOfAnyLength)
{
    VRN::EventHandle handle;
    for (const std::size_t length : {0u, 1u, 46u, 47u, 48u, 49u, 300u}) {
        SCOPED_TRACE(length);
        const std::string scope(length, 'n');
        events->resolveInto(handle, scope.c_str(), "hit");
        const std::string name = scope + ".hit";
        EXPECT_EQ(handle.name(), name);
        log.clear();
        listen(events->getEvent(name.c_str()), a);
        events->emitEvent(handle, nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"A"}));
        const VRN::EventHandle copy = handle;
        EXPECT_EQ(copy.name(), name);
        EXPECT_EQ(events->getEvent(copy), events->getEvent(name.c_str()));
    }
    events->resolveInto(handle, "short");
    EXPECT_STREQ(handle.name(), "short");
}

TEST_F(EventManagerTest, DisconnectReceiverLeavesEveryEvent)
{
    listen(events->getEvent("one"), a);
    listen(events->getEvent("two"), a);
    listen(events->getEvent("two"), b);
    events->disconnectReceiver(&a);
    events->emitEvent("one", nullptr);
    events->emitEvent("two", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

// A sender resolves its event once and sends by handle: the handle reaches
// the event a name reaches, and finds it again after the registry changed.
TEST_F(EventManagerTest, AResolvedHandleReachesTheNamedEventAndFindsItAgain)
{
    const VRN::EventHandle opened = events->resolveEvent("level", "opened");
    ASSERT_TRUE(opened);
    EXPECT_STREQ(opened.name(), "level.opened");
    EXPECT_EQ(events->getEvent(opened), events->getEvent("level", "opened"));
    listen(events->getEvent("level.opened"), a);
    int payload = 0;
    events->emitEvent(opened, &payload);
    events->emitEvent(opened, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(a.last, nullptr);

    struct Case {
        const char* name;
        std::function<void(EventManager*)> drop;
    };
    const Case cases[] = {
        {"unregister", [](EventManager* e) { e->unregisterEvent("level.opened"); }},
        {"unregister another event", [](EventManager* e) { e->unregisterEvent("level.closed"); }},
        {"clear", [](EventManager* e) { e->clear(); }},
        {"level unload", [](EventManager* e) {
             e->clear();
             VRN::ClearSymbols();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        events->getEvent("level.closed");
        k.drop(events);
        // The old signal (if gone) is never touched; the fresh one is.
        listen(events->getEvent("level", "opened"), b);
        events->emitEvent(opened, nullptr);
        EXPECT_EQ(log.back(), "B");
        EXPECT_EQ(events->getEvent(opened), events->getEvent("level", "opened"));
        events->getEvent(opened)->disconnect(&b);
    }

    // Resolved into a kept handle: the same event as a fresh resolve, by
    // either form, and again after the handle named another one.
    VRN::EventHandle kept;
    events->resolveInto(kept, "level", "closed");
    EXPECT_STREQ(kept.name(), "level.closed");
    EXPECT_EQ(events->getEvent(kept), events->getEvent(events->resolveEvent("level", "closed")));
    events->resolveInto(kept, "level.opened");
    EXPECT_STREQ(kept.name(), "level.opened");
    EXPECT_EQ(events->getEvent(kept), events->getEvent("level", "opened"));
    events->resolveInto(kept, static_cast<const char*>(nullptr), "x");
    EXPECT_EQ(events->getEvent(kept), events->getEvent(events->resolveEvent(nullptr, "x")));

    // A switched-off handle sends nothing and creates nothing.
    const std::size_t count = events->eventCount();
    log.clear();
    events->emitEvent(VRN::EventHandle(), nullptr);
    EXPECT_EQ(events->getEvent(VRN::EventHandle()), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events->eventCount(), count);
}

TEST_F(EventManagerTest, AFixedLookupByPathFindsOnlyRegisteredEventsAndCreatesNone)
{
    const char* path = VRN::Symbolize("pond.fish");
    const char* other = VRN::Symbolize("pond.frog");
    EXPECT_EQ(events->findFixedEvent(path, "stunByAnimal"), nullptr);
    EXPECT_EQ(events->findFixedEvent(static_cast<const char*>(nullptr), "stunByAnimal"), nullptr);
    EXPECT_EQ(events->eventCount(), 0u) << "a lookup creates nothing";

    // Found once someone joins it, by either kind of scope, each its own.
    EventSignal* stun = events->getEvent("pond.fish", "stunByAnimal");
    EXPECT_EQ(events->findFixedEvent(path, "stunByAnimal"), stun);
    EXPECT_EQ(events->findFixedEvent(other, "stunByAnimal"), nullptr);
    EXPECT_EQ(events->findFixedEvent(VRN::Handle::make(5, 3, 7), "stunByAnimal"), nullptr);
    EventSignal* byHandle = events->getEvent(VRN::Handle::make(5, 3, 7), "stunByAnimal");
    EXPECT_EQ(events->findFixedEvent(VRN::Handle::make(5, 3, 7), "stunByAnimal"), byHandle);
    EXPECT_EQ(events->findFixedEvent(path, "stunByAnimal"), stun);

    // emitFound sends as emitEvent does; null sends nothing.
    listen(stun, a);
    int payload = 0;
    events->emitFound(events->findFixedEvent(path, "stunByAnimal"), &payload);
    events->emitFound(events->findFixedEvent(other, "stunByAnimal"), &payload);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    EXPECT_EQ(a.last, &payload);

    // Gone with the registry: the next lookup answers anew.
    events->clear();
    EXPECT_EQ(events->findFixedEvent(path, "stunByAnimal"), nullptr);
    EXPECT_EQ(events->eventCount(), 0u);
}

// A listener that drops the event sent by handle: the emit goes on over the
// old signal, the next send reaches the new one.
TEST_F(EventManagerTest, AnEventDroppedWhileItsHandleSendsStaysAliveForTheEmit)
{
    const VRN::EventHandle died = events->resolveEvent("hero.died");
    listen(events->getEvent(died), a);
    listen(events->getEvent(died), b);
    b.action = [&] {
        b.action = nullptr;
        events->unregisterEvent("hero.died");
        EXPECT_EQ(events->retiredCount(), 1u);
    };
    events->emitEvent(died, nullptr);
    // The newest listener hears first; A still hears after the drop.
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(events->retiredCount(), 0u);
    listen(events->getEvent("hero.died"), c);
    events->emitEvent(died, nullptr);
    EXPECT_EQ(log.back(), "C");
}

TEST_F(EventManagerTest, PauseToggleSendsTheEnginesFlag)
{
    listen(events->getEvent("onPauseToggled"), a);
    VRN::Varnel* engine = Singleton<VRN::Varnel>::instance();
    engine->setPaused(true);
    ASSERT_NE(a.last, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(a.last));
    engine->setPaused(false);
    EXPECT_FALSE(*static_cast<bool*>(a.last));
}

} // namespace
