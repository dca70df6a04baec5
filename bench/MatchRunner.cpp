// A whole game frame of a match, in three rounds one after the other:
// "Tag.mp_summit", "Domination.mp_summit" with its candles lit and
// "Ruridur.mp_4stone" with its two cameras, each with four birds steered
// by four scripted pads around the arena (every bird component, physics,
// particles and affectors, the match display, actions and the render
// filing of a real window), on a clock of 60 frames a second. Prints the
// CPU time per frame (median and worst of the measured frames) against the
// 16.7 ms of a 60 fps frame, and the heap allocations per frame, per round.
//
//   bench_match [frames]
//
// Run it under Xvfb with the data tree and a silent sound device:
//   VARNEL_DATA_DIR=$PWD/data ALSOFT_DRIVERS=null build/bench/bench/bench_match 600
#include "Varnel.h"
#include "support/AllocationCounter.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "fire/Candle.h"
#include "frame/DefaultGame.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "bird/PlayableCharacter.h"
#include "input/GamepadHandler.h"
#include "input/InputManager.h"
#include "platform/gamepad/Joy.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "platform/system/System.h"
#include "platform/window/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

// Every allocation of the program is counted (support/AllocationCounter.h).

namespace {

using namespace VRN;

constexpr unsigned kBirds = 4;
constexpr double kFrame = 1.0 / 60.0;
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each pad circles its stick at its own pace and flaps twice a second, so
// the birds sweep round the arena and keep in the air.
void steer(Gamepad::ScriptedGamepadBackend& pads, const std::vector<unsigned>& channels, int frame)
{
    const double t = frame * kFrame;
    for (unsigned i = 0; i < channels.size(); ++i) {
        const double angle = t * (0.6 + 0.2 * i) + i * 1.57;
        pads.setAxis(channels[i], 0, static_cast<float>(std::cos(angle)));
        pads.setAxis(channels[i], 1, static_cast<float>(-0.5 - 0.5 * std::sin(angle)));
        pads.setButton(channels[i], Joy::Cross, (frame + 7 * static_cast<int>(i)) % 30 < 5);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    System::setTimeSource(&fakeClock);
    VarnelGames::DefaultGame game;
    Varnel* engine = Singleton<Varnel>::instance();
    engine->setGame(&game);
    engine->init();
    RenderContext* context = Singleton<RenderContext>::instance();
    if (!context->hasDisplay())
        std::fprintf(stderr, "bench_match: no display; the null window draws nothing\n");
    context->setFramePacing(false, 0);

    auto backend = std::make_unique<Gamepad::ScriptedGamepadBackend>();
    Gamepad::ScriptedGamepadBackend& pads = *backend;
    Singleton<GamePadHandler>::instance()->setBackend(std::move(backend));
    std::vector<unsigned> channels;
    for (unsigned i = 0; i < kBirds; ++i) {
        channels.push_back(pads.plug(0x054C, 616, 17, 43));
        for (unsigned axis = Joy::PressureUp; axis <= Joy::PressureLeft; ++axis)
            pads.setAxis(channels.back(), axis, -1.0f);
    }
    Singleton<InputManager>::instance()->registerGamepads(VarnelGames::SessionManager::characterCount);
    VarnelGames::MatchLevel::skipHints(true);
    struct Round {
        const char* level;
        unsigned characters[kBirds]; // by player id
        bool lightCandles;
    };
    // In Ruridur player 0 is the petrifier, character 4.
    const Round rounds[] = {{"Tag.mp_summit", {0, 1, 2, 3}, false},
                            {"Domination.mp_summit", {0, 1, 2, 3}, true},
                            {"Ruridur.mp_4stone", {4, 0, 1, 2}, false}};
    int frame = 0;
    for (const Round& round : rounds) {
        // The menus' choice: four players; no rules panel.
        VarnelGames::SessionManager* session = Singleton<VarnelGames::SessionManager>::instance();
        for (unsigned p = 0; p < VarnelGames::SessionManager::characterCount; ++p)
            session->participants[p] = p < kBirds ? round.characters[p] : VarnelGames::SessionManager::none;
        session->numPlayers = kBirds;
        if (!Singleton<GameStateManager>::instance()->loadLevel(round.level)) {
            std::fprintf(stderr, "bench_match: no level \"%s\"\n", round.level);
            return 1;
        }

        // The level loads, the pads are found and the caches fill.
        const int warmUp = 120;
        for (int w = 0; w < warmUp && engine->isRunning(); ++w, ++frame) {
            steer(pads, channels, frame);
            fakeNow += kFrame;
            engine->update();
        }
        if (round.lightCandles) {
            const std::vector<VarnelGames::Candle*>& candles = VarnelGames::Candle::lit();
            for (std::size_t c = 0; c < candles.size(); ++c)
                if (VarnelGames::PlayableCharacter* bird = session->getPlayableCharacter(round.characters[c % kBirds]))
                    candles[c]->light(bird->owner);
        }

        std::vector<double> cpu;
        std::vector<double> allocated;
        cpu.reserve(static_cast<std::size_t>(frames));
        allocated.reserve(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames && engine->isRunning(); ++i, ++frame) {
            steer(pads, channels, frame);
            fakeNow += kFrame;
            const unsigned long long before = VRN::BenchSupport::allocationCount();
            const double cpuBefore = cpuSeconds();
            engine->update();
            cpu.push_back((cpuSeconds() - cpuBefore) * 1e3);
            allocated.push_back(static_cast<double>(VRN::BenchSupport::allocationCount() - before));
        }
        if (cpu.empty()) {
            engine->shutdown();
            System::setTimeSource(nullptr);
            std::fprintf(stderr, "bench_match: the engine stopped before the first measured frame\n");
            return 1;
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(allocated.begin(), allocated.end());
        const std::size_t n = cpu.size();
        std::printf("%s, %u birds on scripted pads, %zu frames (after %d warm-up frames)\n", round.level, kBirds, n,
                    warmUp);
        std::printf("CPU time per frame (ms): median %.3f, worst %.3f; a 60 fps frame has 16.7\n", cpu[n / 2],
                    cpu.back());
        std::printf("allocations per frame: median %.0f, most %.0f\n", allocated[n / 2], allocated.back());
    }
    engine->shutdown();
    System::setTimeSource(nullptr);
    return 0;
}
