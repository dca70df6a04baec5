// The door every value from data passes: one table of texts a modder's edit
// could put where a value goes, each with the line it must give and the value
// the object holds after it (the one it had, for a text refused).
#include "core/properties/CheckedParse.h"

#include "ReflectionTestSupport.h"
#include "core/properties/Property.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// One value of each kind the door reads, at values no case gives.
struct Holder {
    float distance = 2.0f;
    float scale = 1.0f;
    float factor = 0.5f;
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 range{1.0f, 2.0f};
    glm::vec4 frame{-5.0f, -5.0f, 10.0f, 10.0f};
    int count = 3;
    unsigned char bars = 8;
    bool flag = true;
    uint32_t bodyType = 2;
    std::vector<glm::vec2> points;
    std::vector<float> weights{1.0f};
    std::vector<unsigned char> bytes;
    const char* symbol = nullptr;
};

// Registers one Property per Holder field, with bounds written as text ("atLeast=0", "above=0",
// "ordered=1").
class CheckedParseTest : public ReflectionTest {
protected:
    void SetUp() override
    {
        ReflectionTest::SetUp();
        // m_properties takes ownership, and TearDown clears it before the base teardown.
        auto add = [this](PropertyBase* property) { m_properties.emplace_back(property); };
        add(new Property<Holder, float>(&Holder::distance, PropertyType::f32, "Probe", "distance", 2.0f));
        add(new Property<Holder, float>(&Holder::scale, PropertyType::f32, "Probe", "scale", 1.0f, "atLeast=0"));
        add(new Property<Holder, float>(&Holder::factor, PropertyType::f32, "Probe", "factor", 0.5f, "above=0"));
        add(new Property<Holder, glm::vec2>(&Holder::position, PropertyType::V2f, "Probe", "position", {}));
        add(new Property<Holder, glm::vec2>(&Holder::range, PropertyType::V2f, "Probe", "range", {},
                                            "atLeast=0 ordered=1"));
        add(new Property<Holder, glm::vec4>(&Holder::frame, PropertyType::V4f, "Probe", "frame", {}));
        add(new Property<Holder, int>(&Holder::count, PropertyType::i32, "Probe", "count", 3, "atLeast=1"));
        add(new Property<Holder, unsigned char>(&Holder::bars, PropertyType::u8, "Probe", "bars", 8));
        add(new Property<Holder, bool>(&Holder::flag, PropertyType::boolType, "Probe", "flag", true));
        add(new Property<Holder, uint32_t>(&Holder::bodyType, PropertyType::BodyType, "Probe", "bodyType", 2));
        add(new Property<Holder, std::vector<glm::vec2>>(&Holder::points, PropertyType::V2fArray, "Probe", "points",
                                                         {}));
        add(new Property<Holder, std::vector<float>>(&Holder::weights, PropertyType::f32Array, "Probe", "weights",
                                                     {}));
        add(new Property<Holder, std::vector<unsigned char>>(&Holder::bytes, PropertyType::u8Array, "Probe", "bytes",
                                                             {}));
        add(new Property<Holder, const char*>(&Holder::symbol, PropertyType::symbol, "Probe", "symbol", nullptr));
    }

    void TearDown() override
    {
        m_properties.clear();
        ReflectionTest::TearDown();
    }

    // A linear search by name. For an unknown name it records a failure and returns the first
    // property, so the caller still gets a reference.
    const PropertyBase& property(const char* name) const
    {
        for (const auto& property : m_properties)
            if (std::string(property->name()) == name)
                return *property;
        ADD_FAILURE() << "no property " << name;
        return *m_properties.front();
    }

    // The number of times the text occurs in the log.
    std::size_t count(const std::string& text) const
    {
        // Matches are counted from one position past each find, so overlapping ones count too.
        std::size_t found = 0;
        for (std::size_t at = log().find(text); at != std::string::npos; at = log().find(text, at + 1))
            ++found;
        return found;
    }

private:
    std::vector<std::unique_ptr<PropertyBase>> m_properties;
};

// A component with no name, template or setter, which gives the prefix "Probe on node level.n:"
// and the suffix naming the file and row 7.
ValueSource plainComponent()
{
    ValueSource source;
    source.type = "Probe";
    source.node = "level.n";
    source.file = "levels/level.objects.xml";
    source.row = 7;
    return source;
}

