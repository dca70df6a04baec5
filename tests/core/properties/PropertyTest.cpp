/*
 * Checks the property templates against a Probe object: how PropertyBase derives format, range and
 * step from its type and option text, and how each binding kind reads, writes, copies, compares
 * and prints values. Member properties touch a field directly. RwProperty, RoProperty and
 * WoProperty go through accessor methods and give up the directions they lack, while
 * CallbackProperty only calls. Text output is tested for bounded buffers, literal printing and
 * leaving output alone when there is nothing to print. A compile-time fit check ties value types
 * to tags, and PropertyTable registers rows under one class name.
 */
#include "core/properties/Property.h"

#include "ReflectionTestSupport.h"
#include "core/properties/PropertyBase.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// An object with one value of every kind a property can bind.
struct Probe {
    float distance = 0.0f;
    int count = 0;
    unsigned mask = 0;
    bool flag = false;
    glm::vec2 position{0.0f};
    glm::vec4 color{1.0f};
    std::string text;
    const char* symbol = nullptr;
    std::vector<float> values;
    // Holds the numeric value of an enumeration property that is read and written through labels.
    uint32_t bodyType = 0;

    // Clamped like the engine's time scale: never negative.
    float scale = 1.0f;
    // Counts setScale calls, so tests can tell a write went through the setter and that writes a
    // property ignores never reached it.
    int setterCalls = 0;
    float getScale() const { return scale; }
    void setScale(float value)
    {
        scale = std::max(0.0f, value);
        ++setterCalls;
    }

    const glm::vec2& getPosition() const { return position; }
    void setPosition(const glm::vec2& value) { position = value; }

    // Counts poke calls made through callback properties.
    int calls = 0;
    void poke() { ++calls; }
};

using PropertyTest = ReflectionTest;

TEST_F(PropertyTest, FormatComesFromTheTypeAndThePrecisionOption)
{
    struct Case {
        PropertyType type;
        const char* options;
        const char* format;
    };
    // A precision option replaces the type's digits: 4.6 gives five digits, a negative value gives
    // zero and 1000 is capped at 30. Integer and unsigned types default to one digit, f64 keeps
    // the l length modifier, bool and text types print with %s whatever the precision, and some
    // tags have no format at all.
    const Case cases[] = {
        {PropertyType::f32, "min=0", "%.3f"},
        {PropertyType::f32, "precision=5", "%.5f"},
        {PropertyType::f32, "precision=4.6", "%.5f"},
        {PropertyType::f32, "precision=-3", "%.0f"}, // kept a valid conversion
        {PropertyType::f32, "precision=1000", "%.30f"},
        {PropertyType::i32, "", "%.1i"},
        {PropertyType::i8, "", "%.1i"},
        {PropertyType::u32, "precision=3", "%.3u"},
        {PropertyType::u8Array, "", "%.1u"},
        {PropertyType::V2u, "", "%.1u"},
        {PropertyType::color4f, "", "%.3f"},
        {PropertyType::color4f, "precision=4", "%.4f"},
        {PropertyType::V2fArray, "", "%.3f"},
        {PropertyType::f64, "", "%.3lf"},
        {PropertyType::boolType, "precision=4", "%s"},
        {PropertyType::string, "", "%s"},
        {PropertyType::objectName, "", "%s"},
        {PropertyType::symbolArray, "", ""},
        {PropertyType::BodyType, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(tagOf(c.type)) + " \"" + c.options + "\"");
        // Built as a bare PropertyBase, so only the type and the options decide the format.
        PropertyBase property(c.type, "Probe", "value", c.options, true);
        EXPECT_STREQ(property.format(), c.format);
    }
}

