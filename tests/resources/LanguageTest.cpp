// Languages: the ".strings" line rules read from real files, the manager's
// load and reconfigure, and the sample data's English table.
#define VARNEL_TEMP_DATA_ROOT_OWNER
#include "resources/TempDataRoot.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "resources/Language.h"
#include "resources/LanguageManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>

using namespace VRN;

namespace {

using Table = std::map<std::string, std::string>;

// Sets the project name "Proj" so that language files are looked up under Proj/languages in the
// temporary data root, and unloads every language before and after each test because the manager
// is a singleton shared across tests.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::setProjectName("Proj");
        languages->unloadAll();
    }
    void TearDown() override
    {
        languages->unloadAll();
        // A null name clears the project name again.
        System::setProjectName(nullptr);
    }

    // Writes the file of language `name` and loads the language.
    Language* loadWith(const char* name, const std::string& bytes)
    {
        // Written at the path translationPath forms for this name, so the load below reads exactly
        // these bytes.
        root.write(std::string("Proj/languages/") + name + ".strings", bytes);
        Language::Def def;
        // Languages are keyed by the symbol FixedSymbolize returns for the name.
        return languages->load(FixedSymbolize(name), &def);
    }

    const TempDataRoot& root = TempDataRoot::instance();
    LanguageManager* languages = Singleton<LanguageManager>::instance();
};

TEST_F(LanguageTest, FileNameIsTheProjectsLanguagesFolder)
{
    EXPECT_EQ(std::string(System::resourcePath()), root.path()) << "the suite's data folder must be in use";
    // The path is the data root, then Proj/languages/, then the name with ".strings"; with no
    // project name it is an empty string.
    EXPECT_EQ(LanguageManager::translationPath("English"), root.path() + "Proj/languages/English.strings");
    System::setProjectName(nullptr);
    EXPECT_EQ(LanguageManager::translationPath("English"), "");
}

TEST_F(LanguageTest, LineRules)
{
    struct Case {
        const char* what;
        const char* line;
        Table expected;
    };
    // From the cases: the text runs from after the "=" to the last ";" on the line, and its first
    // and last characters are dropped whatever they are, so xyz gives y. Inner quotes and
    // backslashes stay as written. A line whose first non-blank character is not a quote, or that
    // has no "=" or no ";", adds nothing.
    const Case cases[] = {
        {"plain", "\"Quit\" = \"Beenden\";", {{"Quit", "Beenden"}}},
        {"no blanks", "\"Quit\"=\"Beenden\";", {{"Quit", "Beenden"}}},
        {"blanks and tabs around", " \t\"Quit\" \t=\t \"Beenden\" \t; \t", {{"Quit", "Beenden"}}},
        {"semicolon inside the text", "\"a\" = \"x; y\";", {{"a", "x; y"}}},
        {"text after the last semicolon ignored", "\"a\" = \"x\"; trailing", {{"a", "x"}}},
        {"equals sign inside the text", "\"a\" = \"b = c\";", {{"a", "b = c"}}},
        {"inner quotes kept", "\"a\" = \"say \"hi\"\";", {{"a", "say \"hi\""}}},
        {"backslashes kept", "\"a\" = \"one\\ntwo\\\\\";", {{"a", "one\\ntwo\\\\"}}},
        {"only the outermost characters removed", "\"a\" = xyz;", {{"a", "y"}}},
        {"empty text", "\"a\" = \"\";", {{"a", ""}}},
        {"comment", "// \"a\" = \"b\";", {}},
        {"no leading quote", "a = \"b\";", {}},
        {"no equals sign", "\"a\" \"b\";", {}},
        {"no semicolon", "\"a\" = \"b\"", {}},
        {"empty line", "", {}},
    };
    for (const Case& c : cases) {
        // The same name each time; the unload below makes the next load read the new file.
        Language* language = loadWith("Case", c.line);
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->translations, c.expected) << c.what;
        languages->unload(FixedSymbolize("Case"));
    }
}

// Mended: the quotes are cut off only when there are two characters to cut.
TEST_F(LanguageTest, LinesTooShortAreSkippedAndLogged)
{
    struct Case {
        const char* line;
        const char* logged;
    };
    // Each bad line follows a good one, so the logged line number is 2 and the good line must
    // still be read.
    const Case cases[] = {
        {"\" = \"b\";", "line 2: the key is not quoted"},
        {"\"a\" = ;", "line 2: the text is not quoted"},
        {"\"a\" = x;", "line 2: the text is not quoted"},
        {"\"a;b\" = \"c\"", "line 2 has no \";\" after its \"=\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Language* language = loadWith("Short", std::string("\"keep\" = \"kept\";\n") + c.line);
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->translations, (Table{{"keep", "kept"}})) << c.line;
        // Messages name the file, then the line number.
        EXPECT_TRUE(log.contains(std::string("Short.strings ") + c.logged)) << c.line << "\n" << log.text();
        languages->unload(FixedSymbolize("Short"));
    }
}

TEST_F(LanguageTest, CarriageReturnLineEndsReadLikeNewlines)
{
    const std::string lines[] = {
        "// comment",
        "\"Paused\" = \"Pause\";",
        "",
        "\"Level %d\" = \"Stufe %d\";",
        "\"a\" = \"x; y\";",
    };
    // The two strings hold the same lines and differ only in their line ends.
    std::string unix;
    std::string windows;
    for (const std::string& line : lines) {
        unix += line + "\n";
        windows += line + "\r\n";
    }
    // The comment and the empty line add nothing, so three keys remain.
    const Table expected{{"Paused", "Pause"}, {"Level %d", "Stufe %d"}, {"a", "x; y"}};
    EXPECT_EQ(loadWith("Unix", unix)->translations, expected);
    EXPECT_EQ(loadWith("Windows", windows)->translations, expected);
    // Without a final line end, and behind a byte-order mark.
    EXPECT_EQ(loadWith("Bom", "\xEF\xBB\xBF\"Paused\" = \"Pause\";")->translations, (Table{{"Paused", "Pause"}}));
}

