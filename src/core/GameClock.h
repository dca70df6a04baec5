#pragma once
// The game clock as the layers below the engine object read it: game time,
// real time, the last frame's length, the pause and the one-frame time-scale
// factor. The engine object installs itself
// when it is created; until then (tools, tests without an engine) time
// stands at zero and nothing is paused.

namespace VRN {

class GameClock {
public:
    // Length of one fixed simulation tick in seconds.
    static constexpr double TICK_DURATION = 1.0 / 300.0;

    virtual float currentTime() const = 0;
    virtual double frameTime() const = 0;
    virtual bool isPaused() const = 0;
    virtual void setPaused(bool paused) = 0;
    // How far the frame lies between the last two ticks (0 to 1), for
    // smoothing what the ticks move; 0 without an engine.
    virtual double tickAlpha() const { return 0.0; }
    // Seconds since start, unscaled, running while paused; 0 without an
    // engine.
    virtual double realTime() const { return 0.0; }
    // The smallest factor requested during a frame scales the next frame's
    // game time once; nothing without an engine.
    virtual void setTimeScaleFactor(float) {}
    // The lasting time scale of game time (1 is real time); without an
    // engine it stays 1.
    virtual void setTimeScale(float) {}
    virtual float timeScale() const { return 1.0f; }
    // Simulation ticks run so far; work budgeted per tick starts a new
    // budget when it changes.
    virtual unsigned tickCount() const { return 0; }

    // The installed clock, never null.
    static GameClock* get();
    // Null installs the stopped clock.
    static void install(GameClock* clock);

protected:
    ~GameClock() = default;
};

} // namespace VRN
