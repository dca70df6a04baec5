/*
 * Registers a small set of properties in the shared PropertyManager and checks how it files and
 * finds them. Lookups work by class and property texts, by the interned full-name symbol, per
 * class in registration order, and by definition twin. The tests also cover duplicate and null
 * registration, clear, the generation counter, and the type tables the manager builds. Lookups
 * take interned symbols, so equal text at another address finds nothing. Each test starts from the
 * ReflectionTest fixture and reads its captured log.
 */
#include "core/properties/PropertyManager.h"

#include "ReflectionTestSupport.h"
#include "core/properties/Property.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

using namespace VRN;

namespace {

// The setter clamps negative scales to zero, so a write that lands at 0 proves the property went
// through the setter and not the field.
struct Clock {
    float scale = 1.0f;
    float timeScale() const { return scale; }
    void setTimeScale(float value) { scale = value < 0.0f ? 0.0f : value; }
};

// Def repeats Body's position but not its damping, so only one of Body's two properties has a
// definition twin.
struct Body {
    glm::vec2 position{0.0f};
    float damping = 0.0f;
    struct Def {
        glm::vec2 position{0.0f};
    };
};

class PropertyManagerTest : public ReflectionTest {
protected:
    // Position is added before linearDamping, and the per-class test expects them back in that
    // order. The integer defaults 1 and 0 are converted to each property's value type.
    void SetUp() override
    {
        ReflectionTest::SetUp();
        manager = Singleton<PropertyManager>::instance();
        timeScale = addRwProperty<&Clock::timeScale, &Clock::setTimeScale>(PropertyType::f32, "Varnel", "timeScale",
                                                                            1, "step=0.005 min=0 ");
        position = addProperty(&Body::position, PropertyType::V2f, "Box2dBody", "position", glm::vec2(0.0f));
        damping = addProperty(&Body::damping, PropertyType::f32, "Box2dBody", "linearDamping", 0);
        // "Box2dBody::Def" is filed as a class of its own, so it adds nothing to Box2dBody's count
        // of two.
        defPosition = addProperty(&Body::Def::position, PropertyType::V2f, "Box2dBody::Def", "position",
                                  glm::vec2(0.0f));
    }

    PropertyManager* manager = nullptr;
    PropertyBase* timeScale = nullptr;
    PropertyBase* position = nullptr;
    PropertyBase* damping = nullptr;
    PropertyBase* defPosition = nullptr;
};

TEST_F(PropertyManagerTest, LooksUpByTextsOrByTheFullNameSymbol)
{
    // The two-text form and the single full-name-symbol form must reach the same property;
    // getAsserted differs only on failure, where it logs.
    EXPECT_EQ(manager->get("Varnel", "timeScale"), timeScale);
    EXPECT_EQ(manager->get(FindFixedSymbol("Varnel.timeScale")), timeScale);
    EXPECT_EQ(manager->getAsserted("Varnel", "timeScale"), timeScale);

    char copy[] = "Varnel.timeScale";
    EXPECT_EQ(manager->get(copy), nullptr); // not the symbol: compared by address

    // Names are case-sensitive and a null class fails; none of these misses logs anything, as the
    // empty-log check below confirms.
    EXPECT_EQ(manager->get("Varnel", "timescale"), nullptr);
    EXPECT_EQ(manager->get(nullptr, "timeScale"), nullptr);
    EXPECT_EQ(manager->get(nullptr), nullptr);
    EXPECT_EQ(FindFixedSymbol("Varnel.timescale"), nullptr); // a failed lookup interns nothing
    EXPECT_EQ(log(), "");

    // Only getAsserted reports a miss, and it names the joined full name.
    EXPECT_EQ(manager->getAsserted("Varnel", "fps"), nullptr);
    EXPECT_NE(log().find("no property \"Varnel.fps\""), std::string::npos);
}

TEST_F(PropertyManagerTest, ClampsThroughTheRegisteredSetter)
{
    Clock clock;
    // "-1" parses to -1 and the registered setter turns it into 0; "2" passes through unchanged.
    manager->get("Varnel", "timeScale")->setString(&clock, "-1");
    EXPECT_FLOAT_EQ(clock.scale, 0.0f);
    manager->get("Varnel", "timeScale")->setString(&clock, "2");
    EXPECT_FLOAT_EQ(clock.scale, 2.0f);
}

TEST_F(PropertyManagerTest, FindsTheDefinitionTwin)
{
    // getDef pairs a property with the one of the same name under its class name plus "::Def", as
    // the expected full name shows; damping has no twin and null gives null.
    EXPECT_EQ(manager->getDef(position), defPosition);
    EXPECT_STREQ(defPosition->fullName(), "Box2dBody::Def.position");
    EXPECT_EQ(manager->getDef(damping), nullptr);
    EXPECT_EQ(manager->getDef(nullptr), nullptr);
}

TEST_F(PropertyManagerTest, FilesPropertiesPerClassInRegistrationOrder)
{
    const char* body = FindFixedSymbol("Box2dBody");
    // Counts key on the class-name symbol: Box2dBody holds position and linearDamping, and an
    // interned class with no properties gives 0.
    EXPECT_EQ(manager->getNumClassProperties(body), 2u);
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Varnel")), 1u);
    EXPECT_EQ(manager->getNumClassProperties(FixedSymbolize("Empty")), 0u);

    std::vector<PropertyBase*> found;
    manager->getClassProperties(&found, FixedSymbolize("Empty"));
    EXPECT_TRUE(found.empty());
    // getClassProperties appends without clearing the vector, so two calls yield the class's list
    // twice, each time in registration order.
    manager->getClassProperties(&found, body);
    manager->getClassProperties(&found, body);
    EXPECT_EQ(found, (std::vector<PropertyBase*>{position, damping, position, damping}));

    char copy[] = "Box2dBody";
    // A non-interned copy of the class text is a different key and finds nothing.
    EXPECT_EQ(manager->getNumClassProperties(copy), 0u);
}

TEST_F(PropertyManagerTest, ASecondPropertyUnderATakenNameIsRefused)
{
    // Re-registering a taken full name hands back the first property, leaves the class count at
    // two and logs the clash; the new default 5 does not replace anything.
    PropertyBase* again = addProperty(&Body::damping, PropertyType::f32, "Box2dBody", "linearDamping", 5);
    EXPECT_EQ(again, damping);
    EXPECT_EQ(manager->get("Box2dBody", "linearDamping"), damping);
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Box2dBody")), 2u);
    EXPECT_NE(log().find("\"Box2dBody.linearDamping\" registered twice"), std::string::npos);
    // A null property is refused with null.
    EXPECT_EQ(manager->addProperty(nullptr), nullptr);
}

TEST_F(PropertyManagerTest, ClearForgetsEverything)
{
    // clear drops every property and every class list; the manager still accepts new registrations
    // afterwards.
    manager->clear();
    EXPECT_EQ(manager->get("Varnel", "timeScale"), nullptr);
    EXPECT_EQ(manager->get(FindFixedSymbol("Box2dBody.position")), nullptr);
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Box2dBody")), 0u);
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Varnel")), 0u);
    std::vector<PropertyBase*> found;
    manager->getClassProperties(&found, FindFixedSymbol("Box2dBody"));
    EXPECT_TRUE(found.empty());

    // Usable again afterwards.
    PropertyBase* again = addProperty(&Body::damping, PropertyType::f32, "Box2dBody", "linearDamping", 5);
    EXPECT_EQ(manager->get("Box2dBody", "linearDamping"), again);
}

// Tables kept beside the registry compare its generation to know they are
// current: no registry, however new, may repeat a value one had after a
// change (only registries never changed, all empty, share theirs).
TEST_F(PropertyManagerTest, GenerationsAreNeverRepeated)
{
    // Five states are collected: the singleton before and after clear, the singleton after one
    // registration, and two newly built managers each cleared. clear counts as a change, so all
    // ten pairs must differ.
    std::vector<uint64_t> seen{manager->generation()};
    manager->clear();
    seen.push_back(manager->generation());
    addProperty(&Body::damping, PropertyType::f32, "Box2dBody", "linearDamping", 5);
    seen.push_back(manager->generation());
    for (int i = 0; i < 2; ++i) {
        PropertyManager fresh;
        fresh.clear();
        seen.push_back(fresh.generation());
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = i + 1; j < seen.size(); ++j)
            EXPECT_NE(seen[i], seen[j]) << "states " << i << " and " << j;
    }
}

