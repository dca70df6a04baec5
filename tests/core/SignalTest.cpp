/*
 * Exercises VRN::Signal through a Bench of Listener objects whose calls append their names to one
 * shared log string, so each test compares that string with the expected call order. The tests
 * cover the order of calls, repeated connects, reuse of disconnected and reserved links, listeners
 * that change connections or emit again during an emit, a signal destroyed by its own or another
 * signal's listener, a listener that throws, and the Signal0 to Signal4 arities. Bench::emit
 * clears the log first, so the string it returns holds the calls of that one emit only.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using IntSignal = VRN::Signal1<void, int>;

// A listener writes its name to a shared log when called; an optional action
// runs inside its call (once, unless `repeat` is set) to poke at the signal.
struct Listener {
    // The log defaults to null, but f and g write through it without a check, so a Listener built
    // without a log must never be called; the one in the tests is only passed to disconnect.
    explicit Listener(std::string name, std::string* log = nullptr)
        : name(std::move(name))
        , log(log)
    {
    }

    std::string name;
    std::string* log;
    // Runs inside f; cleared before it runs unless repeat is set, so by default it fires on the
    // first call only.
    std::function<void()> action;
    bool repeat = false;
    int calls = 0;
    int lastValue = 0;

    void f(int value)
    {
        *log += name;
        ++calls;
        lastValue = value;
        if (action) {
            // The action is copied and then cleared before it runs. A nested emit started by the
            // action therefore reaches this listener again without running the action a second
            // time, which would otherwise recurse without end.
            auto run = action;
            if (!repeat)
                action = nullptr;
            run();
        }
    }
    // The trailing "g" in the log tells a connection to g apart from one to f.
    void g(int) { *log += name + "g"; }
};

// Signal with listeners A, B, C connected in that order (so called C, B, A).
struct Bench {
    // Held by pointer so that a listener's action can destroy the signal in the middle of an emit.
    std::unique_ptr<IntSignal> signal = std::make_unique<IntSignal>();
    std::string log;
    // d is not connected by the constructor; tests connect it when they need a fourth listener.
    Listener a{"A", &log}, b{"B", &log}, c{"C", &log}, d{"D", &log};

    Bench()
    {
        connect(a);
        connect(b);
        connect(c);
    }
    // The receiver's address is what identifies the connection for disconnect and isConnected.
    void connect(Listener& l) { signal->connectMethod<Listener, &Listener::f>(&l); }
    std::string emit(int value = 0)
    {
        // Clearing first means the returned log holds only the calls made during this emit,
        // including any nested ones.
        log.clear();
        signal->emit(value);
        return log;
    }
};

TEST(Signal, CallsNewestConnectionFirstWithTheArguments)
{
    Bench bench;
    EXPECT_EQ(bench.emit(42), "CBA");
    EXPECT_EQ(bench.a.lastValue, 42);
    EXPECT_EQ(bench.c.lastValue, 42);
    EXPECT_EQ(bench.signal->connectionCount(), 3u);
}

TEST(Signal, SecondConnectOfAReceiverKeepsTheFirstMethod)
{
    Bench bench;
    // a is already connected to f, so this connect to g is ignored, as is the connect to f that
    // follows. The emit still logs a plain "A", once, and the count stays at 3.
    bench.signal->connectMethod<Listener, &Listener::g>(&bench.a);
    bench.connect(bench.a);
    EXPECT_EQ(bench.emit(), "CBA");
    EXPECT_EQ(bench.a.calls, 1);
    EXPECT_EQ(bench.signal->connectionCount(), 3u);
}

TEST(Signal, IgnoresUnknownReceiversAndEmitsWithoutListeners)
{
    IntSignal signal;
    signal.emit(1);
    Listener stranger{"S"};
    // Disconnecting a receiver that was never connected, or null, and connecting a null receiver
    // all leave the signal empty.
    signal.disconnect(&stranger);
    signal.disconnect(nullptr);
    signal.connectMethod<Listener, &Listener::f>(nullptr);
    EXPECT_EQ(signal.connectionCount(), 0u);

    Bench bench;
    bench.signal->disconnect(&stranger);
    bench.signal->disconnect(&bench.b);
    // A second disconnect of the same receiver does nothing.
    bench.signal->disconnect(&bench.b);
    EXPECT_FALSE(bench.signal->isConnected(&bench.b));
    EXPECT_EQ(bench.emit(), "CA");
}

// The links of connections that went are used again, and room reserved
// ahead is taken by the next connects: each way the calls stay newest first,
// each with the method of its latest connect.
TEST(Signal, ReusedAndReservedConnectionsCallAsNewOnes)
{
    struct Case {
        const char* steps; // c/d/g: connect listener, upper case: disconnect, r: reserve two
        const char* calls;
    } cases[] = {
        {"B", "CA"},
        {"Bb", "BCA"},
        {"BAba", "ABC"},
        {"Bg", "BgCA"},      // b's old link, now with the other method
        {"rd", "DCBA"},
        {"rdBbr", "BDCA"},
        {"ABCcba", "ABC"},
        {"ABCrd", "D"},
    };
    // Worked example "rdBbr": reserve, connect d (newest, so called first), disconnect b,
    // reconnect b (now newest), reserve again, giving "BDCA".
    for (const Case& c : cases) {
        Bench bench;
        for (const char* step = c.steps; *step; ++step) {
            Listener* listener = nullptr;
            switch (*step) {
            case 'a': case 'A': listener = &bench.a; break;
            case 'b': case 'B': case 'g': listener = &bench.b; break;
            case 'c': case 'C': listener = &bench.c; break;
            case 'd': case 'D': listener = &bench.d; break;
            }
            // 'r' is tested first because it sets no listener; every other lower-case step letter
            // connects.
            if (*step == 'r')
                bench.signal->reserve(2);
            else if (*step == 'g')
                bench.signal->connectMethod<Listener, &Listener::g>(listener);
            else if (*step >= 'A' && *step <= 'Z')
                bench.signal->disconnect(listener);
            else
                bench.connect(*listener);
        }
        EXPECT_EQ(bench.emit(), c.calls) << c.steps;
        const std::string calls = c.calls;
        // Each connected listener logs its upper-case name once per emit, and g adds only a
        // lower-case 'g', so the count of capitals is the connection count; "BgCA" gives 3.
        EXPECT_EQ(bench.signal->connectionCount(),
                  static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), ::isupper)))
            << c.steps;
        EXPECT_EQ(bench.signal->isConnected(&bench.d), calls.find('D') != std::string::npos) << c.steps;
    }
}

TEST(Signal, ListenersChangingConnectionsDuringAnEmit)
{
    struct Case {
        const char* what;
        char actor; // 'A', 'B' or 'C'
        std::function<void(Bench&)> action;
        const char* thisEmit;
        const char* nextEmit;
    };
    const Case cases[] = {
        {"B disconnects A before its turn", 'B',
         [](Bench& t) { t.signal->disconnect(&t.a); }, "CB", "CB"},
        {"C disconnects itself", 'C',
         [](Bench& t) { t.signal->disconnect(&t.c); }, "CBA", "BA"},
        {"B disconnects C (already called) and itself", 'B',
         [](Bench& t) {
             t.signal->disconnect(&t.c);
             t.signal->disconnect(&t.b);
         },
         "CBA", "A"},
        {"B connects D", 'B', [](Bench& t) { t.connect(t.d); }, "CBA", "DCBA"},
        {"B disconnects and reconnects itself", 'B',
         [](Bench& t) {
             t.signal->disconnect(&t.b);
             t.connect(t.b);
         },
         "CBA", "BCA"},
        {"B disconnects and reconnects A", 'B',
         [](Bench& t) {
             t.signal->disconnect(&t.a);
             t.connect(t.a);
         },
         "CB", "ACB"},
        {"A disconnects everyone", 'A',
         [](Bench& t) {
             t.signal->disconnect(&t.a);
             t.signal->disconnect(&t.b);
             t.signal->disconnect(&t.c);
         },
         "CBA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        Listener& actor = c.actor == 'A' ? bench.a : c.actor == 'B' ? bench.b : bench.c;
        // The action captures bench and the case by reference; both outlive the two emits of this
        // iteration. The action runs only once, so the second emit shows the connections as the
        // first emit left them.
        actor.action = [&bench, &c] { c.action(bench); };
        EXPECT_EQ(bench.emit(), c.thisEmit);
        EXPECT_EQ(bench.emit(), c.nextEmit);
    }
}

TEST(Signal, NestedEmitOfTheSameSignalRunsCompletelyThenTheOuterGoesOn)
{
    Bench bench;
    // Outer emit(1) calls C, then B, whose action emits 2 completely (C, B without the action, A);
    // then the outer emit goes on to A, giving "CBCBAA".
    bench.b.action = [&bench] { bench.signal->emit(2); };
    EXPECT_EQ(bench.emit(1), "CBCBAA");
    EXPECT_EQ(bench.a.calls, 2);
    EXPECT_EQ(bench.a.lastValue, 1); // the outer emit's call came last
    EXPECT_EQ(bench.emit(), "CBA");
}

TEST(Signal, DisconnectInsideANestedEmitIsSeenByTheOuterEmit)
{
    Bench bench;
    // The disconnect of A happens during the inner emit, so the outer emit, which has not reached
    // A yet, skips it: "CBCBA", then "CB".
    bench.b.action = [&bench] {
        bench.a.action = [&bench] { bench.signal->disconnect(&bench.a); };
        bench.signal->emit(2);
    };
    EXPECT_EQ(bench.emit(1), "CBCBA");
    EXPECT_EQ(bench.emit(), "CB");
}

// A destroyed signal must not be touched by its running emits (ASan checks).
TEST(Signal, DestroyedByItsOwnListenerEndsTheEmit)
{
    Bench bench;
    // Resetting the unique_ptr destroys the signal while its emit is on B; the emit stops there,
    // so A is never called.
    bench.b.action = [&bench] { bench.signal.reset(); };
    EXPECT_EQ(bench.emit(), "CB");
    EXPECT_EQ(bench.a.calls, 0);
}

TEST(Signal, DestroyedInsideANestedEmitEndsBothEmits)
{
    Bench bench;
    bench.b.action = [&bench] { bench.signal->emit(2); };
    // The inner emit's A destroys the signal; neither the inner nor the outer emit calls anything
    // more, so A ran once.
    bench.a.action = [&bench] { bench.signal.reset(); };
    EXPECT_EQ(bench.emit(1), "CBCBA");
    EXPECT_EQ(bench.a.calls, 1);
}

TEST(Signal, DestroyedFromAListenerOfAnotherSignal)
{
    Bench bench;
    IntSignal other;
    Listener relay{"R", &bench.log};
    relay.action = [&bench] { bench.signal.reset(); };
    other.connectMethod<Listener, &Listener::f>(&relay);
    // B emits the other signal, whose relay destroys bench's signal; the other signal must still
    // be usable afterwards.
    bench.b.action = [&other] { other.emit(7); };
    EXPECT_EQ(bench.emit(), "CBR");
    other.disconnect(&relay);
    EXPECT_EQ(other.connectionCount(), 0u);
}

TEST(Signal, StaysUsableAfterAListenerThrows)
{
    Bench bench;
    // The exception leaves the emit after B; later emits, nested emits and disconnects must behave
    // as on a fresh signal.
    bench.b.action = [] { throw std::runtime_error("listener failed"); };
    EXPECT_THROW(bench.emit(), std::runtime_error);
    EXPECT_EQ(bench.log, "CB");
    // No marker of the aborted emit may remain in the ring.
    EXPECT_EQ(bench.emit(), "CBA");
    bench.b.action = [&bench] { bench.signal->emit(2); };
    EXPECT_EQ(bench.emit(1), "CBCBAA");
    bench.signal->disconnect(&bench.b);
    EXPECT_EQ(bench.emit(), "CA");
}

TEST(Signal, EveryArityPassesItsArguments)
{
    struct Receiver {
        std::string got;
        void none() { got += "0;"; }
        void two(unsigned a, unsigned b) { got += std::to_string(a) + "," + std::to_string(b) + ";"; }
        void three(unsigned a, unsigned b, unsigned char c) { got += std::to_string(a + b + c) + ";"; }
        void four(int key, bool alt, bool control, bool shift)
        {
            got += std::to_string(key) + (alt ? "a" : "") + (control ? "c" : "") + (shift ? "s" : "") + ";";
        }
        void pointer(void* p) { got += p ? "p;" : "null;"; }
    } r;
    VRN::Signal0<void> s0;
    VRN::Signal1<void, void*> s1;
    VRN::Signal2<void, unsigned, unsigned> s2;
    VRN::Signal3<void, unsigned, unsigned, unsigned char> s3;
    VRN::Signal4<void, int, bool, bool, bool> s4;
    s0.connectMethod<Receiver, &Receiver::none>(&r);
    s1.connectMethod<Receiver, &Receiver::pointer>(&r);
    s2.connectMethod<Receiver, &Receiver::two>(&r);
    s3.connectMethod<Receiver, &Receiver::three>(&r);
    s4.connectMethod<Receiver, &Receiver::four>(&r);
    EXPECT_EQ(s1.name, nullptr);
    s0.emit();
    s1.emit(&r);
    s2.emit(640, 480);
    s3.emit(1, 2, 3);
    s4.emit(13, true, false, true);
    // "6;" is 1 + 2 + 3 from the three-argument call, and "13as;" shows alt and shift set with
    // control clear.
    EXPECT_EQ(r.got, "0;p;640,480;6;13as;");
}

} // namespace