TEST_F(PropertyTest, OptionsGiveMinMaxAndStep)
{
    struct Case {
        PropertyType type;
        const char* options;
        float min, max, step;
    };
    // Unset bounds default to -99999 and 99999. Step defaults to 1 for i32 and u8 but to 0.1 for
    // f32 and i64. A value that does not parse, as in "min=abc", or a key with nothing after it
    // reads as 0; keys may come in any order and trailing spaces are accepted.
    const Case cases[] = {
        {PropertyType::f32, "min=0", 0.0f, 99999.0f, 0.1f},
        {PropertyType::f32, "", -99999.0f, 99999.0f, 0.1f},
        {PropertyType::i32, "", -99999.0f, 99999.0f, 1.0f},
        {PropertyType::u8, "", -99999.0f, 99999.0f, 1.0f},
        {PropertyType::i64, "", -99999.0f, 99999.0f, 0.1f},
        {PropertyType::f32, "step=0.005 min=0 ", 0.0f, 99999.0f, 0.005f},
        {PropertyType::f32, "max=10 min=-5 step=2", -5.0f, 10.0f, 2.0f},
        {PropertyType::f32, "admin=3", 3.0f, 99999.0f, 0.1f}, // the key is found inside the word
        {PropertyType::f32, "min=abc", 0.0f, 99999.0f, 0.1f},
        {PropertyType::f32, "visible=false min", 0.0f, 99999.0f, 0.1f}, // a key at the very end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        PropertyBase property(c.type, "Probe", "value", c.options, true);
        EXPECT_FLOAT_EQ(property.getMin(), c.min);
        EXPECT_FLOAT_EQ(property.getMax(), c.max);
        EXPECT_FLOAT_EQ(property.getStep(), c.step);
        // The description is the option text, unchanged.
        EXPECT_STREQ(property.description(), c.options);
    }
}

TEST_F(PropertyTest, NamesAreFixedSymbols)
{
    Property<Probe, float> property(&Probe::distance, PropertyType::f32, "Fireshy", "fireDistance", 30.0f, "min=0");
    // The full name joins class and property with a dot, and each name is the same pointer
    // FindFixedSymbol returns. A plain member property is listed, readable, writable and holds a
    // value.
    EXPECT_STREQ(property.fullName(), "Fireshy.fireDistance");
    EXPECT_EQ(property.fullName(), FindFixedSymbol("Fireshy.fireDistance"));
    EXPECT_EQ(property.name(), FindFixedSymbol("fireDistance"));
    EXPECT_EQ(property.className(), FindFixedSymbol("Fireshy"));
    EXPECT_TRUE(property.isListed());
    EXPECT_FALSE(property.isReadOnly());
    EXPECT_FALSE(property.isWriteOnly());
    EXPECT_TRUE(property.hasValue());
}

TEST_F(PropertyTest, MemberPropertyReadsWritesCopiesAndCompares)
{
    Property<Probe, float> property(&Probe::distance, PropertyType::f32, "Fireshy", "fireDistance", 30.0f, "min=0");
    Probe a, b;

    // "12.50" parses to 12.5. Printing drops trailing zeros past the first decimal, so "12.5"
    // comes back rather than the three digits of "%.3f".
    property.setString(&a, "12.50");
    EXPECT_FLOAT_EQ(a.distance, 12.5f);
    std::string text;
    EXPECT_TRUE(property.getString(&a, text));
    EXPECT_EQ(text, "12.5");

    float value = 30.0f;
    // setValue copies from a pointer to the value type; 30 equals the default, so b is default and
    // now differs from a.
    property.setValue(&b, &value);
    EXPECT_TRUE(property.isDefault(&b));
    EXPECT_FALSE(property.isDefault(&a));
    EXPECT_FALSE(property.compare(&a, &b));

    property.getValue(&b, &value);
    EXPECT_FLOAT_EQ(value, 30.0f);
    // transferValue copies from its first object into its second.
    property.transferValue(&a, &b);
    EXPECT_FLOAT_EQ(b.distance, 12.5f);
    EXPECT_TRUE(property.compare(&a, &b));
    EXPECT_FLOAT_EQ(property.getDefault(), 30.0f);
}

TEST_F(PropertyTest, SymbolDefaultIsRecognisedByIdentityOnly)
{
    // The default is a fixed symbol, and both isDefault and compare go by pointer, so a different
    // pointer with the same text matches neither.
    const char* fixed = FixedSymbolize("abc");
    Property<Probe, const char*> property(&Probe::symbol, PropertyType::symbol, "Probe", "symbol", fixed);
    Probe probe;
    char copy[] = "abc";
    probe.symbol = copy;
    EXPECT_FALSE(property.isDefault(&probe));
    probe.symbol = fixed;
    EXPECT_TRUE(property.isDefault(&probe));

    Probe other;
    other.symbol = copy;
    EXPECT_FALSE(property.compare(&probe, &other));
    // setString trims the spaces and interns "abc", which yields the fixed pointer, so the two
    // objects now compare equal.
    property.setString(&other, "  abc ");
    EXPECT_TRUE(property.compare(&probe, &other)); // the trimmed text's symbol is the fixed one
}

