// LocalizedString: translation through the current language and formatting
// of texts that come from data, which never reach printf unchecked.
#include "resources/LocalizedString.h"

#include "core/Singleton.h"
#include "resources/Language.h"
#include "resources/LanguageManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace VRN;

namespace {

class LocalizedStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        language.translations = {
            {"Level %d", "Stufe %d"},
            {"Shards: %d of %d", "%2$d Splitter, %1$d gefunden"},
            {"Score %d", "Punkte %s"},    // asks for a text where the key has a number
            {"Hello", "Hallo %s"},        // asks for an argument the key does not
            {"Done", "100%% fertig"},
            {"Ratio %.2f", "Quote %5.1f"}, // other precision, same argument
        };
        languages->currentLanguage = &language;
    }
    void TearDown() override { languages->currentLanguage = nullptr; }

    Language language;
    LanguageManager* languages = Singleton<LanguageManager>::instance();
};

TEST_F(LocalizedStringTest, TranslatesThenFormats)
{
    EXPECT_EQ(LocalizedString("Level %d", 3), "Stufe 3");
    EXPECT_EQ(LocalizedString("Shards: %d of %d", 2, 5), "5 Splitter, 2 gefunden");
    EXPECT_EQ(LocalizedString("Done"), "100% fertig");
    EXPECT_EQ(LocalizedString("Ratio %.2f", 1.3), "Quote   1.3");
    // Not in the table: the key itself is the format, and "%d" consumes.
    EXPECT_EQ(LocalizedString("Lives: %d", 4), "Lives: 4");
    EXPECT_EQ(LocalizedString(std::string("Untranslated")), "Untranslated");
}

// Mended: a translation that asks for other arguments than its key would
// read what the caller never passed; the key is used instead.
TEST_F(LocalizedStringTest, TranslationWithOtherConversionsUsesTheKey)
{
    LogCapture log;
    EXPECT_EQ(LocalizedString("Score %d", 42), "Score 42");
    EXPECT_EQ(LocalizedString("Hello"), "Hello");
    EXPECT_EQ(log.text(), "") << "reported when the file is read, not per call";
}

TEST_F(LocalizedStringTest, NoCurrentLanguageFormatsTheKey)
{
    languages->currentLanguage = nullptr;
    EXPECT_EQ(LocalizedString("Level %d", 7), "Level 7");
}

TEST(FormatTextTest, ConversionsOfEveryKind)
{
    struct Case {
        std::string expected;
        std::string actual;
    };
    int value = 0;
    const Case cases[] = {
        {"-12|+7|0042|  ab|ff|FF|17|x",
         LocalizedString("%d|%+d|%04d|%4s|%x|%X|%o|%c", -12, 7, 42, "ab", 255u, 255, 15, 'x')},
        {"1.50|2.5e+00|3|-5", LocalizedString("%.2f|%.1e|%g|%hd", 1.5, 2.5f, 3.0, static_cast<short>(-5))},
        {"18446744073709551615|-1", LocalizedString("%llu|%ld", UINT64_MAX, -1L)},
        {"text std|(null)", LocalizedString("%s %s|%s", "text", std::string("std"), static_cast<const char*>(nullptr))},
        {"b a", LocalizedString("%2$s %1$s", "a", "b")},
        {"1 true", LocalizedString("%d %s", true, "true")},
        {"%", LocalizedString("%%")},
        {"%-3s|", LocalizedString("%-3s|")},
        {"ab |", LocalizedString("%-3s|", "ab")},
        {std::string(9998, ' ') + "7|", LocalizedString("%9999d|", 7)}, // the widest width accepted
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(LocalizedString("%p", &value).rfind("0x", 0), 0u);
}

// Texts from data that do not fit the arguments: never undefined, each
// such conversion is shown as written, and the text is reported once.
TEST(FormatTextTest, MismatchesAreWrittenAsTheyStand)
{
    struct Case {
        const char* format;
        std::string actual;
        std::string expected;
    };
    clearFormatReports();
    LogCapture log;
    const Case cases[] = {
        {"missing %s argument", LocalizedString("missing %s argument"), "missing %s argument"},
        {"%s of a number", LocalizedString("%s of a number", 3), "%s of a number"},
        {"%d of a text", LocalizedString("%d of a text", "x"), "%d of a text"},
        {"%f of an int", LocalizedString("%f of an int", 1), "%f of an int"},
        {"%n written", LocalizedString("%n written", &log), "%n written"},
        {"%*d star", LocalizedString("%*d star", 3, 4), "%*d star"},
        {"trailing %", LocalizedString("trailing %"), "trailing %"},
        {"100% sure", LocalizedString("100% sure"), "100% sure"},
        {"%99999d wide", LocalizedString("%99999d wide", 1), "%99999d wide"},
        {"%3$d third", LocalizedString("%3$d third", 1, 2), "%3$d third"},
        {"%d and %d", LocalizedString("%d and %d", 1), "1 and %d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.format;
        EXPECT_TRUE(log.contains(std::string("\"") + c.format + "\" does not fit its arguments")) << c.format;
    }
    log.clear();
    EXPECT_EQ(LocalizedString("missing %s argument"), "missing %s argument");
    EXPECT_EQ(log.text(), "") << "one report per text";
}

TEST(FormatTextTest, SameConversions)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Level %d", "Stufe %i", true},
        {"%d of %d", "%2$d/%1$d", true},
        {"%.2f", "%8.3e", true},
        {"%c", "%d", true},
        {"100%%", "100 %%", true},
        {"no conversion", "100% sure", false},
        {"%d", "%s", false},
        {"%d", "%d %d", false},
        {"%d", "%u", true},
        {"%s", "%p", false},
        {"%s", "%n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameConversions(c.a, c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
