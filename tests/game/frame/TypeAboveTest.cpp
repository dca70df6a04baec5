// What a family asks of a component type in a family above it, which it may
// not include, goes through a table the type fills when it registers: once
// the game's types have registered every such table is filled, and one asked
// before its type has registered says so once in the log and finds nothing.
#include "session/TypeAbove.h"

#include "bird/Pilot.h"

#include "support/ComponentXml.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VarnelGames;

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(TypeAbove, EveryTableOfTheGameIsFilledOnceTheGameTypesHaveRegistered)
{
    std::vector<std::string> tables;
    std::vector<std::string> unfilled;
    for (const TypeAboveEntry* table = TypeAboveEntry::first(); table; table = table->next()) {
        tables.emplace_back(table->typeName());
        if (!table->filled())
            unfilled.emplace_back(table->typeName());
    }
    EXPECT_FALSE(tables.empty());
    EXPECT_TRUE(unfilled.empty()) << "not filled by their type's registration: " << ::testing::PrintToString(unfilled);
}

struct PokeCalls {
    void (*poke)(VRN::Component& component) = nullptr;
    bool filled() const { return poke; }
};

using TypeAboveAsked = NodeFixture;

TEST_F(TypeAboveAsked, BeforeItsTypeRegisteredATableSaysSoOnceAndFindsNothing)
{
    VRN::Node* node = make("bird");
    Pilot* pilot = TestSupport::addFromXml<Pilot>(node, "<Pilot/>");
    ASSERT_NE(pilot, nullptr);
    const std::string line = "PokedType is asked for before its type has registered";

    TypeAbove<PokeCalls> table("PokedType");
    {
        LogCapture log;
        EXPECT_EQ(table.on(node), nullptr);
        EXPECT_EQ(table.byHandle(pilot->handle), nullptr);
        EXPECT_EQ(table.calls().poke, nullptr);
        EXPECT_FALSE(table.filled());
        EXPECT_EQ(countOf(log.text(), line), 1u) << log.text();
    }

    static int pokes = 0;
    table.install(Pilot::_info, {[](VRN::Component&) { ++pokes; }});
    LogCapture log;
    EXPECT_TRUE(table.filled());
    EXPECT_EQ(table.on(node), pilot);
    EXPECT_EQ(table.byHandle(pilot->handle), pilot);
    table.calls().poke(*pilot);
    EXPECT_EQ(pokes, 1);
    EXPECT_EQ(table.on(nullptr), nullptr);
    EXPECT_EQ(countOf(log.text(), line), 0u) << log.text();
}

} // namespace