// Read-write properties go through the setter for every kind of write, so a
// clamping setter holds whatever the source.
TEST_F(PropertyTest, ReadWritePropertyRunsTheSetterOnEveryWrite)
{
    RwProperty<Probe, float, &Probe::getScale, &Probe::setScale> property(PropertyType::f32, "Clock", "timeScale",
                                                                           1.0f, "step=0.005 min=0 ");
    Probe probe;
    // The probe's scale starts at 1, equal to the default.
    EXPECT_TRUE(property.isDefault(&probe));

    // "-1" goes through setScale and is clamped to 0, which is no longer the default.
    property.setString(&probe, "-1");
    EXPECT_FLOAT_EQ(probe.scale, 0.0f);
    EXPECT_FALSE(property.isDefault(&probe));

    float value = -3.0f;
    property.setValue(&probe, &value);
    EXPECT_FLOAT_EQ(probe.scale, 0.0f);
    value = 2.5f;
    property.setValue(&probe, &value);
    EXPECT_FLOAT_EQ(probe.scale, 2.5f);

    Probe source;
    source.scale = -7.0f; // bypassing the setter
    // transferValue reads -7 through the getter and writes it through the setter, so the clamp
    // applies. The setter has now run four times: once for the text, twice for values and once for
    // the transfer.
    property.transferValue(&source, &probe);
    EXPECT_FLOAT_EQ(probe.scale, 0.0f);
    EXPECT_EQ(probe.setterCalls, 4);

    std::string text;
    EXPECT_TRUE(property.getString(&probe, text));
    // A zero scale prints as "0.0".
    EXPECT_EQ(text, "0.0");
}

TEST_F(PropertyTest, ReadWriteTextKeepsComponentsTheTextDoesNotGive)
{
    RwProperty<Probe, glm::vec2, &Probe::getPosition, &Probe::setPosition> property(PropertyType::V2f, "Probe",
                                                                                   "position", glm::vec2(0.0f));
    Probe probe;
    probe.position = {4.0f, 9.0f};
    // Only one number is given for a V2f, so the second component keeps its current 9 and a
    // warning is logged.
    property.setString(&probe, "1.5");
    EXPECT_EQ(probe.position, glm::vec2(1.5f, 9.0f));
    EXPECT_NE(log().find("holds 1 of 2 numbers"), std::string::npos);
}

TEST_F(PropertyTest, ReadOnlyPropertyIgnoresWrites)
{
    RoProperty<Probe, float, &Probe::getScale> property(PropertyType::f32, "Probe", "scale", "min=0");
    // Read-only properties append "readonly=true " to their options and drop out of listing, while
    // min still parses from "min=0".
    EXPECT_STREQ(property.description(), "min=0 readonly=true ");
    EXPECT_TRUE(property.isReadOnly());
    EXPECT_FALSE(property.isListed());
    EXPECT_FLOAT_EQ(property.getMin(), 0.0f);

    Probe probe;
    probe.scale = 2.0f;
    // Text, value and transfer writes all leave scale at 2 and the setter uncalled.
    property.setString(&probe, "5");
    float value = 7.0f;
    property.setValue(&probe, &value);
    Probe other;
    property.transferValue(&other, &probe);
    EXPECT_FLOAT_EQ(probe.scale, 2.0f);
    EXPECT_EQ(probe.setterCalls, 0);

    // Reads still go through the getter.
    property.getValue(&probe, &value);
    EXPECT_FLOAT_EQ(value, 2.0f);
    std::string text;
    EXPECT_TRUE(property.getString(&probe, text));
    EXPECT_EQ(text, "2.0");
}

