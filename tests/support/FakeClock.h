/*
 * Holds one process-wide fake time in a function-local static and installs a reader of it as the
 * system time source for the clock's lifetime.
 */
#pragma once

#include "platform/system/System.h"

// Replaces the wall clock while it lives; tests move time by hand.
class FakeClock {
public:
    explicit FakeClock(double start = 0.0)
    {
        now() = start;
        VRN::System::setTimeSource(&read);
    }
    // All instances share one value, and destroying any one of them removes the time source.
    ~FakeClock() { VRN::System::setTimeSource(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void set(double seconds) { now() = seconds; }
    void advance(double seconds) { now() += seconds; }
    double time() const { return now(); }

private:
    static double& now()
    {
        static double value = 0.0;
        return value;
    }
    static double read() { return now(); }
};