TEST_F(CheckedParseTest, EachTextIsUsedOrRefusedWithItsLine)
{
    struct Case {
        const char* property;
        const char* text;
        // What follows `Probe on node level.n: "<property>" `; empty when the
        // text stands.
        const char* line;
        // The value's text after the read.
        const char* after;
    };
    // The fallback a refused text gets is the value the holder had, not the registered default:
    // weights falls back to "1.0" though registered empty. A bound that can be met is used in
    // place: -1 becomes 0 under atLeast, and (3, 1) is swapped to (1, 3). "above" has no nearest
    // value, so the held value stands.
    const Case cases[] = {
        // Numbers where numbers go, and nothing else.
        {"distance", " 3.5 ", "", "3.5"},
        {"distance", "far", "\"far\" is not a number; 2 is used", "2.0"},
        {"distance", "1.5m", "\"1.5m\" is not a number; 2 is used", "2.0"},
        {"distance", "", "\"\" is not a number; 2 is used", "2.0"},
        {"distance", "1 2", "\"1 2\" is not a number; 2 is used", "2.0"},
        {"position", "1, -2", "", "1.0 -2.0"},
        {"position", "3", "\"3\" is not two numbers; (0, 0) is used", "0.0 0.0"},
        {"position", "3 high", "\"3 high\" is not two numbers; (0, 0) is used", "0.0 0.0"},
        {"position", "1,2", "\"1,2\" is not two numbers; (0, 0) is used", "0.0 0.0"},
        {"position", "1 2 3", "\"1 2 3\" is not two numbers; (0, 0) is used", "0.0 0.0"},
        {"frame", "-30 -5 60", "\"-30 -5 60\" is not four numbers; (-5, -5, 10, 10) is used", "-5.0 -5.0 10.0 10.0"},
        {"count", "2.5", "\"2.5\" is not a whole number; 3 is used", "3"},
        {"count", "99999999999", "\"99999999999\" does not fit in -2147483648..2147483647; 3 is used", "3"},
        {"bars", "256", "\"256\" does not fit in -128..255; 8 is used", "8"},
        {"flag", "false", "", "false"},
        {"flag", "yes", "\"yes\" is not true or false; true is used", "true"},
        {"flag", "1", "\"1\" is not true or false; true is used", "true"},
        {"bodyType", "kinematic", "", "kinematic"},
        {"bodyType", "dynamc", "\"dynamc\" is not a label of BodyType; \"dynamic\" is used", "dynamic"},
        // Numbers that are not finite, as the value's type holds them.
        {"distance", "nan", "nan is not finite; 2 is used", "2.0"},
        {"distance", "-inf", "-inf is not finite; 2 is used", "2.0"},
        {"distance", "1e39", "inf is not finite; 2 is used", "2.0"},
        {"frame", "-30 nan 60 40", "(-30, nan, 60, 40) is not finite; (-5, -5, 10, 10) is used",
         "-5.0 -5.0 10.0 10.0"},
        // The row's bounds.
        {"scale", "-1", "-1 is below its minimum 0; 0 is used", "0.0"},
        {"factor", "0", "0 is not above 0; 0.5 is used", "0.5"},
        {"factor", "-3", "-3 is not above 0; 0.5 is used", "0.5"},
        {"count", "0", "0 is below its minimum 1; 1 is used", "1"},
        {"range", "3 1", "(3, 1) has its ends swapped; (1, 3) is used", "1.0 3.0"},
        {"range", "-1 4", "(-1, 4) is below its minimum 0; (0, 4) is used", "0.0 4.0"},
        // Lists are read whole or not at all.
        {"points", "0 0, 4 0,4 3", "", "0.0 0.0, 4.0 0.0, 4.0 3.0"},
        {"points", "0 0, 4 nan, 4 3", "\"0 0, 4 nan, 4 3\" is not finite; the empty list is used", ""},
        {"points", "0 0, 4", "\"0 0, 4\" is not a list of points (two numbers each); the empty list is used", ""},
        {"weights", "1, x", "\"1, x\" is not a list of numbers; \"1.0\" is used", "1.0"},
        {"weights", "1, 1e39", "\"1, 1e39\" is not finite; \"1.0\" is used", "1.0"},
        {"bytes", "1, 300", "\"1, 300\" does not fit in -128..255; the empty list is used", ""},
        // Texts and names are taken as they come.
        {"symbol", "any text", "", "any text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + "=\"" + c.text + "\"");
        // A fresh Holder for each case, so every read starts from the defaults above.
        Holder holder;
        clearLog();
        // Returns true only when the text is taken as it is.
        const bool stood = CheckedParse::read(property(c.property), &holder, c.text, plainComponent());
        std::string after;
        property(c.property).getString(&holder, after);
        EXPECT_EQ(after, c.after);
        // A case with an empty line must be taken and must log nothing.
        if (*c.line == '\0') {
            EXPECT_TRUE(stood);
            EXPECT_EQ(log(), "");
            continue;
        }
        EXPECT_FALSE(stood);
        const std::string line = std::string("Probe on node level.n: \"") + c.property + "\" " + c.line +
                                 " (\"levels/level.objects.xml\" row 7)\n";
        EXPECT_NE(log().find(line), std::string::npos) << "expected: " << line << "logged: " << log();
        // Exactly one newline: a refused text yields one line.
        EXPECT_EQ(count("\n"), 1u) << log();
    }
}

