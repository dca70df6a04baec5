/*
 * Checks StringUtils text conversion in both directions. toType reads text into the object that a
 * PropertyType tag selects, and fromType writes that object back as text. A table of rows pairs
 * each input text with a check on the parsed value and the text expected back. Values keeps one
 * preset object per written type, and slot picks which one a tag touches, so a conversion that
 * writes nothing leaves a visible 9. Further tests compare number reading with strtod and check
 * log messages for bad input, bounded buffer output, format replacement, matrix order and list
 * splitting.
 */
#include "utils/StringUtils.h"

#include "../core/properties/ReflectionTestSupport.h"

#include <glm/mat2x3.hpp>
#include <glm/mat3x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace VRN;
namespace SU = VRN::StringUtils;

namespace {

// One value of every type the conversions write, preset so that tags which
// convert nothing show an unchanged value.
struct Values {
    // Every field starts at 9 or "nine", so a row that still expects 9 after its text shows the
    // conversion wrote nothing into that field.
    bool b = true;
    signed char i8 = 9;
    unsigned char u8 = 9;
    short i16 = 9;
    unsigned short u16 = 9;
    int i32 = 9;
    unsigned u32 = 9;
    int64_t i64 = 9;
    float f32 = 9.0f;
    double f64 = 9.0;
    glm::vec2 v2{9.0f};
    glm::vec3 v3{9.0f};
    glm::vec4 v4{9.0f};
    glm::uvec2 v2u{9u};
    glm::uvec3 v3u{9u};
    glm::mat3 m33{9.0f};
    std::string string = "nine";
    // Points at a plain literal rather than a looked-up symbol; a row expecting "nine" here shows
    // the tag left the pointer alone.
    const char* symbol = "nine";
    // Starts with one entry, so a row that expects an empty vector shows the conversion cleared it
    // rather than skipping it.
    std::vector<const char*> symbols{"nine"};
    std::vector<unsigned char> bytes{9};
    std::vector<glm::vec2> points{glm::vec2(9.0f)};
    std::vector<float> floats{9.0f};
    // Fallback slot for every tag the switch does not list, including the enumeration tags and the
    // tags that convert nothing.
    uint32_t enumeration = 9;

