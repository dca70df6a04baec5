// The key-colour frame finder over a 1024 x 1024 sprite sheet: time linear in
// the pixels, whatever the number of boxes. Two sheets: 16 x 16 sprites of
// 60 x 60 pixels on the key colour (256 boxes), and a dense sheet of 3 x 3
// sprites with one-pixel gaps (65536 boxes, the frame limit).
#include "graphics/Texture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> sheet(int side, int cell, int sprite)
{
    std::vector<uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * 4];
            const bool inside = x % cell >= 1 && x % cell <= sprite && y % cell >= 1 && y % cell <= sprite;
            p[0] = inside ? 40 : 255;
            p[1] = inside ? static_cast<uint8_t>(x) : 0;
            p[2] = inside ? static_cast<uint8_t>(y) : 255;
            p[3] = 255;
        }
    }
    return pixels;
}

void findBoxes(benchmark::State& state, int cell, int sprite)
{
    const int side = 1024;
    const std::vector<uint8_t> pixels = sheet(side, cell, sprite);
    std::size_t boxes = 0;
    for (auto _ : state) {
        boxes = VRN::Texture::findKeyColorBoxes(pixels.data(), side, side, 4, 65536).size();
        benchmark::DoNotOptimize(boxes);
    }
    state.counters["boxes"] = static_cast<double>(boxes);
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_KeyColor1024_256Sprites(benchmark::State& state) { findBoxes(state, 64, 60); }
void BM_KeyColor1024_65536Sprites(benchmark::State& state) { findBoxes(state, 4, 2); }

} // namespace

BENCHMARK(BM_KeyColor1024_256Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyColor1024_65536Sprites)->Unit(benchmark::kMillisecond);