TEST_F(PropertyTest, WriteOnlyPropertyOnlyWritesThroughValues)
{
    WoProperty<Probe, float, &Probe::setScale> property(PropertyType::f32, "Probe", "scale");
    EXPECT_TRUE(property.isWriteOnly());
    Probe probe;
    std::string text = "previous";
    // Reading a write-only property succeeds with empty text, which replaces what the string held.
    EXPECT_TRUE(property.getString(&probe, text));
    EXPECT_EQ(text, "");

    // Text writes are ignored, so scale stays 1, while setValue goes through setScale.
    property.setString(&probe, "5");
    EXPECT_FLOAT_EQ(probe.scale, 1.0f);
    float value = 4.0f;
    property.setValue(&probe, &value);
    EXPECT_FLOAT_EQ(probe.scale, 4.0f);
    // getValue writes a zero value instead of leaving the caller's 4 in place; the vec2 case below
    // checks the same for a vector.
    property.getValue(&probe, &value);
    EXPECT_FLOAT_EQ(value, 0.0f);

    WoProperty<Probe, glm::vec2, &Probe::setPosition> vector(PropertyType::V2f, "Probe", "position");
    glm::vec2 read(3.0f);
    vector.getValue(&probe, &read);
    EXPECT_EQ(read, glm::vec2(0.0f));
}

