#pragma once
// A game clock set by hand, installed while it lives: game and real time,
// the pause flag, and every one-frame time-scale factor requested.
#include "core/GameClock.h"

#include <vector>

class ManualGameClock final : public VRN::GameClock {
public:
    ManualGameClock() { VRN::GameClock::install(this); }
    ~ManualGameClock() { VRN::GameClock::install(nullptr); }
    ManualGameClock(const ManualGameClock&) = delete;
    ManualGameClock& operator=(const ManualGameClock&) = delete;

    float currentTime() const override { return gameTime; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return paused; }
    void setPaused(bool p) override { paused = p; }
    double realTime() const override { return real; }
    void setTimeScaleFactor(float factor) override { factors.push_back(factor); }

    // Both clocks forward; game time not while paused.
    void advance(float seconds)
    {
        real += seconds;
        if (!paused)
            gameTime += seconds;
    }

    float gameTime = 0.0f;
    double real = 0.0;
    bool paused = false;
    std::vector<float> factors;
};
