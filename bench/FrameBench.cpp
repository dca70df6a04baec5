#include "Varnel.h"
#include "platform/system/System.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {
double fakeNow = 0;
double fakeClock() { return fakeNow; }
} // namespace

// Cost of one frame that runs the full 15 ticks of the 0.05 s cap, with no
// components: the fixed overhead of the loop itself.
static void BM_FrameAtCap(benchmark::State& state)
{
    VRN::System::setTimeSource(&fakeClock);
    VRN::Varnel engine;
    engine.startClocks();
    fakeNow += 0.1;
    engine.update(); // the first frame may size its buffers
    const VRN::BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state) {
        fakeNow += 0.1;
        engine.update();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    VRN::System::setTimeSource(nullptr);
}
BENCHMARK(BM_FrameAtCap);