TEST_F(PropertyTest, OnlyCallbackPropertiesCall)
{
    CallbackProperty<Probe, &Probe::poke> callback("Probe", "poke");
    Property<Probe, float> member(&Probe::distance, PropertyType::f32, "Probe", "distance", 0.0f);
    RwProperty<Probe, float, &Probe::getScale, &Probe::setScale> accessor(PropertyType::f32, "Probe", "scale", 1.0f);
    Probe probe;

    // Only the callback kind reports isCallback; it holds no value, has the callback type and is
    // not listed.
    EXPECT_TRUE(callback.isCallback());
    EXPECT_FALSE(member.isCallback());
    EXPECT_FALSE(accessor.isCallback());
    EXPECT_FALSE(callback.hasValue());
    EXPECT_EQ(callback.type(), PropertyType::callback);
    EXPECT_FALSE(callback.isListed());

    // call runs poke only through the callback property and does nothing on the other kinds, so
    // calls ends at 1.
    callback.call(&probe);
    member.call(&probe);
    accessor.call(&probe);
    EXPECT_EQ(probe.calls, 1);

    char buffer[8] = "keep";
    // A callback has no text: getString returns false and the buffer keeps its contents.
    EXPECT_FALSE(callback.getString(&probe, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

TEST_F(PropertyTest, DefaultValueNeverChangesTheObject)
{
    // Holds one property of each binding kind, owned by unique_ptr; two of them read or write
    // through the scale accessors.
    std::vector<std::unique_ptr<PropertyBase>> properties;
    properties.emplace_back(new Property<Probe, float>(&Probe::distance, PropertyType::f32, "Probe", "distance", 30.0f));
    properties.emplace_back(
        new RwProperty<Probe, float, &Probe::getScale, &Probe::setScale>(PropertyType::f32, "Probe", "scale", 5.0f));
    properties.emplace_back(new RoProperty<Probe, float, &Probe::getScale>(PropertyType::f32, "Probe", "ro"));
    properties.emplace_back(new WoProperty<Probe, float, &Probe::setScale>(PropertyType::f32, "Probe", "wo"));
    properties.emplace_back(new CallbackProperty<Probe, &Probe::poke>("Probe", "poke"));

    Probe probe;
    probe.distance = 2.0f;
    probe.scale = 3.0f;
    // After each defaultValue call, the fields, the setter count and the call count must all be
    // unchanged.
    for (const auto& property : properties) {
        SCOPED_TRACE(property->fullName());
        property->defaultValue(&probe);
        EXPECT_FLOAT_EQ(probe.distance, 2.0f);
        EXPECT_FLOAT_EQ(probe.scale, 3.0f);
        EXPECT_EQ(probe.setterCalls, 0);
        EXPECT_EQ(probe.calls, 0);
    }
}

// Texts of any length reach a caller's buffer cut to its size; data texts
// are printed as texts, never used as formats.
TEST_F(PropertyTest, TextIntoABufferIsBoundedAndLiteral)
{
    Property<Probe, std::string> text(&Probe::text, PropertyType::string, "Probe", "text", "");
    Property<Probe, const char*> symbol(&Probe::symbol, PropertyType::symbol, "Probe", "symbol", nullptr);
    Probe probe;

    // The 600 extra bytes go past the 511 kept for symbols, and the leading conversions would be
    // expanded if the text were ever used as a format.
    const std::string hostile = "%s%s%n%x " + std::string(600, 'y');
    text.setString(&probe, hostile.c_str());
    symbol.setString(&probe, hostile.c_str());

    std::string whole;
    EXPECT_TRUE(text.getString(&probe, whole));
    EXPECT_EQ(whole, hostile);
    EXPECT_TRUE(symbol.getString(&probe, whole));
    EXPECT_EQ(whole, hostile.substr(0, 511)); // symbols keep the first 511 bytes

    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // A 16-byte buffer receives the first 15 bytes plus a terminator, for both kinds.
    EXPECT_TRUE(text.getString(&probe, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), hostile.substr(0, 15));
    EXPECT_TRUE(symbol.getString(&probe, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), hostile.substr(0, 15));

    char one[1] = {'#'};
    // A one-byte buffer holds only the terminator, and a null buffer is refused with false.
    EXPECT_TRUE(text.getString(&probe, one, sizeof one));
    EXPECT_EQ(one[0], '\0');
    EXPECT_FALSE(text.getString(&probe, nullptr, 10));
}

TEST_F(PropertyTest, NothingToWriteLeavesTheBufferAlone)
{
    Property<Probe, std::string> text(&Probe::text, PropertyType::string, "Probe", "text", "");
    Property<Probe, const char*> symbol(&Probe::symbol, PropertyType::objectName, "Probe", "symbol", nullptr);
    Property<Probe, std::vector<float>> values(&Probe::values, PropertyType::f32Array, "Probe", "values", {});
    Property<Probe, uint32_t> body(&Probe::bodyType, PropertyType::BodyType, "Probe", "bodyType", 0);
    Property<Probe, uint32_t> unregistered(&Probe::bodyType, PropertyType::ForceType, "Probe", "forceType", 0);
    Probe probe;
    probe.bodyType = 7; // no label

    // Each property has nothing to print: an empty string, a null name, an empty array, an
    // enumeration value with no label, and the ForceType property. Both getString forms return
    // false and leave their output as it was.
    for (const PropertyBase* property : std::initializer_list<const PropertyBase*>{&text, &symbol, &values, &body,
                                                                                   &unregistered}) {
        SCOPED_TRACE(property->fullName());
        char buffer[8] = "keep";
        EXPECT_FALSE(property->getString(&probe, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "keep");
        std::string out = "keep";
        EXPECT_FALSE(property->getString(&probe, out));
        EXPECT_EQ(out, "keep");
    }
}

TEST_F(PropertyTest, EnumerationPropertyReadsAndWritesLabels)
{
    Property<Probe, uint32_t> property(&Probe::bodyType, PropertyType::BodyType, "Box2dBody", "bodyType", 2);
    Probe probe;
    // "kinematic" maps to 1 and prints back as the same label.
    property.setString(&probe, "kinematic");
    EXPECT_EQ(probe.bodyType, 1u);
    std::string text;
    EXPECT_TRUE(property.getString(&probe, text));
    EXPECT_EQ(text, "kinematic");

    // Labels match case-sensitively: "Dynamic" is refused with a log entry, and the value becomes
    // 0 rather than keeping 1 or the default 2.
    property.setString(&probe, "Dynamic");
    EXPECT_EQ(probe.bodyType, 0u);
    EXPECT_NE(log().find("\"Dynamic\" is not a label of BodyType"), std::string::npos);
}

TEST_F(PropertyTest, ValueTypesMustFitTheirTags)
{
    enum class Kind : uint32_t { a, b };
    enum Small : uint8_t { small };
    // All checks run at compile time. A value type fits only its tag's exact type: float fails
    // V2f, double fails f32, and text tags take const char* but not std::string. Kind, stored in
    // uint32_t, fits BlendFactor, while Small, stored in uint8_t, does not. SUCCEED only records
    // that the test ran.
    static_assert(valueTypeFits<float>(PropertyType::f32));
    static_assert(!valueTypeFits<float>(PropertyType::V2f));
    static_assert(!valueTypeFits<double>(PropertyType::f32));
    static_assert(valueTypeFits<glm::vec4>(PropertyType::color4f));
    static_assert(valueTypeFits<glm::vec3>(static_cast<PropertyType>(15)));
    static_assert(valueTypeFits<const char*>(PropertyType::materialName));
    static_assert(!valueTypeFits<std::string>(PropertyType::symbol));
    static_assert(valueTypeFits<std::vector<unsigned char>>(PropertyType::u8Array));
    static_assert(valueTypeFits<uint32_t>(PropertyType::Layer));
    static_assert(valueTypeFits<Kind>(PropertyType::BlendFactor));
    static_assert(!valueTypeFits<Small>(PropertyType::BlendFactor));
    static_assert(!valueTypeFits<bool>(PropertyType::BodyType));
    static_assert(!valueTypeFits<int>(static_cast<PropertyType>(2)));
    SUCCEED();
}

struct Base {
    float weight = 1.0f;
    float getWeight() const { return weight; }
    void setWeight(float value) { weight = std::max(0.0f, value); }
};

// Derived is polymorphic while Base is not, which the table test relies on for the offset check.
struct Derived : Base {
    virtual ~Derived() = default;
    int level = 3;
    void bump() { ++level; }
};

TEST_F(PropertyTest, TableRegistersEachRowUnderItsClass)
{
    // Each chained row registers under "Derived", six in all, covering every binding kind; the add
    // helpers below register four rows under "Probe".
    PropertyTable<Derived>("Derived")
        .member(&Derived::level, PropertyType::i32, "level", 3, "min=0")
        .member(&Derived::weight, PropertyType::f32, "mass", 1) // a base member bound to Derived
        .readWrite<&Derived::getWeight, &Derived::setWeight>(PropertyType::f32, "weight", 1)
        .readOnly<&Derived::getWeight>(PropertyType::f32, "readWeight")
        .writeOnly<&Derived::setWeight>(PropertyType::f32, "writeWeight")
        .callback<&Derived::bump>("bump");
    addProperty(&Probe::distance, PropertyType::f32, "Probe", "distance", 30, "min=0");
    addRwProperty<&Probe::getScale, &Probe::setScale>(PropertyType::f32, "Probe", "scale", 1);
    addRoProperty<&Probe::getPosition>(PropertyType::V2f, "Probe", "position");
    addWoProperty<&Probe::setPosition>(PropertyType::V2f, "Probe", "target");

    PropertyManager* manager = Singleton<PropertyManager>::instance();
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Derived")), 6u);
    EXPECT_EQ(manager->getNumClassProperties(FindFixedSymbol("Probe")), 4u);

    // Derived has a vtable, so its Base part does not start at its address:
    // rows bound to Derived must still reach the base's members.
    Derived object;
    // "mass" binds Base::weight through Derived; "-2" written through the weight setter is clamped
    // to 0.
    manager->get("Derived", "mass")->setString(&object, "4");
    EXPECT_FLOAT_EQ(object.weight, 4.0f);
    manager->get("Derived", "weight")->setString(&object, "-2");
    EXPECT_FLOAT_EQ(object.weight, 0.0f);
    // bump raises level from 3 to 4. Once reset to 3, level equals the row's default again, and
    // the row's min=0 is parsed.
    manager->get("Derived", "bump")->call(&object);
    EXPECT_EQ(object.level, 4);
    object.level = 3;
    EXPECT_TRUE(manager->get("Derived", "level")->isDefault(&object));
    EXPECT_FLOAT_EQ(manager->get("Derived", "level")->getMin(), 0.0f);

    Probe probe;
    std::string text;
    probe.distance = 30.0f;
    EXPECT_TRUE(manager->get("Probe", "distance")->isDefault(&probe));
    probe.position = {1.0f, 2.0f};
    EXPECT_TRUE(manager->get("Probe", "position")->getString(&probe, text));
    // Vector components print as floats separated by a space.
    EXPECT_EQ(text, "1.0 2.0");
}

} // namespace