    // Maps a tag, by the number tagOf gives, to the field of matching storage. Tags that share
    // storage share a field: 15 and 20 both land on v3, and 34 and 40 to 43 all land on symbol.
    // Any unlisted tag gets the uint32 enumeration field, so a tag that converts nothing reads
    // back as 9.
    void* slot(PropertyType type)
    {
        switch (tagOf(type)) {
        case 1: return &b;
        case 6: return &i8;
        case 7: return &u8;
        case 8: return &i16;
        case 9: return &u16;
        case 10: return &i32;
        case 11: return &u32;
        case 12: return &f32;
        case 13: return &f64;
        case 15: case 20: return &v3;
        case 16: case 24: return &v4;
        case 17: return &string;
        case 23: return &v2;
        case 27: return &m33;
        case 29: return &v2u;
        case 30: return &v3u;
        case 32: return &i64;
        case 34: case 40: case 41: case 42: case 43: return &symbol;
        case 35: return &symbols;
        case 37: return &bytes;
        case 38: return &points;
        case 39: return &floats;
        default: return &enumeration;
        }
    }
};

using Check = std::function<void(const Values&)>;

// One table entry: the tag, the text handed to toType, a check run on the Values afterwards, the
// text fromType should produce from the same slot, and an optional format for fromType.
struct Row {
    PropertyType type;
    const char* in;
    Check value;
    const char* out; // null: no text (fromType false, string untouched)
    // Null lets fromType use its default form, e.g. f32 2 comes out as "2.0", while "%.0f" turns
    // 100 into "100".
    const char* format = nullptr;
};

// Makes a tag from a bare number, for rows that reach a tag without a named enumerator.
PropertyType tag(uint32_t number) { return static_cast<PropertyType>(number); }

// Builds the table anew on each call. Because fromType reads the value toType left, a refused
// parse shows twice: as 9 in the check and as "9" in the out text.
std::vector<Row> rows()
{
    using P = PropertyType;
    using S = std::vector<std::string>;
    // Builds a check for symbol arrays: the size must match exactly, an empty expected name stands
    // for a null entry, and every other entry must equal its name and be an interned symbol.
    auto symbols = [](S expected) {
        return [expected](const Values& v) {
            ASSERT_EQ(v.symbols.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (expected[i].empty()) {
                    EXPECT_EQ(v.symbols[i], nullptr);
                } else {
                    EXPECT_STREQ(v.symbols[i], expected[i].c_str());
                    EXPECT_TRUE(IsSymbol(v.symbols[i]));
                }
            }
        };
    };
    // Rules the rows pin down. bool is true only for the exact text "true". Integers skip leading
    // space and stop at trailing junk ("  42xyz" gives 42), and text with no digits gives 0. Empty
    // text writes no string, symbol or list text. A symbol list turns an empty item into null and
    // drops a trailing empty one. A u8 list with any out-of-range item keeps the whole old list.
    // Lists of numbers are joined with ", " and symbols with ",".
    return {
        {P::boolType, "true", [](const Values& v) { EXPECT_TRUE(v.b); }, "true"},
        {P::boolType, "True", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::boolType, " true", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::boolType, "", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::boolType, "trueish", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::boolType, "true ", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::boolType, "TRUE", [](const Values& v) { EXPECT_FALSE(v.b); }, "false"},
        {P::i8, "-5", [](const Values& v) { EXPECT_EQ(v.i8, -5); }, "-5"},
        // A number beyond the type is refused, never wrapped; unsigned types
        // take their signed twin's negatives as two's complement.
        {P::i8, "300", [](const Values& v) { EXPECT_EQ(v.i8, 9); }, "9"},
        {P::i8, "-129", [](const Values& v) { EXPECT_EQ(v.i8, 9); }, "9"},
        {P::u8, "256", [](const Values& v) { EXPECT_EQ(v.u8, 9); }, "9"},
        {P::u8, "255", [](const Values& v) { EXPECT_EQ(v.u8, 255); }, "255"},
        {P::u8, "-128", [](const Values& v) { EXPECT_EQ(v.u8, 128); }, "128"},
        {P::u8, "-129", [](const Values& v) { EXPECT_EQ(v.u8, 9); }, "9"},
        {P::u32, "4294967296", [](const Values& v) { EXPECT_EQ(v.u32, 9u); }, "9"},
        {P::i32, "2147483648", [](const Values& v) { EXPECT_EQ(v.i32, 9); }, "9"},
        {P::i32, "99999999999999999999", [](const Values& v) { EXPECT_EQ(v.i32, 9); }, "9"},
        {P::V2u, "3 4294967296", [](const Values& v) { EXPECT_EQ(v.v2u, glm::uvec2(3u, 9u)); }, "3 9"},
        {P::u8, "-1", [](const Values& v) { EXPECT_EQ(v.u8, 255); }, "255"},
        {P::i16, "70000", [](const Values& v) { EXPECT_EQ(v.i16, 9); }, "9"},
        {P::u16, "-1", [](const Values& v) { EXPECT_EQ(v.u16, 65535); }, "65535"},
        {P::i32, "  42xyz", [](const Values& v) { EXPECT_EQ(v.i32, 42); }, "42"},
        {P::i32, "abc", [](const Values& v) { EXPECT_EQ(v.i32, 0); }, "0"},
        {P::i32, "-7", [](const Values& v) { EXPECT_EQ(v.i32, -7); }, "-007", "%.3i"},
        {P::u32, "-1", [](const Values& v) { EXPECT_EQ(v.u32, 4294967295u); }, "4294967295"},
        {P::u32, "7", [](const Values& v) { EXPECT_EQ(v.u32, 7u); }, "007", "%.3u"},
        {P::f32, "12.50", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 12.5f); }, "12.5"},
        {P::f32, "2", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 2.0f); }, "2.0"},
        {P::f32, "-0.0004", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, -0.0004f); }, "-0.0"},
        {P::f32, "1e3", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 1000.0f); }, "1000.0"},
        {P::f32, "abc", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 0.0f); }, "0.0"},
        {P::f32, "100", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 100.0f); }, "100", "%.0f"},
        {P::f32, "0.5", [](const Values& v) { EXPECT_FLOAT_EQ(v.f32, 0.5f); }, "0.5", "%.5f"},
        {P::f32, "1e300", [](const Values& v) { EXPECT_TRUE(std::isinf(v.f32)); }, "inf"},
        {P::f64, "0.1234567", [](const Values& v) { EXPECT_DOUBLE_EQ(v.f64, 0.1234567); }, "0.123457"},
        {P::V2f, "3.5 -2", [](const Values& v) { EXPECT_EQ(v.v2, glm::vec2(3.5f, -2.0f)); }, "3.5 -2.0"},
        {P::V2f, "  1 2 3", [](const Values& v) { EXPECT_EQ(v.v2, glm::vec2(1.0f, 2.0f)); }, "1.0 2.0"},
        {P::V3f, "1  2 3", [](const Values& v) { EXPECT_EQ(v.v3, glm::vec3(1.0f, 2.0f, 2.0f)); }, "1.0 2.0 2.0"},
        {tag(15), "1 2 3", [](const Values& v) { EXPECT_EQ(v.v3, glm::vec3(1.0f, 2.0f, 3.0f)); }, "1.0 2.0 3.0"},
        {P::color4f, "1 0.5 0 0.25",
         [](const Values& v) { EXPECT_EQ(v.v4, glm::vec4(1.0f, 0.5f, 0.0f, 0.25f)); }, "1.0 0.5 0.0 0.25"},
        {P::V4f, "1 2 3 4", [](const Values& v) { EXPECT_EQ(v.v4, glm::vec4(1.0f, 2.0f, 3.0f, 4.0f)); },
         "1.0 2.0 3.0 4.0"},
        {P::V2u, "3 4", [](const Values& v) { EXPECT_EQ(v.v2u, glm::uvec2(3u, 4u)); }, "3 4"},
        {P::V3u, "1 -1 3", [](const Values& v) { EXPECT_EQ(v.v3u, glm::uvec3(1u, 4294967295u, 3u)); },
         "1 4294967295 3"},
        {P::string, "hello %s%n", [](const Values& v) { EXPECT_EQ(v.string, "hello %s%n"); }, "hello %s%n"},
        {P::string, "", [](const Values& v) { EXPECT_EQ(v.string, ""); }, nullptr},
        {P::symbol, "  abc \t", [](const Values& v) { EXPECT_EQ(v.symbol, FindSymbol("abc")); }, "abc"},
        {P::symbol, "", [](const Values& v) { EXPECT_EQ(v.symbol, nullptr); }, nullptr},
        {P::objectName, "node", [](const Values& v) { EXPECT_EQ(v.symbol, Symbols::node); }, "node"},
        {P::materialName, "mat", [](const Values& v) { EXPECT_EQ(v.symbol, FindSymbol("mat")); }, "mat"},
        {tag(42), "abc", [](const Values& v) { EXPECT_EQ(v.symbol, FindSymbol("abc")); }, nullptr},
        {tag(41), "abc", [](const Values& v) { EXPECT_STREQ(v.symbol, "nine"); }, "nine"},
        {P::symbolArray, "a, b,c", symbols({"a", "b", "c"}), "a,b,c"},
        {P::symbolArray, "", symbols({}), nullptr},
        {P::symbolArray, ",a", symbols({"", "a"}), ",a"},
        {P::symbolArray, "a,,b,", symbols({"a", "", "b"}), "a,,b"},
        {P::u8Array, "1,2,300", [](const Values& v) { EXPECT_EQ(v.bytes, (std::vector<unsigned char>{9})); }, "9"},
        {P::u8Array, "256", [](const Values& v) { EXPECT_EQ(v.bytes, (std::vector<unsigned char>{9})); }, "9"},
        {P::u8Array, "1,,2", [](const Values& v) { EXPECT_EQ(v.bytes, (std::vector<unsigned char>{1, 0, 2})); },
         "1, 0, 2"},
        {P::u8Array, "", [](const Values& v) { EXPECT_TRUE(v.bytes.empty()); }, nullptr},
        {P::V2fArray, "0 0, 10 5",
         [](const Values& v) { EXPECT_EQ(v.points, (std::vector<glm::vec2>{{0.0f, 0.0f}, {10.0f, 5.0f}})); },
         "0.0 0.0, 10.0 5.0"},
        {P::f32Array, "1, 2.5,-3",
         [](const Values& v) { EXPECT_EQ(v.floats, (std::vector<float>{1.0f, 2.5f, -3.0f})); }, "1.0, 2.5, -3.0"},
        {P::f32Array, "", [](const Values& v) { EXPECT_TRUE(v.floats.empty()); }, nullptr},
        {P::BodyType, "kinematic", [](const Values& v) { EXPECT_EQ(v.enumeration, 1u); }, "kinematic"},
        {P::BodyType, "dynamic ", [](const Values& v) { EXPECT_EQ(v.enumeration, 0u); }, "static"},
        {P::BlendFactor, "1 - src alpha", [](const Values& v) { EXPECT_EQ(v.enumeration, 0x303u); },
         "1 - src alpha"},
        {P::Shape, "Point", [](const Values& v) { EXPECT_EQ(v.enumeration, 1u); }, "Point"},
        {P::Shape, "bogus", [](const Values& v) { EXPECT_EQ(v.enumeration, 0u); }, nullptr},
        {P::EventLevel, "owner", [](const Values& v) { EXPECT_EQ(v.enumeration, 2u); }, "owner"},
        {P::ForceType, "staticForce", [](const Values& v) { EXPECT_EQ(v.enumeration, 9u); }, nullptr},
        // Tags without a text form leave the value alone.
        {P::i64, "5", [](const Values& v) { EXPECT_EQ(v.i64, 9); }, nullptr},
        {P::M33f, "1 2 3 4 5 6 7 8 9", [](const Values& v) { EXPECT_EQ(v.m33, glm::mat3(9.0f)); }, nullptr},
        {tag(2), "5", [](const Values& v) { EXPECT_EQ(v.enumeration, 9u); }, nullptr},
        {P::none, "5", [](const Values& v) { EXPECT_EQ(v.enumeration, 9u); }, nullptr},
        {P::callback, "5", [](const Values& v) { EXPECT_EQ(v.enumeration, 9u); }, nullptr},
    };
}

