/*
 * Tests StringUtils' low-level text helpers: finding separators and their positions, trimming,
 * splitting, taking base paths into strings and fixed buffers, bounded appending, UTF-8 decoding
 * and parsing whole numbers. Where a helper writes through a pointer, the tests also check what it
 * leaves behind when it fails or runs out of room.
 */
#include "utils/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace SU = VRN::StringUtils;

namespace {

TEST(StringHelpersTest, FindsSeparators)
{
    const char* text = "a,b,c,d";
    // Returns a pointer to the separator. When there is none, it points at the end of the text
    // rather than returning null.
    EXPECT_EQ(SU::scanNextToken(text, ','), text + 1);
    EXPECT_EQ(SU::scanNextToken("abc", ','), std::string_view("abc").end());
    char writable[] = "x/y";
    EXPECT_EQ(SU::scanNextToken(writable, '/'), writable + 1);

    struct Case {
        unsigned start;
        unsigned position;
    };
    // The search includes start, so start 1 finds the comma at 1 itself. Start 6 (the final 'd'),
    // start 7 (the terminator) and start 99 (past the end) all give npos.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 3}, Case{6, SU::npos}, Case{7, SU::npos}, Case{99, SU::npos}}) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(SU::getNextTokenPosition(text, ',', c.start), c.position);
        EXPECT_EQ(SU::hasToken(text, ',', c.start), c.position != SU::npos);
    }

    unsigned positions[8] = {};
    EXPECT_EQ(SU::getTokenPositions(text, ',', positions, 8), 3u);
    EXPECT_EQ(std::vector<unsigned>(positions, positions + 3), (std::vector<unsigned>{1, 3, 5}));
    // The fourth argument caps the count and the fifth is the start, so the search from 2 finds
    // the commas at 3 and 5.
    EXPECT_EQ(SU::getTokenPositions(text, ',', positions, 2, 2), 2u);
    EXPECT_EQ(std::vector<unsigned>(positions, positions + 2), (std::vector<unsigned>{3, 5}));
    EXPECT_EQ(SU::getTokenPositions(text, ',', positions, 0), 0u);
    EXPECT_EQ(SU::getTokenPositions("abc", ',', positions, 8), 0u);

    // The last '/' in "levels/a/b.xml" is at index 8. Unlike scanNextToken, a missing separator
    // gives null.
    EXPECT_EQ(SU::scanLastToken("levels/a/b.xml", '/'), std::string_view("levels/a/b.xml").begin() + 8);
    EXPECT_EQ(SU::scanLastToken("file.xml", '/'), nullptr);
    EXPECT_EQ(SU::lastSubstringPosition("abcabc", "bc"), 4u);
    EXPECT_EQ(SU::lastSubstringPosition("abcabc", "abcabc"), 0u);
    EXPECT_EQ(SU::lastSubstringPosition("abc", "x"), SU::npos);
    // An empty needle, or a needle longer than the text, gives npos.
    EXPECT_EQ(SU::lastSubstringPosition("abc", ""), SU::npos);
    EXPECT_EQ(SU::lastSubstringPosition("ab", "abc"), SU::npos);
}

TEST(StringHelpersTest, TrimsWhiteSpace)
{
    // All six whitespace characters are skipped, and trailing space is kept.
    EXPECT_STREQ(SU::ltrim(" \t\n\v\f\rx y "), "x y ");
    char text[] = " \t x y \r\n";
    // trim works in place: it returns a pointer into the buffer and ends the text early inside it,
    // so the buffer must be writable.
    char* trimmed = SU::trim(text);
    EXPECT_STREQ(trimmed, "x y");
    EXPECT_EQ(trimmed, text + 3);
    char blank[] = " \t ";
    EXPECT_STREQ(SU::trim(blank), "");
    char empty[] = "";
    EXPECT_STREQ(SU::trim(empty), "");
}

