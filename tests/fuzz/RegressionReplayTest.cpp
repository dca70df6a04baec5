// Every input in fuzz/regressions/<target>/ once crashed, hung or ran away
// with memory in that parser, or stands for a bad file the parser must
// refuse. Each is replayed through the fuzz target's entry: it must log and
// return.
#include "FuzzEntries.h"

#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Entry = int (*)(const uint8_t*, size_t);

// Pairs a folder of saved inputs with the fuzz entry that parses them.
struct Target {
    const char* folder;
    Entry entry;
};

const Target targets[] = {
    {"xml", VRN::FuzzEntries::fuzzXml},          {"scene", VRN::FuzzEntries::fuzzScene},
    {"language", VRN::FuzzEntries::fuzzLanguage}, {"font", VRN::FuzzEntries::fuzzFont},
    {"texture", VRN::FuzzEntries::fuzzTexture},   {"shader", VRN::FuzzEntries::fuzzShader},
    {"sound", VRN::FuzzEntries::fuzzSound},       {"animation", VRN::FuzzEntries::fuzzAnimation},
    {"outline", VRN::FuzzEntries::fuzzOutline},
    {"forcegrid", VRN::FuzzEntries::fuzzForcegrid},
    {"daytime", VRN::FuzzEntries::fuzzDaytime},
};

TEST(FuzzRegressions, EveryInputIsLoggedAndReturns)
{
    VRN::GLRecorder gl;
    const std::filesystem::path root = std::filesystem::path(VARNEL_SOURCE_DIR) / "fuzz" / "regressions";
    std::size_t replayed = 0;
    for (const Target& target : targets) {
        const std::filesystem::path folder = root / target.folder;
        // A target without a folder is skipped; the count check at the end still fails if no
        // target had any input.
        if (!std::filesystem::is_directory(folder))
            continue;
        std::vector<std::filesystem::path> inputs;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            inputs.push_back(entry.path());
        // Sorted so that inputs replay, and show in traces, in the same order on every run.
        std::sort(inputs.begin(), inputs.end());
        for (const std::filesystem::path& input : inputs) {
            SCOPED_TRACE(input.string());
            std::ifstream stream(input, std::ios::binary);
            // Reads the whole file as raw bytes; an empty file is replayed with size 0.
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            LogCapture log;
            // The entry must return 0 and must have logged something for this input.
            EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
            EXPECT_FALSE(log.text().empty()) << "nothing was logged";
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