using TextConversionTest = ReflectionTest;

// For each row: toType into the tag's slot, then the row's check, then fromType from that slot
// into a string preset to "untouched". A null out therefore proves both that fromType returned
// false and that it left the string as it was.
TEST_F(TextConversionTest, EveryTypeBothWays)
{
    for (const Row& row : rows()) {
        // All rows share one test, so the trace names the tag number and input text on any
        // failure.
        SCOPED_TRACE("type " + std::to_string(tagOf(row.type)) + " text \"" + row.in + "\"");
        // A fresh Values per row keeps the preset 9s intact; an earlier row's result cannot leak
        // into the next.
        Values values;
        SU::toType(values.slot(row.type), row.type, row.in);
        row.value(values);
        std::string out = "untouched";
        bool written = SU::fromType(out, values.slot(row.type), row.type, row.format);
        if (row.out) {
            EXPECT_TRUE(written);
            EXPECT_EQ(out, row.out);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(out, "untouched");
        }
    }
}

// Numbers read as the C library reads them, whatever the form: white space,
// signs, exponents, hexadecimal, infinities, values beyond the range, and
// text after the number.
TEST_F(TextConversionTest, NumbersReadAsStrtodReadsThem)
{
    // Texts cover leading white space, signs, a bare exponent, hexadecimal floats, infinities,
    // underflow to zero or a subnormal, overflow, a long digit string, leading zeros, and a comma,
    // where strtod stops reading.
    const char* const texts[] = {"0.5", "  -.25e2", "\t\n4", "+2.5", "3.", "1e", "7abc", "", "abc", "-",
        "0x10", "-0x1p3", "0X1.8p1", "inf", "-infinity", "1e-400", "1e400", "-1e-320", "0.1",
        "1.0000000596046448", "123456789012345678901234567890", "00012", "1,5"};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        // The double must match strtod bit for bit through memcmp, so the sign of a zero and the
        // exact subnormal must agree too, not just compare equal.
        const double expected = std::strtod(text, nullptr);
        // The -99 preset makes a skipped write visible, because strtod gives 0 for texts with no
        // number.
        double value = -99.0;
        SU::toType(&value, PropertyType::f64, text);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
        float single = -99.0f;
        SU::toType(&single, PropertyType::f32, text);
        // Within float range, the float must equal the strtod result narrowed by a cast. Beyond
        // FLT_MAX, or for an infinite result, it must be infinite rather than clamped.
        if (std::isfinite(expected) && std::fabs(expected) <= FLT_MAX)
            EXPECT_EQ(single, static_cast<float>(expected));
        else
            EXPECT_TRUE(std::isinf(single));
    }
    // NaN gets its own check, since a NaN never compares equal to any value.
    double nan = 0.0;
    SU::toType(&nan, PropertyType::f64, "nan");
    EXPECT_TRUE(std::isnan(nan));
}