using TypeTableTest = ReflectionTest;

TEST_F(TypeTableTest, HoldsTheDefaultFormatOfEveryTag)
{
    const auto& table = TypeDefaultDescription();
    // Asserted first because the checks below index the table by tags up to 60.
    ASSERT_EQ(table.size(), 61u);
    const std::pair<unsigned, const char*> formats[] = {
        {0, ""},      {1, "%s"},     {2, ""},       {5, "%c"},     {6, "%i"},    {11, "%u"},
        {12, "%.3f"}, {13, "%.6lf"}, {14, ""},      {15, "%.4f"},  {16, "%.4f"}, {17, "%s"},
        {20, "%.3f"}, {22, ""},      {29, "%u"},    {31, "%p"},    {34, "%s"},   {35, ""},
        {36, ""},     {37, "%u"},    {39, "%.3f"},  {41, ""},      {43, "%s"},   {44, ""},
        {60, ""},
    };
    // Each listed tag's default format must match exactly; several tags are expected to have an
    // empty format.
    for (const auto& [tag, format] : formats)
        EXPECT_EQ(table[tag].format, format) << "tag " << tag;

    // Running initTypes a second time must not append rows or names, so both tables keep their
    // sizes.
    PropertyManager::initTypes(); // again: nothing grows
    EXPECT_EQ(table.size(), 61u);
    EXPECT_EQ(NameTypeMap().size(), 21u);
}

TEST_F(TypeTableTest, NamesTheTypesDataMayUse)
{
    const auto& names = NameTypeMap();
    EXPECT_EQ(names.size(), 21u);
    const std::pair<const char*, PropertyType> expected[] = {
        {"bool", PropertyType::boolType}, {"i8", PropertyType::i8},       {"u64", PropertyType::u64},
        {"f32", PropertyType::f32},       {"V2f", PropertyType::V2f},     {"V3f", PropertyType::V3f},
        {"color4f", PropertyType::color4f}, {"M33f", PropertyType::M33f}, {"f32Array", PropertyType::f32Array},
        {"V2fArray", PropertyType::V2fArray},
    };
    for (const auto& [name, type] : expected) {
        // Keys are fixed symbols compared by address, so each name is looked up through its
        // interned pointer.
        auto it = names.find(FindFixedSymbol(name));
        ASSERT_NE(it, names.end()) << name;
        EXPECT_EQ(it->second, type) << name;
    }
    // The type stored for "V2fArray" has tag 38.
    EXPECT_EQ(tagOf(names.at(FindFixedSymbol("V2fArray"))), 38u);
    // The absent names are interned first, so each lookup uses a real symbol pointer and must
    // still find no entry.
    for (const char* absent : {"string", "symbol", "V2u", "callback"})
        EXPECT_EQ(names.count(FixedSymbolize(absent)), 0u) << absent;
    char copy[] = "f32";
    EXPECT_EQ(names.count(copy), 0u);
}

} // namespace
