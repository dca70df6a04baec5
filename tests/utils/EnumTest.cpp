#include "utils/Enum.h"

#include "../core/properties/ReflectionTestSupport.h"

#include <string>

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
    EXPECT_EQ(Enum::collection().size(), 4u);
    for (const auto& [type, name] : expected) {
        const Enum* enumeration = Enum::find(type);
        ASSERT_NE(enumeration, nullptr) << name;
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
    EXPECT_EQ(body->getValue(FixedSymbolize("unknown")), 0u);
    EXPECT_EQ(body->getValue(nullptr), 0u);

    struct Case {
        PropertyType type;
        uint32_t value;
        const char* label; // null: none
    };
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
        EXPECT_EQ(enumeration->getValue(label), c.value);
    }
}

TEST_F(EnumTest, OtherModulesRegisterTheirOwn)
{
    auto* shapeType = new Enum("ShapeType", PropertyType::ShapeType, {{2, "polygon"}, {0, "circle"}});
    EXPECT_TRUE(shapeType->isRegistered());
    EXPECT_STREQ(shapeType->getLabel(0), "circle"); // index 0 holds 2: found by the scan
    EXPECT_EQ(shapeType->getValue(FindFixedSymbol("polygon")), 2u);

    // Labels given as plain texts are interned. The tag is one the engine
    // does not name: the game names it in its own header.
    constexpr PropertyType controllerType = enumPropertyType(47);
    char label[] = "GamePad";
    const EnumVal pairs[] = {{0, label}, {1, "SIXAXIS"}};
    auto* controller = new Enum("ControllerType", controllerType, 2, pairs);
    EXPECT_TRUE(controller->isRegistered());
    EXPECT_EQ(Enum::find(controllerType), controller);
    EXPECT_EQ(controller->getLabel(0), FindFixedSymbol("GamePad"));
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
    Enum::postMain();
    EXPECT_TRUE(Enum::collection().empty());
    EXPECT_EQ(Enum::find(PropertyType::BodyType), nullptr);
    Enum::preMain();
    EXPECT_EQ(Enum::collection().size(), 4u);
}

} // namespace