TEST_F(LanguageTest, LaterKeyWinsAndTranslateFallsBackToTheKey)
{
    // The key appears twice; the later line overwrites the earlier one.
    Language* language = loadWith("German", "\"Quit\" = \"Ende\";\n\"Quit\" = \"Beenden\";\n");
    EXPECT_EQ(language->translate("Quit"), "Beenden");
    // A key with no entry translates to itself.
    EXPECT_EQ(language->translate("Resume"), "Resume");
}

TEST_F(LanguageTest, TranslationAskingForOtherArgumentsIsLoggedAtLoad)
{
    LogCapture log;
    // The first text asks for a string where its key has an integer; the second swaps positions
    // with %2$d and %1$d but still takes two integers.
    loadWith("Mixed", "\"Level %d\" = \"Level %s\";\n\"Shards: %d of %d\" = \"%2$d/%1$d Splitter\";\n");
    EXPECT_TRUE(log.contains("the text of \"Level %d\" asks for other arguments than its key")) << log.text();
    EXPECT_FALSE(log.contains("Shards")) << "reordered positions ask for the same arguments";
}

TEST_F(LanguageTest, MissingFileLeavesAnEmptyTableSilently)
{
    // Removes any file left from another run, so the load below finds none.
    root.remove("Proj/languages/Nowhere.strings");
    LogCapture log;
    Language::Def def;
    Language* language = languages->load(FixedSymbolize("Nowhere"), &def);
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE(language->translations.empty());
    EXPECT_EQ(languages->getIfLoaded(FixedSymbolize("Nowhere")), language);
    EXPECT_EQ(log.text(), "");
}

TEST_F(LanguageTest, RequestedAgainRereadsTheFile)
{
    const char* english = FixedSymbolize("English");
    root.write("Proj/languages/English.strings", "\"a\" = \"1\";\n");
    // The request path: requestResource queues the name and processRequests loads it.
    languages->requestResource(english, new Language::Def());
    languages->processRequests();
    Language* language = languages->get(english);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->translate("a"), "1");

    root.write("Proj/languages/English.strings", "\"a\" = \"2\";\n");
    // A second request for a loaded name reads the file again into the same Language object.
    languages->requestResource(english, new Language::Def());
    languages->processRequests();
    EXPECT_EQ(languages->get(english), language) << "the same language, read again";
    EXPECT_EQ(language->translate("a"), "2");
}

TEST_F(LanguageTest, DefaultIsEnglishAndTheCurrentLanguageIsForgottenWhenUnloaded)
{
    // Asking for a language that is not loaded gives the default, English.
    EXPECT_STREQ(languages->defaultName, "English");
    Language* english = loadWith("English", "");
    Language* french = loadWith("French", "");
    EXPECT_EQ(languages->get(FixedSymbolize("Klingon")), english);

    languages->currentLanguage = french;
    // Unloading a language that is not current leaves the current one; unloading the current one,
    // or unloading all, resets it to null.
    languages->unload(FixedSymbolize("English"));
    EXPECT_EQ(languages->currentLanguage, french);
    languages->unload(FixedSymbolize("French"));
    EXPECT_EQ(languages->currentLanguage, nullptr);

    languages->currentLanguage = loadWith("English", "");
    languages->unloadAll();
    EXPECT_EQ(languages->currentLanguage, nullptr);
}

TEST_F(LanguageTest, ReaderTakesNothingFromTheElement)
{
    TiXmlElement element("language");
    element.SetAttribute("name", "English");
    element.SetAttribute("filename", "other.strings");
    // The def ignores the name and filename attributes, leaving scope null; a null element gives
    // no def at all.
    std::unique_ptr<Language::Def> def(languages->createDefFromXml(&element));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->scope, nullptr);
    EXPECT_EQ(languages->createDefFromXml(nullptr), nullptr);
}

// The sample data's table reads completely, and no text in it asks for
// other arguments than its key.
TEST(LanguageSampleDataTest, EnglishStringsRead)
{
    // Reads the file under the source tree's data folder, not the temporary root.
    const std::string path = std::string(VARNEL_SOURCE_DIR) + "/data/Skylume/languages/English.strings";
    std::unique_ptr<char[]> data;
    int size = 0;
    ASSERT_TRUE(File::load(path.c_str(), data, size)) << path;
    LogCapture log;
    Language language;
    // readStrings is given the buffer, its length and a path it uses only in its messages.
    language.readStrings(data.get(), static_cast<std::size_t>(size), path.c_str());
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(language.translate("Shards: %d of %d"), "Shards: %d of %d");
    EXPECT_EQ(language.translate("Press <buttonA> to fly"), "Press <buttonA> to fly");
    EXPECT_EQ(language.translate("thanksForPlaying"), "Thank you for playing Skylume!");
    EXPECT_EQ(language.translate("Player %d"), "Player %d");
    EXPECT_EQ(language.translate("connectGamepadsReminder"),
              "Connect more gamepads: this game needs at least two players");
    EXPECT_EQ(language.translate("Waiting for %u more gamepads: a match needs %u players"),
              "Waiting for %u more gamepads: a match needs %u players");
    EXPECT_EQ(language.translations.size(), 29u)
        << "seven game texts, the six captions of the head-up display showcase, the thank-you text and the "
           "front end's fifteen";
}

} // namespace
