// A level's batch of resource requests processed: textures decoded from PNG
// files and uploaded, the engine's shaders compiled and linked, materials
// built with parameter values. Needs a window for the OpenGL context: without
// a display the benchmarks are skipped with a message.
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "platform/system/File.h"
#include "platform/system/System.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <array>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace VRN;

constexpr int TextureCount = 64;
constexpr int TextureSize = 128;
constexpr int MaterialCount = 200;
const char* const shaderFiles[] = {"default", "textured", "vertexColor", "texturedVertexColor"};

using BenchSupport::openWindow;

void bootRegistries()
{
    if (BenchSupport::bootRegistries())
        Singleton<TextureManager>::instance()->init();
}

// ---- A PNG writer (stored deflate blocks: no compression library needed).

uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0)
{
    // Pre- and post-inversion let a caller continue a running checksum by passing the previous
    // result as crc.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC-32: 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* kind, const std::vector<uint8_t>& data)
{
    // The length counts the data only; the CRC written after it covers the four-letter kind and
    // the data, from start on, but not the length.
    put32(out, static_cast<uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), kind, kind + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Builds an uncompressed RGBA PNG whose pixels vary with x, y and seed, so each texture file holds
// different bytes.
std::vector<uint8_t> rgbaPng(int width, int height, int seed)
{
    std::vector<uint8_t> raw;
    // Each row is a filter byte followed by four bytes per pixel; for 128 x 128 that is 128 * (1 +
    // 512) = 65664 raw bytes.
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<uint8_t>(x * 2 + seed));
            raw.push_back(static_cast<uint8_t>(y * 2 + seed * 3));
            raw.push_back(static_cast<uint8_t>(x ^ y));
            raw.push_back(static_cast<uint8_t>((x + y + seed) & 0xFF));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // Raw data goes out as stored deflate blocks of at most 65535 bytes: 65664 bytes become one
    // block of 65535 and a last one of 129.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        // A block's first byte is 1 only on the last block; the length follows little-endian, then
        // its ones' complement.
        zlib.push_back(at + length == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // Adler-32 of the raw, uncompressed bytes, modulo 65521, closes the zlib stream big-endian
    // with b in the high half.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    return png;
}

// The level's texture folder, written once per process.
const std::string& textureFolder()
{
    // The function-local static means the files are written on the first call only; the process id
    // in the folder name keeps simultaneous runs apart.
    static std::string folder;
    if (folder.empty()) {
        folder = System::getTempPath() + "varnel-resourcebench-" + std::to_string(getpid()) + "/";
        File::createDirectories(folder.c_str());
        for (int i = 0; i < TextureCount; ++i) {
            const std::vector<uint8_t> png = rgbaPng(TextureSize, TextureSize, i);
            const std::string path = folder + "t" + std::to_string(i) + ".png";
            File::save(path.c_str(), reinterpret_cast<const char*>(png.data()), static_cast<int>(png.size()));
        }
    }
    return folder;
}

// Files the requests of one level, as the scene manager would from its
// resource files. `variant` renames half of everything, so two variants
// share the other half.
void requestLevel(int variant)
{
    TextureManager* textures = Singleton<TextureManager>::instance();
    ShaderManager* shaders = Singleton<ShaderManager>::instance();
    MaterialManager* materials = Singleton<MaterialManager>::instance();
    const std::string shaderFolder = std::string(System::globalResourcePath()) + "shaders/";
    // Odd indexes get the suffix _v<variant>, even ones keep the plain name: with variant 1, tex2
    // is shared while tex3 becomes tex3_v1.
    auto name = [variant](const char* prefix, int i) {
        return FixedSymbolize((prefix + std::to_string(i) + (i % 2 ? "_v" + std::to_string(variant) : "")).c_str());
    };

    for (int i = 0; i < TextureCount; ++i) {
        TiXmlDocument document; // Parse adds to what a document holds
        const std::string xml = "<texture filename='t" + std::to_string(i) +
                                ".png' cols='4' rows='4' preMultiplyAlpha='true'/>";
        document.Parse(xml.c_str());
        // The first call of textureFolder() writes the PNG files the filename attribute points at;
        // cols and rows of 4 give 16 frames per texture.
        textures->requestResource(name("tex", i),
                                  textures->createDefFromXml(document.RootElement(), textureFolder().c_str()));
    }
    for (int i = 0; i < 8; ++i) {
        TiXmlDocument document;
        // i % 4 picks the file pair, so shaders 0 and 4, 1 and 5 and so on compile the same
        // sources under different names.
        const char* file = shaderFiles[i % 4];
        const std::string xml = std::string("<shader vertexProgram='") + file + ".vsh' fragmentProgram='" + file +
                                ".fsh' u_blendcolor='V4f' time='f32'/>";
        document.Parse(xml.c_str());
        shaders->requestResource(name("shader", i),
                                 shaders->createDefFromXml(document.RootElement(), shaderFolder.c_str()));
    }
    for (int i = 0; i < MaterialCount; ++i) {
        TiXmlDocument document;
        // Material i names shader i % 8 through the same renaming, so its shader name changes with
        // the variant exactly when i % 8 is odd.
        const std::string xml = "<material shader='" + std::string(name("shader", i % 8)) +
                                "' srcBlendFactor='one' dstBlendFactor='1 - src alpha' u_blendcolor='1 0.5 0.25 1' "
                                "textureScale='2 2' wrapMode='repeat'/>";
        document.Parse(xml.c_str());
        materials->requestResource(name("material", i), materials->createDefFromXml(document.RootElement()));
    }
}

void processLevel()
{
    // Textures, then shaders, then materials: the materials' defs name shaders of this same batch.
    Singleton<TextureManager>::instance()->processRequests();
    Singleton<ShaderManager>::instance()->processRequests();
    Singleton<MaterialManager>::instance()->processRequests();
}

void unloadEverything()
{
    // The reverse of processLevel's order, materials before the shaders they name.
    Singleton<MaterialManager>::instance()->unloadAll();
    Singleton<ShaderManager>::instance()->unloadAll();
    Singleton<TextureManager>::instance()->unloadAll();
}

// Returns false after marking the benchmark skipped when no OpenGL window opens; callers then
// return before their loop.
bool ready(benchmark::State& state)
{
    bootRegistries();
    if (!openWindow()) {
        state.SkipWithError("no display: the resource benchmarks need an OpenGL window (run under Xvfb)");
        return false;
    }
    return true;
}

// 64 PNG textures (128 x 128, premultiplied, 16 frames each), 8 shaders and
// 200 materials loaded from nothing.
void BM_LoadLevelResources(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        requestLevel(0);
        processLevel();
        // Only requesting and processing are timed; unloading is paused so each iteration starts
        // with nothing loaded.
        state.PauseTiming();
        unloadEverything();
        state.ResumeTiming();
    }
    // 64 + 8 + 200 = 272 requests per iteration.
    state.SetItemsProcessed(state.iterations() * (TextureCount + 8 + MaterialCount));
}
BENCHMARK(BM_LoadLevelResources)->Unit(benchmark::kMillisecond);

// Alternating levels that share half their resources: the others are
// unloaded, the shared textures and shaders kept, every material rebuilt.
void BM_SwitchLevelHalfShared(benchmark::State& state)
{
    if (!ready(state))
        return;
    int variant = 0;
    // Variant 0 is loaded before the loop, untimed, so the first timed iteration already switches
    // away from a loaded level.
    requestLevel(variant);
    processLevel();
    for (auto _ : state) {
        // Flips between 0 and 1, so each timed iteration requests the other variant while the
        // even-indexed half keeps its names.
        variant = 1 - variant;
        requestLevel(variant);
        processLevel();
    }
    // Leaves no resources behind for the benchmarks that follow.
    unloadEverything();
}
BENCHMARK(BM_SwitchLevelHalfShared)->Unit(benchmark::kMillisecond);

} // namespace
