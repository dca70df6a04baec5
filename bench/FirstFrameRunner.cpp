// How long a level of the game's registry stays black: the game itself,
// started as `skylume level=N` starts it, in its real window with its own
// frame pacing and clock, timed from the log line "LevelState: entering
// level" to the first frame that is not black.
//
//   bench_firstframe level=N [seconds] [from=M]
//
// With from=M the game starts at level M and, once that shows, goes on to
// level N as an exit or a menu does (the level before unloaded, what both
// share still loaded): what a player waits for between levels.
//
// After every frame's cameras have drawn (before the swap) it reads 16 rows
// spread over the window and calls the frame black while fewer than a tenth
// of their pixels have a channel above 16 (of 255). Printed: the load (from
// the log line to the end of the frame that loaded the level), the first
// frame not black, the frames in between with the longest of them, and the
// main thread's CPU time over that span. It gives up after `seconds` of
// black (10 by default). VARNEL_BENCH_LOG=1 prints the game's log lines and
// each frame drawn to standard error, with their time since the level was
// entered.
//
// Run it under a display (Xvfb 1920x1080x24) with VARNEL_DATA_DIR and
// ALSOFT_DRIVERS=null as the game runs; tools/load-levels.sh runs it for
// every level of the registry.
#include "Varnel.h"
#include "frame/DefaultGame.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"
#include "platform/window/RenderContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace VRN;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Watch {
    double limit = 10.0;
    int next = -1;              // the level to go on to once the first shows
    bool showLog = false;
    double entered = -1.0;      // the log line, steady clock
    double enteredCpu = 0.0;
    double loaded = -1.0;       // the first draw after it
    double visible = -1.0;
    double visibleCpu = 0.0;
    double lastDraw = -1.0;
    double longestFrame = 0.0;
    int frames = 0;             // drawn from the load on, the visible one included
    float litShare = 0.0f;
    bool timedOut = false;
    std::vector<uint8_t> rows;
};

Watch watch;

constexpr int kRows = 16;
constexpr int kChannelFloor = 16;
constexpr float kVisibleShare = 0.1f;

// The share of the sampled pixels that are not black.
float litShare()
{
    const glm::ivec2 size = Singleton<RenderContext>::instance()->getDimensions();
    if (size.x <= 0 || size.y <= 0)
        return 0.0f;
    watch.rows.resize(static_cast<std::size_t>(size.x) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    int lit = 0;
    for (int r = 0; r < kRows; ++r) {
        const int y = (2 * r + 1) * size.y / (2 * kRows);
        glReadPixels(0, y, size.x, 1, GL_RGBA, GL_UNSIGNED_BYTE, watch.rows.data());
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = &watch.rows[static_cast<std::size_t>(x) * 4];
            if (std::max({p[0], p[1], p[2]}) > kChannelFloor)
                ++lit;
        }
    }
    return static_cast<float>(lit) / static_cast<float>(kRows * size.x);
}

void onDrawn(void*)
{
    const double t = now();
    if (watch.entered < 0.0)
        return;
    ++watch.frames;
    if (watch.loaded < 0.0)
        watch.loaded = t;
    else
        watch.longestFrame = std::max(watch.longestFrame, t - watch.lastDraw);
    watch.lastDraw = t;
    watch.litShare = litShare();
    if (watch.showLog)
        std::fprintf(stderr, "[%8.3f] frame %d drawn, %.1f %% lit\n", now() - watch.entered, watch.frames,
                     100.0 * watch.litShare);
    if (watch.litShare >= kVisibleShare && watch.next >= 0) {
        // The first level shows: on to the one measured.
        const auto index = static_cast<uint32_t>(watch.next);
        Watch fresh;
        fresh.limit = watch.limit;
        fresh.showLog = watch.showLog;
        watch = std::move(fresh);
        Singleton<GameStateManager>::instance()->loadLevel(index);
    } else if (watch.litShare >= kVisibleShare) {
        watch.visible = now();
        watch.visibleCpu = threadCpu();
        Singleton<Varnel>::instance()->quit();
    } else if (t - watch.entered > watch.limit) {
        watch.timedOut = true;
        Singleton<Varnel>::instance()->quit();
    }
}

void onLog(const char* text, size_t length)
{
    const double t = now();
    if (watch.entered < 0.0 && std::strstr(std::string(text, length).c_str(), "LevelState: entering level")) {
        watch.entered = t;
        watch.enteredCpu = threadCpu();
    }
    if (watch.showLog) {
        if (watch.entered >= 0.0)
            std::fprintf(stderr, "[%8.3f] ", t - watch.entered);
        std::fwrite(text, 1, length, stderr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strncmp(argv[1], "level=", 6) != 0) {
        std::fprintf(stderr, "usage: %s level=N [seconds]\n", argv[0]);
        return 2;
    }
    const char* start = argv[1];
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "from=", 5) == 0) {
            watch.next = std::atoi(argv[1] + 6);
            start = argv[i];
        } else {
            watch.limit = std::max(1.0, std::atof(argv[i]));
        }
    }
    watch.showLog = std::getenv("VARNEL_BENCH_LOG") != nullptr;
    logger.setSink(&onLog);
    // The start-up's console lines (registered types) would bury the result.
    logger.setPrintSink([](const char* text, size_t length) {
        if (watch.showLog)
            std::fwrite(text, 1, length, stderr);
    });
    Singleton<RenderManager>::instance()->setDrawObserver(&onDrawn, nullptr);

    VarnelGames::DefaultGame game;
    std::string startArg = std::string("level=") + (start + (start == argv[1] ? 6 : 5));
    char* gameArgs[] = {argv[0], startArg.data(), nullptr};
    Singleton<Varnel>::instance()->run(&game, 2, gameArgs);

    if (watch.entered < 0.0) {
        std::printf("%s: no level entered\n", argv[1]);
        return 1;
    }
    if (watch.timedOut || watch.visible < 0.0) {
        std::printf("%s: still black after %.1f s (%d frames; %.1f %% of the last frame lit)\n", argv[1],
                    watch.limit, watch.frames, 100.0 * watch.litShare);
        return 1;
    }
    std::printf("%s: load %.0f ms, first frame not black %.0f ms, %d frames, longest frame %.0f ms, "
                "main thread CPU %.0f ms\n",
                argv[1], (watch.loaded - watch.entered) * 1e3, (watch.visible - watch.entered) * 1e3, watch.frames,
                watch.longestFrame * 1e3, (watch.visibleCpu - watch.enteredCpu) * 1e3);
    return 0;
}
