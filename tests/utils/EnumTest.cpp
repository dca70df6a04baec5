/*
 * Checks the Enum registry from the ReflectionTest fixture: the kernel's four enumerations,
 * lookups by label and by value, registrations by other modules and by a game, refusal of a taken
 * tag, and emptying and refilling the registry. Labels and names are interned symbols, so the
 * checks compare pointers obtained from FindFixedSymbol or FixedSymbolize.
 */
#include "utils/Enum.h"

#include "../core/properties/ReflectionTestSupport.h"

#include "utils/StringUtils.h"

#include <string>
#include <vector>

using namespace VRN;

namespace {

using EnumTest = ReflectionTest;

TEST_F(EnumTest, TheKernelRegistersItsFourEnumerations)
{
    const std::pair<PropertyType, const char*> expected[] = {
        {PropertyType::BodyType, "BodyType"},
        {PropertyType::Shape, "Shape"},
        {PropertyType::BlendFactor, "BlendFactor"},
        {PropertyType::EventLevel, "EventLevel"},
    };
    // The count must be exactly four, so a new kernel enumeration also needs a row in expected.
    EXPECT_EQ(Enum::collection().size(), 4u);
    for (const auto& [type, name] : expected) {
        const Enum* enumeration = Enum::find(type);
        ASSERT_NE(enumeration, nullptr) << name;
        // Compared as pointers: the name must be the interned fixed symbol itself.
        EXPECT_EQ(enumeration->name(), FindFixedSymbol(name));
        EXPECT_TRUE(enumeration->isRegistered());
        for (const EnumVal& pair : enumeration->values())
            EXPECT_TRUE(IsFixedSymbol(pair.label)) << pair.label;
    }
    EXPECT_EQ(Enum::find(PropertyType::BlendFactor)->values().size(), 11u);
    EXPECT_EQ(Enum::find(PropertyType::ForceType), nullptr);
}

TEST_F(EnumTest, LabelsAndValuesBothWays)
{
    const Enum* body = Enum::find(PropertyType::BodyType);
    EXPECT_EQ(body->getValue(FixedSymbolize("kinematic")), 1u);
    char copy[] = "kinematic";
    EXPECT_EQ(body->getValue(copy), 0u); // labels are compared by address
    // An unknown label and a null label both give 0, the same answer as a label whose value is 0.
    EXPECT_EQ(body->getValue(FixedSymbolize("unknown")), 0u);
    EXPECT_EQ(body->getValue(nullptr), 0u);

    struct Case {
        PropertyType type;
        uint32_t value;
        const char* label; // null: none
    };
    // getLabel tries the value as an index first and scans when that pair holds another value.
    // Shape's value 1 is found by the scan, BlendFactor's value 1 sits at index 1, and values such
    // as 0x303 lie past the 11 entries, so only the scan reaches them.
    const Case cases[] = {
        {PropertyType::BodyType, 2, "dynamic"},
        {PropertyType::Shape, 1, "Point"}, // by scan: index 1 holds 2
        {PropertyType::Shape, 6, "Path"},
        {PropertyType::Shape, 0, nullptr},
        {PropertyType::Shape, 7, nullptr},
        {PropertyType::BlendFactor, 0x303, "1 - src alpha"},
        {PropertyType::BlendFactor, 1, "one"}, // by index
        {PropertyType::BlendFactor, 0x308, "src alpha saturate"},
        {PropertyType::EventLevel, 0, "global"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(tagOf(c.type)) + " " + std::to_string(c.value));
        const Enum* enumeration = Enum::find(c.type);
        const char* label = enumeration->getLabel(c.value);
        if (!c.label) {
            EXPECT_EQ(label, nullptr);
            continue;
        }
        EXPECT_EQ(label, FindFixedSymbol(c.label));
        // Round trip: the label that was found must map back to the same value.
        EXPECT_EQ(enumeration->getValue(label), c.value);
    }
}

TEST_F(EnumTest, OtherModulesRegisterTheirOwn)
{
    auto* shapeType = new Enum("ShapeType", PropertyType::ShapeType, {{2, "polygon"}, {0, "circle"}});
    EXPECT_TRUE(shapeType->isRegistered());
    EXPECT_STREQ(shapeType->getLabel(0), "circle"); // index 0 holds 2: found by the scan
    EXPECT_EQ(shapeType->getValue(FindFixedSymbol("polygon")), 2u);

    // Labels given as plain texts are interned.
    char label[] = "GamePad";
    const EnumVal pairs[] = {{0, label}, {1, "SIXAXIS"}};
    // The pointer check below shows that the enumeration keeps the interned symbol, not the
    // caller's stack buffer.
    auto* stream = new Enum("StreamType", PropertyType::StreamType, 2, pairs);
    EXPECT_TRUE(stream->isRegistered());
    EXPECT_EQ(stream->getLabel(0), FindFixedSymbol("GamePad"));
}

// A game's enumerations get the tags the engine names none for, in order,
// however many of the engine's are registered yet; their properties read
// and write labels; once the range is full the call refuses and says so.
TEST_F(EnumTest, AGamesEnumerationsGetTheFreeTagsAndReadAndWriteByLabel)
{
    std::vector<PropertyType> handed;
    // Adds enumerations until Enum::add returns PropertyType::none. The assertion stops the test
    // if a 21st tag is ever handed out.
    for (int i = 0;; ++i) {
        const std::string name = "GameKind" + std::to_string(i);
        const PropertyType type = Enum::add(name.c_str(), {{0, "calm"}, {1, "stormy"}});
        if (type == PropertyType::none)
            break;
        handed.push_back(type);
        ASSERT_LT(i, 20) << "the range never fills";
    }
    // Three free tags are expected, so the fourth call, for GameKind3, is the one that is refused
    // and logged.
    EXPECT_EQ(handed, (std::vector<PropertyType>{enumPropertyType(47), enumPropertyType(49), enumPropertyType(58)}));
    EXPECT_NE(log().find("Enum: every enumeration type is taken; \"GameKind3\" is not registered"),
              std::string::npos)
        << log();
    // "already holds" is the message for a taken tag, so its absence shows that add never offered
    // a tag the engine names.
    EXPECT_EQ(log().find("already holds"), std::string::npos) << "no engine tag handed out: " << log();

    for (PropertyType type : handed) {
        uint32_t value = 0;
        // toType turns the label into its value, and fromType turns the value back into the label.
        StringUtils::toType(&value, type, "stormy");
        EXPECT_EQ(value, 1u);
        std::string text;
        ASSERT_TRUE(StringUtils::fromType(text, &value, type));
        EXPECT_EQ(text, "stormy");
    }
}

TEST_F(EnumTest, ATakenTagKeepsItsFirstEnumeration)
{
    const Enum* first = Enum::find(PropertyType::BodyType);
    auto* second = new Enum("Other", PropertyType::BodyType, {{0, "a"}});
    EXPECT_FALSE(second->isRegistered());
    EXPECT_EQ(Enum::find(PropertyType::BodyType), first);
    EXPECT_NE(log().find("type 44 already holds the enumeration \"BodyType\"; \"Other\" is not registered"),
              std::string::npos);
    // Both are freed by postMain (the leak checker would tell otherwise).
}

TEST_F(EnumTest, PostMainEmptiesTheRegistry)
{
    // preMain must run again afterwards, or later tests in this program would find an empty
    // registry.
    Enum::postMain();
    EXPECT_TRUE(Enum::collection().empty());
    EXPECT_EQ(Enum::find(PropertyType::BodyType), nullptr);
    Enum::preMain();
    EXPECT_EQ(Enum::collection().size(), 4u);
}

} // namespace
