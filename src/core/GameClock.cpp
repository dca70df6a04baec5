/*
 * Keeps the process-wide clock pointer, which starts at a clock whose time stays zero and that
 * never pauses; install swaps in an engine's clock.
 */
#include "core/GameClock.h"

namespace VRN {

namespace {

class StoppedClock final : public GameClock {
public:
    float currentTime() const override { return 0.0f; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    double realTime() const override { return 0.0; }
    void setTimeScaleFactor(float) override {}
};

StoppedClock stopped;
GameClock* installed = &stopped;

} // namespace

GameClock* GameClock::get() { return installed; }

// A null clock falls back to the stopped one, so get() never returns null.
void GameClock::install(GameClock* clock) { installed = clock ? clock : &stopped; }

} // namespace VRN