// The line begins with what holds the value and ends with where it came
// from; the fallback of an override on a template instance is the template's.
TEST_F(CheckedParseTest, TheLineNamesHolderAndPlace)
{
    struct Case {
        ValueSource source;
        const char* line;
    };
    // A component name is quoted after the type.
    ValueSource named = plainComponent();
    named.name = "left";
    ValueSource definition;
    definition.type = "Probe";
    definition.from = ValueSource::Template::definition;
    definition.templateName = "crate";
    definition.file = "templates.xml";
    definition.row = 12;
    // With no template name, the line names "a nested template".
    ValueSource nested = definition;
    nested.templateName = nullptr;
    // On a template instance, the fallback is named as coming from the template.
    ValueSource instance = plainComponent();
    instance.from = ValueSource::Template::instance;
    instance.templateName = "crate";
    ValueSource node;
    node.holder = ValueSource::Holder::node;
    node.node = "level.crate1";
    node.row = 3;
    // A node source with no file ends with the row alone.
    ValueSource nodeTemplate = node;
    nodeTemplate.node = nullptr;
    nodeTemplate.from = ValueSource::Template::definition;
    nodeTemplate.templateName = "crate";
    ValueSource configuration;
    configuration.holder = ValueSource::Holder::configuration;
    configuration.group = "camera1";
    configuration.key = "worldFrame";
    configuration.file = "playground.config.xml";
    configuration.row = 9;
    ValueSource setter;
    setter.type = "Probe";
    setter.node = "level.n";
    setter.setter = "set by the action SetProperty";
    const Case cases[] = {
        {named, "Probe \"left\" on node level.n: \"distance\" \"x\" is not a number; 2 is used "
                "(\"levels/level.objects.xml\" row 7)"},
        {definition, "Probe of template \"crate\": \"distance\" \"x\" is not a number; 2 is used "
                     "(\"templates.xml\" row 12)"},
        {nested, "Probe of a nested template: \"distance\" \"x\" is not a number; 2 is used (\"templates.xml\" row 12)"},
        {instance, "Probe on node level.n: \"distance\" \"x\" is not a number; 2 from template \"crate\" is used "
                   "(\"levels/level.objects.xml\" row 7)"},
        {node, "Node level.crate1: \"distance\" \"x\" is not a number; 2 is used (row 3)"},
        {nodeTemplate, "Node template \"crate\": \"distance\" \"x\" is not a number; 2 is used (row 3)"},
        {configuration, "Configuration \"camera1\": \"worldFrame\" \"x\" is not a number; 2 is used "
                        "(\"playground.config.xml\" row 9)"},
        {setter, "Probe on node level.n: \"distance\" \"x\" is not a number; 2 is used "
                 "(set by the action SetProperty)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Holder holder;
        clearLog();
        EXPECT_FALSE(CheckedParse::read(property("distance"), &holder, "x", c.source));
        EXPECT_NE(log().find(std::string(c.line) + "\n"), std::string::npos) << log();
        EXPECT_FLOAT_EQ(holder.distance, 2.0f);
    }

    // A source with a row and no file names the file being read.
    {
        // While this object lives, current() returns its path, and a source with a row and no file
        // takes that path; once the block ends, current() is null again.
        const CheckedParse::ReadingFile reading("levels/other.objects.xml");
        ValueSource source = plainComponent();
        source.file = nullptr;
        clearLog();
        Holder holder;
        CheckedParse::read(property("distance"), &holder, "y", source);
        EXPECT_NE(log().find("(\"levels/other.objects.xml\" row 7)\n"), std::string::npos) << log();
    }
    EXPECT_EQ(CheckedParse::ReadingFile::current(), nullptr);
}

TEST_F(CheckedParseTest, OneLinePerCause)
{
    Holder holder;
    // Three reads of one text from one source log one line, and a different row counts as a new
    // cause.
    for (int i = 0; i < 3; ++i)
        CheckedParse::read(property("distance"), &holder, "soon", plainComponent());
    EXPECT_EQ(count("\"soon\" is not a number"), 1u) << log();
    // Another row of the file is another cause.
    ValueSource other = plainComponent();
    other.row = 8;
    CheckedParse::read(property("distance"), &holder, "soon", other);
    EXPECT_EQ(count("\"soon\" is not a number"), 2u) << log();

    // A setter called again and again with one value says it once for what
    // it names as `once`.
    static const char nodeName[] = "n";
    ValueSource setter;
    setter.type = "Probe";
    setter.node = "level.n";
    setter.setter = "set at run time";
    // With `once` set, a setter repeating the same value logs one line across all three calls.
    setter.once = nodeName;
    for (int i = 0; i < 3; ++i) {
        // NaN is not finite, so the fallback 2 replaces it on each call.
        float value = NAN;
        const float fallback = 2.0f;
        EXPECT_FALSE(CheckedParse::check(PropertyType::f32, ValueBounds(), "distance", &value, &fallback, setter));
        EXPECT_FLOAT_EQ(value, 2.0f);
    }
    EXPECT_EQ(count("\"distance\" nan is not finite; 2 is used (set at run time)"), 1u) << log();
}

// A value a setter is given: its numbers checked as a text's are, the
// fallback or the bound used in its place.
TEST_F(CheckedParseTest, ValuesGivenBySettersAreChecked)
{
    ValueSource setter;
    setter.type = "Probe";
    setter.node = "level.n";
    setter.setter = "set at run time";
    ValueBounds atLeastZero;
    atLeastZero.atLeast = 0.0f;
    ValueBounds aboveZero;
    aboveZero.above = 0.0f;
    ValueBounds range = atLeastZero;
    range.ordered = true;

    float value = 4.0f;
    float fallback = 1.0f;
    EXPECT_TRUE(CheckedParse::check(PropertyType::f32, atLeastZero, "a", &value, &fallback, setter));
    EXPECT_FLOAT_EQ(value, 4.0f);
    value = -4.0f;
    EXPECT_FALSE(CheckedParse::check(PropertyType::f32, atLeastZero, "a", &value, &fallback, setter));
    // -4 is below atLeast 0, so it is raised to the bound.
    EXPECT_FLOAT_EQ(value, 0.0f);
    value = 0.0f;
    EXPECT_FALSE(CheckedParse::check(PropertyType::f32, aboveZero, "b", &value, &fallback, setter));
    // 0 fails "above 0", and no bound value can meet it, so the fallback 1 is used.
    EXPECT_FLOAT_EQ(value, 1.0f);
    glm::vec2 ends(5.0f, INFINITY);
    const glm::vec2 fallbackEnds(1.0f, 2.0f);
    EXPECT_FALSE(CheckedParse::check(PropertyType::V2f, range, "c", &ends, &fallbackEnds, setter));
    // An infinite end makes the pair not finite, and the whole fallback pair replaces it.
    EXPECT_EQ(ends, fallbackEnds);
    ends = glm::vec2(5.0f, -1.0f);
    EXPECT_FALSE(CheckedParse::check(PropertyType::V2f, range, "d", &ends, &fallbackEnds, setter));
    // The pair (5, -1) has -1 raised to 0, and the ends are then put in order to (0, 5); the log
    // reports this as a single line.
    EXPECT_EQ(ends, glm::vec2(0.0f, 5.0f));
    int whole = -2;
    const int wholeFallback = 3;
    EXPECT_FALSE(CheckedParse::check(PropertyType::i32, aboveZero, "e", &whole, &wholeFallback, setter));
    // Bounds apply to whole numbers too: -2 fails "above 0" and takes the fallback 3.
    EXPECT_EQ(whole, 3);
    for (const char* line : {"\"a\" -4 is below its minimum 0; 0 is used (set at run time)",
                             "\"b\" 0 is not above 0; 1 is used (set at run time)",
                             "\"c\" (5, inf) is not finite; (1, 2) is used (set at run time)",
                             "\"d\" (5, -1) is below its minimum 0; (0, 5) is used (set at run time)",
                             "\"e\" -2 is not above 0; 3 is used (set at run time)"})
        EXPECT_EQ(count(std::string("Probe on node level.n: ") + line + "\n"), 1u) << line << "\n" << log();
}

} // namespace