TEST_F(TextConversionTest, BadDataIsLogged)
{
    uint32_t value = 5;
    // Labels are case-sensitive: "Dynamic" is not the label "dynamic". The value becomes 0, and
    // the message says so.
    SU::toType(&value, PropertyType::BodyType, "Dynamic");
    EXPECT_EQ(value, 0u);
    EXPECT_NE(log().find("\"Dynamic\" is not a label of BodyType; 0 is used"), std::string::npos);

    value = 5;
    // ForceType has no enumeration registered, so the old 5 is kept rather than zeroed, and the
    // log names the tag number.
    SU::toType(&value, PropertyType::ForceType, "staticForce");
    EXPECT_EQ(value, 5u);
    EXPECT_NE(log().find("no enumeration is registered under type 60"), std::string::npos);

    glm::vec3 v(7.0f);
    // Too few numbers fill the leading components and keep the rest: z stays 7, and the log counts
    // the numbers found.
    SU::to(&v, "1 2");
    EXPECT_EQ(v, glm::vec3(1.0f, 2.0f, 7.0f));
    EXPECT_NE(log().find("\"1 2\" holds 2 of 3 numbers"), std::string::npos);

    unsigned char bars = 4;
    // The out-of-range value keeps the old 4. The logged range -128..255 is why u8 also takes
    // negatives, as two's complement.
    SU::toType(&bars, PropertyType::u8, "256");
    EXPECT_EQ(bars, 4u);
    EXPECT_NE(log().find("\"256\" does not fit in -128..255; the value stays"), std::string::npos) << log();

    // A failed label lookup creates no symbol.
    EXPECT_EQ(FindSymbol("Dynamic"), nullptr);
}

