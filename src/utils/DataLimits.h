#pragma once
// Bounds on what one data file may ask of the engine. Data is edited by hand,
// downloaded and modded: past these a file is refused with a log line rather
// than allowed to exhaust the stack, the memory or the time of a load.
#include <cstddef>
#include <cstdint>

namespace VRN::DataLimits {

// XML data files: levels, templates, configuration, fonts, animation bundles,
// sprite-sheet exports.
constexpr long long xmlFileBytes = 16ll << 20;
// Element nesting, in a document and in what loaders build from one (node
// trees, nested templates).
constexpr unsigned xmlDepth = 256;
// Elements and attributes of one document together.
constexpr unsigned xmlItems = 500000;

// Image files, and what one may decode to.
constexpr long long imageFileBytes = 64ll << 20;
constexpr int32_t imageSide = 16384;
constexpr std::size_t imageBytes = std::size_t(256) << 20;
// Frames of one texture (a grid's cols x rows, or key-colour boxes).
constexpr unsigned textureFrames = 65536;

// Shader sources, each of the two files.
constexpr long long shaderFileBytes = 1ll << 20;
// Translation tables.
constexpr long long languageFileBytes = 4ll << 20;
// Grid points of one force-grid resource ("cells" columns x rows, and the
// vectors of a text file): 128 MiB of forces.
constexpr unsigned long long forceGridPoints = 1ull << 24;

// Nesting of the loaders that build node trees and templates from XML
// elements, which call one another: one object per level entered. Past
// xmlDepth a loader logs and builds nothing deeper.
class LoadDepth {
public:
    LoadDepth() { ++s_depth; }
    ~LoadDepth() { --s_depth; }
    LoadDepth(const LoadDepth&) = delete;
    LoadDepth& operator=(const LoadDepth&) = delete;
    static bool exceeded() { return s_depth > xmlDepth; }

private:
    static inline unsigned s_depth = 0;
};

// Size of the regular file at path, or -1 when it cannot be looked at.
long long fileSize(const char* path);
// True when the file is within limit bytes, or cannot be looked at (its
// reader reports that); otherwise logs "<kind> file "<path>" is N bytes,
// beyond the limit of M" and answers false.
bool fileWithin(const char* path, long long limit, const char* kind);

} // namespace VRN::DataLimits
