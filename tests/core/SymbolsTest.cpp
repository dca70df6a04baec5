#include "core/Symbols.h"
#include "platform/text/SymbolTable.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// The fixed set also holds the names that the registries built at start-up
// refer to, so tests never clear it in this process: they remove the fixed
// symbols they made themselves, and anything that must clear it runs in a
// child process. Level symbols are emptied around every test.
class SymbolsTest : public ::testing::Test {
protected:
    static constexpr const char* ownTexts[] = {"abc", " node", "extra"};

    void SetUp() override
    {
        ClearSymbols();
        for (const char* text : ownTexts)
            ASSERT_EQ(FindSymbol(text), nullptr) << "\"" << text << "\" already exists";
    }
    void TearDown() override
    {
        ClearSymbols();
        for (const char* text : ownTexts)
            RemoveFixedSymbol(text);
    }
};

// Runs the checks in a forked child; its exit code carries their verdict and
// its standard error, shown by the parent on failure, the failed checks.
int runChecks(void (*checks)())
{
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(&failures);
        checks();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name(), failure.line_number(), failure.message());
    }
    return failures.size() == 0 ? 0 : 1;
}

void expectInChild(void (*checks)())
{
    EXPECT_EXIT(std::_Exit(runChecks(checks)), ::testing::ExitedWithCode(0), "");
}

TEST_F(SymbolsTest, SymbolizeTrimsAndPrefersTheFixedSymbol)
{
    struct Case {
        const char* input;
        const char* const* fixed; // the fixed global expected, if any
        const char* text;         // null: no symbol
    };
    const Case cases[] = {
        {"node", &Symbols::node, "node"},
        {"  node\t", &Symbols::node, "node"},
        {"\r\n\v\f node \t\r\n", &Symbols::node, "node"},
        {"Node::Def.position", &Symbols::NodeDefposition, "Node::Def.position"},
        {" true", &Symbols::trueSymbol, "true"},
        {"  a b  ", nullptr, "a b"},
        {"abc\n", nullptr, "abc"},
        {nullptr, nullptr, nullptr},
        {"", nullptr, nullptr},
        {"   ", nullptr, nullptr},
        {" \t\n\v\f\r", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input ? "\"" + std::string(c.input) + "\"" : std::string("null"));
        const char* symbol = Symbolize(c.input);
        if (!c.text) {
            EXPECT_EQ(symbol, nullptr);
            continue;
        }
        ASSERT_NE(symbol, nullptr);
        EXPECT_STREQ(symbol, c.text);
        EXPECT_TRUE(IsSymbol(symbol));
        if (c.fixed) {
            EXPECT_EQ(symbol, *c.fixed);
        } else {
            EXPECT_FALSE(IsFixedSymbol(symbol));
            EXPECT_EQ(Symbolize(c.text), symbol);
        }
    }
}

TEST_F(SymbolsTest, FixedSymbolizeKeepsTheTextAsPassed)
{
    const char* spaced = FixedSymbolize(" node");
    ASSERT_NE(spaced, nullptr);
    EXPECT_NE(spaced, Symbols::node);
    EXPECT_STREQ(spaced, " node");
    EXPECT_TRUE(IsFixedSymbol(spaced));
    EXPECT_EQ(FixedSymbolize(" node"), spaced);
    EXPECT_EQ(FixedSymbolize("node"), Symbols::node);
    // Trimming finds the original, not the spaced one.
    EXPECT_EQ(Symbolize(" node"), Symbols::node);

    EXPECT_EQ(FixedSymbolize(nullptr), nullptr);
    EXPECT_EQ(FixedSymbolize(""), nullptr);
    EXPECT_EQ(FindSymbol(""), nullptr);
    EXPECT_EQ(FindSymbol(nullptr), nullptr);
    EXPECT_EQ(FindFixedSymbol(""), nullptr);
}

TEST_F(SymbolsTest, ClearSymbolsForgetsLevelSymbolsOnly)
{
    const char* abc = Symbolize("abc");
    EXPECT_EQ(Symbolize("abc"), abc);
    EXPECT_EQ(FindSymbol("abc"), abc);

    ClearSymbols();
    EXPECT_EQ(FindSymbol("abc"), nullptr);
    EXPECT_EQ(FindSymbol("node"), Symbols::node);
    const char* again = Symbolize("abc");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "abc");
    EXPECT_TRUE(IsSymbol(again));
}