TEST(StringHelpersTest, SplitsIntoRunsBetweenDelimiters)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* delimiters;
        V parts;
    };
    // Empty runs between delimiters are dropped. An empty delimiter set returns the whole text as
    // one part.
    const Case cases[] = {
        {"==a=b==", "=", V{"a", "b"}},
        {"level=3", "=", V{"level", "3"}},
        {"", "=", V{}},
        {"===", "=", V{}},
        {"a,b;;c", ",;", V{"a", "b", "c"}},
        {"abc", "", V{"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SU::splitString(c.text, std::string(c.delimiters)), c.parts);
    }
    EXPECT_EQ(SU::splitString("=a=", '='), V{"a"});
}

TEST(StringHelpersTest, BasePathKeepsTheLastSlash)
{
    // The result keeps the text up to and including the last slash. With no slash the result is
    // "".
    EXPECT_EQ(SU::basePath(std::string("levels/a/b.xml")), "levels/a/");
    EXPECT_EQ(SU::basePath(std::string("b.xml")), "");
    EXPECT_EQ(SU::basePath(std::string("/b.xml")), "/");

    char buffer[8] = "keep";
    // With no slash the buffer is left as it was. "levels/long/" would not fit in 8 bytes, so the
    // result ends at the last slash that fits: "levels/" plus its terminator fills all 8 bytes.
    EXPECT_STREQ(SU::basePath(buffer, sizeof buffer, "b.xml"), "keep");
    EXPECT_STREQ(SU::basePath(buffer, sizeof buffer, "ab/c"), "ab/");
    EXPECT_STREQ(SU::basePath(buffer, sizeof buffer, "levels/long/c"), "levels/");
}

TEST(StringHelpersTest, AppendStopsAtNullAndAtTheSize)
{
    char buffer[16] = "ab";
    // Entries are appended until a null one; "never" comes after the null and is not appended.
    EXPECT_STREQ(SU::append(buffer, sizeof buffer, {"c", "d", nullptr}), "abcd");
    EXPECT_STREQ(SU::append(buffer, sizeof buffer, {"e", nullptr, "never"}), "abcde");

    char small[5] = "ab";
    // With 5 bytes, "ab" grows only to "abcd" plus its terminator, so the rest of "cdefg" and all
    // of "h" are dropped.
    EXPECT_STREQ(SU::append(small, sizeof small, {"cdefg", "h"}), "abcd");
    char full[3] = {'x', 'y', 'z'}; // not terminated: cut to the size
    // The terminator goes into the last byte, so the result is cut to "xy" and "q" does not fit.
    EXPECT_STREQ(SU::append(full, sizeof full, {"q"}), "xy");
}

TEST(StringHelpersTest, DecodesUtf8)
{
    // When decoding fails, length keeps the sentinel 99, which shows it is written only on
    // success.
    constexpr uint32_t invalid = 0xFFFFFFFFu;
    constexpr unsigned untouched = 99;
    struct Case {
        const char* bytes;
        uint32_t code;
        unsigned length;
    };
    // The empty text decodes its terminator as code 0 with a length of 1.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"", 0, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xC2\x80", 0x80, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", invalid, untouched},     // overlong lead bytes
        {"\xC1\xBF", invalid, untouched},
        {"\xE2\x82 ", invalid, untouched},    // cut by a non-continuation byte
        {"\xE2\x82", invalid, untouched},     // cut by the end of the text
        {"\xF0\x9F\x98", invalid, untouched},
        {"\x80", invalid, untouched},         // a continuation byte first
        {"\xBF\x80", invalid, untouched},
        {"\xF8\x88\x80\x80\x80", invalid, untouched},
        {"\xFF", invalid, untouched},
        {"\xED\xA0\x80", 0xD800, 3},          // surrogates are not rejected
        {"\xF4\x90\x80\x80", 0x110000, 4},    // nor values beyond the last code point
        {"\xE0\x80\x80", 0, 3},               // nor overlong 3-byte forms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        unsigned length = untouched;
        EXPECT_EQ(SU::decodeUTF8Char(c.bytes, &length), c.code);
        EXPECT_EQ(length, c.length);
        // A null length pointer is accepted and yields the same code.
        EXPECT_EQ(SU::decodeUTF8Char(c.bytes, nullptr), c.code);
    }
}

TEST(StringHelpersTest, CommandLineNumbersMustBeWhole)
{
    unsigned value = 7;
    EXPECT_TRUE(SU::to(std::string("42"), value));
    EXPECT_EQ(value, 42u);
    // A failed parse leaves value at the 42 from the last success. Empty text, trailing
    // characters, a sign, leading space and a number too large for unsigned all fail.
    for (const char* bad : {"", "4x", "-1", " 4", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SU::to(std::string(bad), value));
        EXPECT_EQ(value, 42u);
    }
}

} // namespace
