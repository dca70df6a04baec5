// The convex decomposition of large outlines, as fixtures and filled path
// renderers cut them: a comb-like ground of n points (a pinch-free outline
// with a tooth every four points), and a square whose corner comes n times
// over (a pinch at every copy). Both used to grow with the cube of n, the
// pinch split recursing once per copy.
#include "components/geometry/ConvexDecomposition.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace VRN;

// Clockwise, 4 * teeth + 2 points.
b2Polygon comb(int teeth)
{
    std::vector<float> x{0.0f}, y{0.0f};
    for (int i = 0; i < teeth; ++i) {
        const float left = 2.0f * static_cast<float>(i);
        x.insert(x.end(), {left, left, left + 1.0f, left + 1.0f});
        y.insert(y.end(), {1.0f, 3.0f, 3.0f, 1.0f});
    }
    x.push_back(2.0f * static_cast<float>(teeth));
    y.push_back(0.0f);
    return b2Polygon(x.data(), y.data(), static_cast<int32_t>(x.size()));
}

b2Polygon copiedCorner(int copies)
{
    std::vector<float> x{0.0f, 0.0f}, y{0.0f, 4.0f};
    x.insert(x.end(), static_cast<size_t>(copies), 4.0f);
    y.insert(y.end(), static_cast<size_t>(copies), 4.0f);
    x.push_back(4.0f);
    y.push_back(0.0f);
    return b2Polygon(x.data(), y.data(), static_cast<int32_t>(x.size()));
}

void triangulate(benchmark::State& state, const b2Polygon& outline)
{
    std::vector<b2Triangle> triangles(static_cast<size_t>(outline.vertexCount));
    for (auto _ : state) {
        const int32_t made =
            TriangulatePolygon(outline.x.data(), outline.y.data(), outline.vertexCount, triangles.data());
        benchmark::DoNotOptimize(made);
    }
    state.counters["points"] = outline.vertexCount;
}

void BM_TriangulateComb(benchmark::State& state)
{
    triangulate(state, comb(static_cast<int>(state.range(0)) / 4));
}
BENCHMARK(BM_TriangulateComb)->Arg(400)->Arg(1600)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_TriangulateCopiedCorner(benchmark::State& state)
{
    triangulate(state, copiedCorner(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TriangulateCopiedCorner)->Arg(400)->Arg(1600)->Arg(4000)->Unit(benchmark::kMillisecond);

// Triangles merged into pieces of at most eight vertices, all of them kept.
void BM_DecomposeComb(benchmark::State& state)
{
    b2Polygon outline = comb(static_cast<int>(state.range(0)) / 4);
    std::vector<b2Polygon> pieces(static_cast<size_t>(outline.vertexCount));
    for (auto _ : state) {
        const int32_t made = DecomposeConvex(&outline, pieces.data(), outline.vertexCount);
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_DecomposeComb)->Arg(400)->Arg(1600)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
