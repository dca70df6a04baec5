#pragma once

#include "core/GameClock.h"

#include <cstdint>

namespace VRN {

class VarnelGame;

// The engine object: start-up, the frame with its fixed 300 Hz ticks, the
// engine clocks and shut-down. Reached through Singleton<Varnel>; the
// layers below read its clock as the installed GameClock.
class Varnel : public GameClock {
public:
    static constexpr double TICK_FREQENCY = 300.0;
    static constexpr double TICK_DURATION = GameClock::TICK_DURATION;
    static constexpr double MAX_DT = 0.05;
    static constexpr int FPS_BUFFER_SIZE = 60;
    static constexpr float TARGET_FPS = 60.0f;

    Varnel();
    virtual ~Varnel();

    int run(VarnelGame* game, int argc, char** argv);
    // The game init() starts, for callers that drive the frames themselves.
    void setGame(VarnelGame* game) { m_game = game; }
    void init();
    void update();
    void shutdown();
    void quit();

    void setPaused(bool paused) override;
    void setTimeScale(float scale) override;
    void setTimeScaleFactor(float factor) override;
    unsigned updateFps(float duration);

    float fps() const { return m_fps; }
    float currentTime() const override { return static_cast<float>(m_gameTime); }
    float timeScale() const override { return m_timeScale; }
    double realTime() const override { return m_realTime; }
    double frameTime() const override { return m_frameTime; }
    double tickAlpha() const override { return m_tickAlpha; }
    unsigned tickCount() const override { return m_tickCount; }
    bool isPaused() const override { return m_paused; }
    bool isRunning() const { return m_running; }

    // The last step of start-up alone: the clocks start from the current
    // time. Lets the frame be driven without the rest of the start-up (tests,
    // tools).
    void startClocks();
    // Registers the engine's reflected properties ("timeScale",
    // "currentTime", "FPS").
    static void registerProperties();
    // What start-up does before anything else: fixed symbols, the property
    // type table, the engine's properties, and the registrations of the
    // engine's type list (EngineTypes.cpp), then of the game's, run in that
    // order. Tests and tools that run without the rest of the start-up call
    // it too.
    static void initRegistries(VarnelGame* game = nullptr);

    // Every "level=N" argument loads level N, in order. True when one of
    // them loaded a level.
    static bool readCommandLine(int argc, char** argv);

    // One tick's update stages around the physics step, in the frame's
    // order: 1, 2 and 4, the step, then 8. The frame runs it once per tick;
    // tests that build their scene by hand run the very same code.
    static void runTickStages();
    // The frame's update stages after its ticks, inside the render lock:
    // 16, 32 and 64, the camera pre-draw, 128 and 256, the node manager's
    // update, 512, then the filing slot.
    static void runFrameStages();

private:
    void runTick();

    double m_startTime = 0;
    double m_lastFrameTime = 0;
    double m_timeOffset = 0;
    double m_realTime = 0;
    double m_gameTime = 0;
    double m_frameTime = 0;
    double m_tickAlpha = 0;
    double m_tickAccumulator = 0;
    uint32_t m_tickCount = 0;
    float m_timeScale = 1.0f;
    float m_timeScaleFactor;
    float m_frameDurations[FPS_BUFFER_SIZE] = {};
    uint32_t m_frameDurationIndex = 0;
    float m_frameDurationSum = 0;
    float m_fps = 0;
    bool m_running = true;
    bool m_paused = false;
    int m_argc = 0;
    char** m_argv = nullptr;
    VarnelGame* m_game = nullptr;
};

} // namespace VRN