TEST_F(SymbolsTest, PromotionKeepsTheAddressAndSurvivesClearSymbols)
{
    const char* p = Symbolize("abc");
    ASSERT_FALSE(IsFixedSymbol(p));

    EXPECT_EQ(FixedSymbolize("abc"), p);
    EXPECT_TRUE(IsFixedSymbol(p));
    EXPECT_EQ(FindFixedSymbol("abc"), p);

    ClearSymbols();
    EXPECT_STREQ(p, "abc"); // still owned (ASan would catch a freed string)
    EXPECT_EQ(FindSymbol("abc"), p);
    EXPECT_EQ(Symbolize(" abc "), p);
    EXPECT_TRUE(IsSymbol(p));
}

// A level's names are stored packed and their store is reused after each
// unload: a name promoted meanwhile must keep its text through any number
// of later levels, and removing it must not free what it does not own.
TEST_F(SymbolsTest, PromotedNamesSurviveTheReuseOfTheLevelStore)
{
    auto name = [](const char* prefix, int i) { return std::string(prefix) + std::to_string(i) + ".sprite"; };
    std::vector<const char*> first;
    for (int i = 0; i < 20000; ++i)
        first.push_back(Symbolize(name("level.node", i).c_str()));
    for (int i = 0; i < 20000; i += 997) {
        EXPECT_EQ(FindSymbol(name("level.node", i).c_str()), first[i]);
        EXPECT_STREQ(first[i], name("level.node", i).c_str());
    }
    const char* promoted = first[9000];
    EXPECT_EQ(FixedSymbolize(name("level.node", 9000).c_str()), promoted);
    // A text too long for the shared store, promoted too.
    const std::string longText(40000, 'x');
    const char* longName = SymbolTable::intern(longText.c_str());
    EXPECT_EQ(SymbolTable::fixed(longText.c_str()), longName);

    for (int level = 0; level < 3; ++level) {
        ClearSymbols();
        for (int i = 0; i < 20000; ++i)
            ASSERT_NE(Symbolize(name("other.node", i).c_str()), nullptr);
        EXPECT_EQ(FindSymbol(name("level.node", 9001).c_str()), nullptr);
        EXPECT_STREQ(promoted, name("level.node", 9000).c_str());
        EXPECT_EQ(FindSymbol(name("level.node", 9000).c_str()), promoted);
        EXPECT_EQ(std::string(longName), longText);
    }
    // Not owned one by one: ASan reports a bad free here.
    RemoveFixedSymbol(name("level.node", 9000).c_str());
    RemoveFixedSymbol(longText.c_str());
    EXPECT_EQ(FindSymbol(name("level.node", 9000).c_str()), nullptr);
    EXPECT_EQ(FindSymbol(longText.c_str()), nullptr);
}

TEST_F(SymbolsTest, LookupsNeverCreateOrTrim)
{
    const char* abc = Symbolize("abc");
    EXPECT_EQ(FindFixedSymbol("abc"), nullptr);
    EXPECT_EQ(FindSymbol("abc"), abc);
    EXPECT_EQ(FindSymbol(" abc"), nullptr);
    EXPECT_EQ(FindSymbol(" node"), nullptr);

    EXPECT_EQ(FindSymbol("xyz"), nullptr);
    EXPECT_EQ(FindFixedSymbol("xyz"), nullptr);
    EXPECT_EQ(FindSymbol("xyz"), nullptr);
    EXPECT_FALSE(IsFixedSymbol(abc));
}

TEST_F(SymbolsTest, IdentityIsByAddress)
{
    const char* abc = Symbolize("abc");
    char copy[] = "abc";
    char nodeCopy[] = "node";
    EXPECT_TRUE(IsSymbol(abc));
    EXPECT_FALSE(IsSymbol(copy));
    EXPECT_FALSE(IsSymbol(nodeCopy));
    EXPECT_FALSE(IsFixedSymbol(nodeCopy));
    EXPECT_TRUE(IsSymbol(Symbols::node));
    EXPECT_TRUE(IsFixedSymbol(Symbols::node));
    EXPECT_FALSE(IsSymbol(nullptr));
    EXPECT_FALSE(IsSymbol(""));
    EXPECT_FALSE(IsFixedSymbol(nullptr));
}

