// Force-grid resources from their "forcegrid" element and the level's file:
// which "cells" values read a file, which file, the binary and text formats
// and what the readers make of files outside them.
#include "components/geometry/ForceGridResourceManager.h"
#include "core/LevelDataTree.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

using Forces = std::vector<glm::vec2>;

// Writes each float as its four bytes, least significant byte first, whatever the host's byte
// order, so the binary file the reader sees is little-endian; 1.0f (bits 0x3F800000) becomes 00 00
// 80 3F. An empty list gives an empty string.
std::string floats(const std::vector<float>& values)
{
    std::string bytes(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        uint32_t word;
        // Copying the bits into an integer reads the float's pattern without casting the pointer,
        // and the shifts below then fix the byte order.
        std::memcpy(&word, &values[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<char>((word >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// Each test gets its own level data tree, so files written under "Proj/" by one test are not seen
// by another, and its own log capture.
class ForceGridFiles : public ::testing::Test {
protected:
    // Builds a "forcegrid" element named "wind". The cells attribute is set only for a non-null
    // argument, so nullptr tests an element without it. The level name decides which file is
    // looked for.
    std::unique_ptr<ForceGridResource::Def> read(const char* cells, const char* level = "forest.canyon")
    {
        TiXmlElement element("forcegrid");
        element.SetAttribute("name", "wind");
        if (cells)
            element.SetAttribute("cells", cells);
        // createDefFromXml hands back a raw pointer; the unique_ptr frees the Def when the test's
        // reference goes.
        return std::unique_ptr<ForceGridResource::Def>(
            ForceGridResourceManager::createDefFromXml(&element, tree.project(), level));
    }

    LevelData::LevelDataTree tree;
    LogCapture log;
};

TEST_F(ForceGridFiles, CellsDecideWhetherAFileIsRead)
{
    // 666 * 666 pairs of 1.0f, enough for every case here, so the log alone shows whether the file
    // was read, and a read case always finds its records.
    tree.write("Proj/forcegrids/canyon.bfg", floats(std::vector<float>(2 * 666 * 666, 1.0f)));
    // Cases: "1 1", "0 5" and "666 666" parse but read nothing; "2 1" and "  3 2" read; a lone "4"
    // leaves y at 0; "3,2 7" ends x at the comma and takes y after the space; "-1 1" wraps x to
    // 0xFFFFFFFF and reads nothing.
    struct Case {
        const char* cells;
        glm::uvec2 parsed;
        bool reads;
    } cases[] = {
        {"1 1", {1, 1}, false},     {"0 5", {0, 5}, false},   {"2 1", {2, 1}, true},
        {"666 666", {666, 666}, false}, {"  3 2", {3, 2}, true}, {"4", {4, 0}, false},
        {"3,2 7", {3, 7}, true},     {"-1 1", {0xFFFFFFFFu, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        // Cleared per case so a "loading" line can only come from this case's read.
        log.clear();
        auto def = read(c.cells);
        EXPECT_EQ(def->cells, c.parsed);
        EXPECT_EQ(log.contains("loading binary force grid"), c.reads);
        // x * y in size_t; with no read the forces stay empty rather than zero-filled.
        EXPECT_EQ(def->forces.size(), c.reads ? std::size_t(c.parsed.x) * c.parsed.y : 0u);
    }
    log.clear();
    // Without a cells attribute nothing is loaded and no force-grid message of any kind is logged.
    EXPECT_TRUE(read(nullptr)->forces.empty()) << "no cells attribute";
    EXPECT_FALSE(log.contains("force grid"));
}

TEST_F(ForceGridFiles, TheLevelNameIsThePartAfterTheFirstFullStop)
{
    const struct {
        const char* full;
        const char* file;
    } names[] = {{"forest.canyon", "canyon"}, {"Test.playground", "playground"}, {"solo", "solo"},
                 {".hidden", ".hidden"},      {"a.b.c", "b.c"}};
    // Everything after the first full stop is kept: "a.b.c" gives "b.c". A name with no full stop,
    // or one starting with it (".hidden"), is kept whole.
    for (const auto& n : names)
        EXPECT_EQ(ForceGridResourceManager::fileLevelName(n.full), n.file) << n.full;

    // Written at the path the log line below shows the reader opening for level "forest.canyon".
    tree.write("Proj/forcegrids/canyon.bfg", floats({1, 2, 3, 4}));
    auto def = read("2 1", "forest.canyon");
    EXPECT_TRUE(log.contains("loading binary force grid " + tree.project() + "forcegrids/canyon.bfg"));
    // Records are read in file order, each pair of floats being x then y: four floats give two
    // vectors.
    EXPECT_EQ(def->forces, (Forces{{1, 2}, {3, 4}}));
}

TEST_F(ForceGridFiles, BinaryRecordsAreLittleEndianPairsAndExtraBytesAreIgnored)
{
    // Six floats and three stray bytes: cells "2 1" asks for two records, so (7, 8) and the "xyz"
    // tail are never used.
    tree.write("Proj/forcegrids/canyon.bfg", floats({0.5f, -1, 2, 1e3f, 7, 8}) + "xyz");
    auto def = read("2 1");
    EXPECT_EQ(def->forces, (Forces{{0.5f, -1}, {2, 1e3f}}));
    // A binary file that is present stops the text-file fallback.
    EXPECT_FALSE(log.contains("Binary force grid not found"));
}

TEST_F(ForceGridFiles, AShortBinaryFileIsReadAsFarAsItGoesAndTheRestZeroed)
{
    // Three floats are one whole record and half of a second, while cells "3 1" ask for three
    // records.
    tree.write("Proj/forcegrids/canyon.bfg", floats({1, 2, 3}));
    auto def = read("3 1");
    EXPECT_EQ(def->forces, (Forces{{1, 2}, {0, 0}, {0, 0}})) << "the half record is not read";
    // The message compares whole records found with the x * y asked for.
    EXPECT_TRUE(log.contains("holds 1 of 3 records"));
}

TEST_F(ForceGridFiles, WithoutABinaryFileTheTextFileIsRead)
{
    // Only the ".grid" text file exists. Commas, parentheses, extra spaces, a blank line and
    // exponent notation all appear in it.
    tree.write("Proj/forcegrids/canyon.grid", " 1 2, 3 4\n(5 6,7   8\n\n 9 -1e1\n");
    auto def = read("2 2");
    EXPECT_TRUE(log.contains("Binary force grid not found. Trying to load ASCII force grid " + tree.project() +
                             "forcegrids/canyon.grid instead"));
    // The text reader is not bounded by cells: "2 2" asks for four vectors but all five are kept.
    EXPECT_EQ(def->forces, (Forces{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, -10}}))
        << "every vector of the file, however many the cells ask for";
}

TEST_F(ForceGridFiles, WithNeitherFileTheForcesAreZero)
{
    // No file written: both readers are tried in turn and the forces are 2 * 3 = 6 zero vectors.
    auto def = read("2 3");
    EXPECT_TRUE(log.contains("loading binary force grid"));
    EXPECT_TRUE(log.contains("Trying to load ASCII force grid"));
    EXPECT_TRUE(log.contains("No force grid found. Creating new forcegrid."));
    EXPECT_EQ(def->forces, Forces(6, glm::vec2(0.0f)));
}

TEST(ForceGridText, LinesAndVectors)
{
    const struct Case {
        const char* text;
        Forces forces;
        // The text each case's log must contain.
        const char* logged; // null: nothing
    } cases[] = {
        {" 1 2, 3 4", {{1, 2}, {3, 4}}, nullptr},
        // The first character is skipped, so "2, 3 4" is read: x 2, y after
        // the first space.
        {"1 2, 3 4", {{2, 3}, {3, 4}}, nullptr},
        {"[1.5 -2e-1]", {{1.5f, -0.2f}}, nullptr},
        {" 1 2\r\n 3 4", {{1, 2}, {3, 4}}, nullptr},
        {"x", {}, "one character"},
        {"x\n 1 2", {{1, 2}}, "one character"},
        {" 12", {}, "no vector"},
        {" 1 2, 34", {{1, 2}}, "no vector"},
        {" 1 2,", {{1, 2}}, "no vector"},
        {" 1 ", {}, "no vector"},
        {" 1 2\n 3", {{1, 2}}, "no vector"}, // no space: strtod must not read the next line
        {" a b", {}, "no vector"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        Forces forces;
        // The file name is passed only for messages; the text is read up to the given length, not
        // to a terminator.
        ForceGridResourceManager::parseText(c.text, std::strlen(c.text), forces, "test.grid");
        EXPECT_EQ(forces, c.forces);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        } else {
            // A case without a message must log nothing at all.
            EXPECT_TRUE(log.text().empty()) << log.text();
        }
    }
}

TEST(ForceGridResources, RequestedGridsLoadAndUnknownNamesGetTheDefault)
{
    ForceGridResourceManager manager;
    // The test does not delete def; it goes to the manager with the request.
    auto* def = new ForceGridResource::Def();
    def->cells = glm::uvec2(2, 1);
    def->forces = {{1, 0}, {0, 1}};
    const char* name = FixedSymbolize("wind");
    manager.requestResource(name, def);
    // Loading happens here, not at requestResource.
    manager.processRequests();
    ASSERT_NE(manager.getIfLoaded(name), nullptr);
    EXPECT_EQ(manager.get(name)->forces, (Forces{{1, 0}, {0, 1}}));
    EXPECT_EQ(manager.get(name)->cells, glm::uvec2(2, 1));
    // get never gives null for a name not loaded; it falls back to the manager's default resource,
    // which holds no forces.
    ForceGridResource* fallback = manager.get(FixedSymbolize("calm"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->name, "defaultForceGridResource");
    EXPECT_TRUE(fallback->forces.empty());

    // Requested again with other forces: the loaded one takes them.
    def = new ForceGridResource::Def();
    def->cells = glm::uvec2(1, 2);
    def->forces = {{5, 5}};
    // A second request for a loaded name replaces its forces rather than adding a new resource.
    manager.requestResource(name, def);
    manager.processRequests();
    EXPECT_EQ(manager.get(name)->forces, (Forces{{5, 5}}));
    // Not requested: unloaded; the default stays.
    manager.processRequests();
    EXPECT_EQ(manager.getIfLoaded(name), nullptr);
    EXPECT_NE(manager.getIfLoaded(manager.defaultName), nullptr);
}

} // namespace