// from writes into a caller's char buffer of the given size and returns it. Under "%.3f", floats
// drop trailing zeros but keep one decimal. Number lists are joined with ", ", and symbol lists
// with "," and an empty field for a null entry.
TEST_F(TextConversionTest, WritesIntoABoundedBuffer)
{
    char buffer[32];
    const float one = 1.0f, quarter = 1.25f, tiny = -0.0004f;
    EXPECT_STREQ(SU::from(buffer, &one, sizeof buffer, "%.3f"), "1.0");
    EXPECT_STREQ(SU::from(buffer, &quarter, sizeof buffer, "%.3f"), "1.25");
    // Under %.3f, -0.0004 prints as -0.000 and keeps its minus sign once the zeros are trimmed.
    EXPECT_STREQ(SU::from(buffer, &tiny, sizeof buffer, "%.3f"), "-0.0");
    EXPECT_STREQ(SU::from(buffer, &one, sizeof buffer), "1.0");
    const double third = 1.0 / 3.0;
    // With no format, the double shows six decimals here: 1/3 gives "0.333333".
    EXPECT_STREQ(SU::from(buffer, &third, sizeof buffer), "0.333333");
    const bool yes = true;
    EXPECT_STREQ(SU::from(buffer, &yes, sizeof buffer), "true");
    const unsigned char byte = 200;
    EXPECT_STREQ(SU::from(buffer, &byte, sizeof buffer), "200");
    const short negative = -12;
    EXPECT_STREQ(SU::from(buffer, &negative, sizeof buffer), "-12");

    const glm::vec2 point(1.0f, 2.5f);
    EXPECT_STREQ(SU::from(buffer, &point, sizeof buffer, "%.3f"), "1.0 2.5");
    const std::vector<glm::vec2> points{{1.0f, 2.0f}, {3.0f, 4.0f}};
    EXPECT_STREQ(SU::from(buffer, &points, sizeof buffer, "%.3f"), "1.0 2.0, 3.0 4.0");
    const std::vector<unsigned char> bytes{1, 2, 3};
    EXPECT_STREQ(SU::from(buffer, &bytes, sizeof buffer, "%u"), "1, 2, 3");
    const std::vector<const char*> names{"a", nullptr, "c"};
    EXPECT_STREQ(SU::from(buffer, &names, sizeof buffer), "a,,c");

    // An empty list writes nothing at all, so the buffer still reads "keep".
    std::strcpy(buffer, "keep");
    const std::vector<float> empty;
    EXPECT_STREQ(SU::from(buffer, &empty, sizeof buffer, "%.3f"), "keep");

    // The size bounds the whole text, lists included.
    char small[8];
    // The '#' fill shows the output stops at size minus one characters plus a terminator: 8 bytes
    // hold "0.125 0", which is seven characters.
    std::memset(small, '#', sizeof small);
    const glm::vec4 color(0.125f, 0.5f, 0.75f, 1.0f);
    EXPECT_STREQ(SU::from(small, &color, sizeof small), "0.125 0");
    const std::vector<float> many(100, 1.5f);
    // A long list is cut mid-number in the same way: "1.5, 1." is seven characters.
    EXPECT_STREQ(SU::from(small, &many, sizeof small), "1.5, 1.");
    char none[1] = {'#'};
    // A size of 0 writes nothing, not even a terminator, so the '#' survives.
    SU::from(none, &color, 0);
    EXPECT_EQ(none[0], '#');
}