TEST_F(SymbolsTest, LongTextsAreCutTo511BytesBeforeTrimming)
{
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"600 letters", std::string(600, 'z'), std::string(511, 'z')},
        {"blanks at the cut", std::string(500, 'x') + std::string(11, ' ') + std::string(89, 'y'),
         std::string(500, 'x')},
        {"leading blanks", std::string(11, ' ') + std::string(589, 'w'), std::string(500, 'w')},
        {"exactly 511", std::string(511, 'v'), std::string(511, 'v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* symbol = Symbolize(c.input.c_str());
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(std::string(symbol), c.expected);
        EXPECT_EQ(FindSymbol(c.expected.c_str()), symbol);
    }
}

TEST_F(SymbolsTest, RemoveTakesOutOneSetOnly)
{
    const char* abc = Symbolize("abc");
    RemoveFixedSymbol("abc"); // not fixed: untouched
    EXPECT_EQ(FindSymbol("abc"), abc);
    RemoveSymbol("abc");
    EXPECT_EQ(FindSymbol("abc"), nullptr);

    RemoveSymbol("node"); // fixed: untouched
    EXPECT_EQ(FindSymbol("node"), Symbols::node);
    RemoveSymbol(nullptr);
    RemoveSymbol("");
    RemoveSymbol("absent");
    RemoveFixedSymbol(nullptr);
    RemoveFixedSymbol("");

    ASSERT_NE(FixedSymbolize("extra"), nullptr);
    RemoveFixedSymbol("extra");
    EXPECT_EQ(FindFixedSymbol("extra"), nullptr);
}

TEST_F(SymbolsTest, DatabaseNamesAndRepeatedCreation)
{
    struct Case {
        const char* const* global;
        const char* text;
    };
    // The globals whose names differ from their texts, and a few others.
    const Case cases[] = {
        {&Symbols::falseSymbol, "false"},
        {&Symbols::trueSymbol, "true"},
        {&Symbols::NodeDef, "Node::Def"},
        {&Symbols::NodeDefposition, "Node::Def.position"},
        {&Symbols::NodeDefrotation, "Node::Def.rotation"},
        {&Symbols::NodeDefscale, "Node::Def.scale"},
        {&Symbols::NodeDefshear, "Node::Def.shear"},
        {&Symbols::alarm, "alarm"},
        {&Symbols::Node, "Node"},
        {&Symbols::node, "node"},
        {&Symbols::VarnelDirectorsCam, "VarnelDirectorsCam"},
        {&Symbols::u_blendcolor, "u_blendcolor"},
        {&Symbols::zoomRange, "zoomRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(*c.global, nullptr);
        EXPECT_STREQ(*c.global, c.text);
        EXPECT_TRUE(IsFixedSymbol(*c.global));
    }
    EXPECT_NE(Symbols::Node, Symbols::node);

    // A second creation keeps every address.
    const char* node = Symbols::node;
    Symbols::createSymbolDatabase();
    EXPECT_EQ(Symbols::node, node);
}

void clearAndRecreateTheDatabase()
{
    RemoveFixedSymbol("node");
    EXPECT_EQ(FindSymbol("node"), nullptr);
    EXPECT_EQ(Symbols::node, nullptr);
    EXPECT_NE(Symbols::Node, nullptr);

    ClearFixedSymbols();
    EXPECT_EQ(Symbols::Node, nullptr);
    EXPECT_EQ(Symbols::falseSymbol, nullptr);
    EXPECT_EQ(FindSymbol("Node"), nullptr);

    // A level symbol made meanwhile is promoted, not duplicated.
    const char* level = Symbolize("node");
    Symbols::createSymbolDatabase();
    EXPECT_EQ(Symbols::node, level);
    EXPECT_TRUE(IsFixedSymbol(level));
    EXPECT_STREQ(Symbols::NodeDefshear, "Node::Def.shear");
}

TEST_F(SymbolsTest, ClearingOrRemovingFixedSymbolsLeavesNoDanglingGlobals)
{
    expectInChild(&clearAndRecreateTheDatabase);
}

} // namespace