// Only a single conversion of the right kind is ever used as a format.
TEST_F(TextConversionTest, FormatsThatDoNotFitAreReplaced)
{
    char buffer[64];
    const float value = 2.5f;
    const int count = -3;
    struct Case {
        const char* format;
        bool floating;
        const char* text;
    };
    // For a float, "%.2f" and "%g" are used as given, and every other format gives "2.5". That
    // covers %s, %n, two conversions, leading text, %e, a huge precision and an empty format. For
    // an int, "%.4i" pads to "-0003", while "%lu", "%s" and "%.3f" all give "-3".
    const Case cases[] = {
        {"%.2f", true, "2.5"},
        {"%g", true, "2.5"},
        {"%s", true, "2.5"},
        {"%n", true, "2.5"},
        {"%.3f%s", true, "2.5"},
        {"value %f", true, "2.5"},
        {"%e", true, "2.5"},
        {"%.999f", true, "2.5"},
        {"", true, "2.5"},
        {"%i", false, "-3"},
        {"%.4i", false, "-0003"},
        {"%lu", false, "-3"},
        {"%s", false, "-3"},
        {"%.3f", false, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.floating)
            EXPECT_STREQ(SU::from(buffer, &value, sizeof buffer, c.format), c.text);
        else
            EXPECT_STREQ(SU::from(buffer, &count, sizeof buffer, c.format), c.text);
    }
    // Only the log of "%s" given for a float is checked; its message names "%.3f" as the format
    // used instead.
    EXPECT_NE(log().find("format \"%s\" does not fit a decimal value; \"%.3f\" is used"), std::string::npos);
}

// glm matrices are read and written column by column, so m[0] takes the first three numbers and
// m[2] the last three.
TEST_F(TextConversionTest, MatricesColumnAfterColumn)
{
    char buffer[128];
    glm::mat3 m(0.0f);
    SU::to(&m, "1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(m[0], glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m[2], glm::vec3(7.0f, 8.0f, 9.0f));
    EXPECT_STREQ(SU::from(buffer, &m, sizeof buffer), "1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0");

    // mat3x2 has three columns of two, so column 1 takes numbers 3 and 4. mat2x3 has two columns
    // of three, so column 1 takes 4 5 6. Both write the numbers back in the order they were read.
    glm::mat3x2 threeColumns(0.0f);
    SU::to(&threeColumns, "1 2 3 4 5 6");
    EXPECT_EQ(threeColumns[1], glm::vec2(3.0f, 4.0f));
    EXPECT_STREQ(SU::from(buffer, &threeColumns, sizeof buffer), "1.0 2.0 3.0 4.0 5.0 6.0");

    glm::mat2x3 twoColumns(0.0f);
    SU::to(&twoColumns, "1 2 3 4 5 6");
    EXPECT_EQ(twoColumns[1], glm::vec3(4.0f, 5.0f, 6.0f));
    EXPECT_STREQ(SU::from(buffer, &twoColumns, sizeof buffer), "1.0 2.0 3.0 4.0 5.0 6.0");
}

// The list form of to splits the text at the separator first, then parses each item on its own.
TEST_F(TextConversionTest, ListItemsAreReadOnTheirOwn)
{
    std::vector<glm::vec2> points;
    // The item "1" leaves y at 0 instead of borrowing the 2 from the next item, so numbers never
    // cross a separator.
    SU::to(&points, "1, 2 3", ',');
    EXPECT_EQ(points, (std::vector<glm::vec2>{{1.0f, 0.0f}, {2.0f, 3.0f}}));

    std::vector<const char*> names{"old"};
    // The old "old" entry is replaced rather than appended to, and ';' serves as the separator.
    SU::to(&names, "a;b", ';');
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], FindSymbol("a"));

    // A 300-character item comes back whole as one symbol, not truncated.
    const std::string longItem(300, 'x');
    SU::to(&names, (longItem + ",b").c_str(), ',');
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::string(names[0]), longItem);
}

} // namespace
