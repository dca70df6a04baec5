/*
 * Tests how ConfigurationManager reads configuration XML into groups and entries, binds entries to
 * reflected properties of a Settings object, and reports values it cannot use. Each test gets a
 * fresh manager: SetUp calls init, and TearDown calls shutdown and then clears symbols. The
 * Settings property table is registered once for the whole suite. The read helper parses one text
 * with TinyXML and gives the first element inside the root to parseScene, together with a scope
 * symbol. Each call stands for one file of a level load.
 */
#include "core/ConfigurationManager.h"
#include "core/Symbols.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReference.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace VRN;

namespace {

// An object with reflected properties to bind entries to.
struct Settings {
    float scale = 1.0f;
    bool flag = false;
    uint32_t count = 7;
    std::string title;
    float speed() const { return m_speed; }
    // The setter clamps negative values to zero, which lets a test show that writes to a bound
    // entry go through the property.
    void setSpeed(float value) { m_speed = value < 0 ? 0 : value; }
    float m_speed = 3.0f;
};

void registerSettings()
{
    // The PropertyManager is a process-wide singleton whose tables outlive each test, so a second
    // call returns as soon as the scale property exists.
    if (Singleton<PropertyManager>::instance()->get("ConfigSettings", "scale"))
        return;
    // "ConfigSettings" is the prefix of the "ConfigSettings.name" paths the tests bind entries to;
    // speed goes through its getter and setter.
    PropertyTable<Settings>("ConfigSettings")
        .member(&Settings::scale, PropertyType::f32, "scale", 1.0f)
        .member(&Settings::flag, PropertyType::boolType, "flag", false)
        .member(&Settings::count, PropertyType::u32, "count", 7u)
        .member(&Settings::title, PropertyType::string, "title", std::string())
        .readWrite<&Settings::speed, &Settings::setSpeed>(PropertyType::f32, "speed", 3.0f, "min=0");
}

class Configuration : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerSettings(); }

    void SetUp() override { config.init(); }
    void TearDown() override
    {
        config.shutdown();
        // Symbols are cleared after shutdown, so the keys one test symbolizes do not carry into
        // the next.
        ClearSymbols();
    }

    // Parses one configuration file's text with the given scope.
    void read(const char* xml, const char* scope)
    {
        TiXmlDocument document;
        document.Parse(xml, nullptr, TIXML_ENCODING_UTF8);
        // An ASSERT inside a void helper returns only from read, so a parse error ends this helper
        // and reports its description while the test goes on.
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        config.parseScene(document.RootElement()->FirstChildElement(), scope);
    }

    // A missing key gives getEntry's null, and getValue turns null into empty text.
    std::string text(const char* key, const char* group = nullptr)
    {
        return config.getValue(config.getEntry(key, group));
    }

    ConfigurationManager config;
    Settings settings;
};

// A level load reads global, project, environment, level, then the user file:
// the first file that defines an entry wins; later files only add.
TEST_F(Configuration, FirstDefinitionWinsAcrossTheLevelFiles)
{
    struct File {
        const char* scope;
        const char* xml;
    } files[] = {
        {"global", "<c><timeScale value='1'/></c>"},
        {"project", "<c><timeScale value='9'/><gravity value='0 -10'/></c>"},
        {"forest", "<c><gravity value='0 -3'/><fog value='0.5'/></c>"},
        {"level", "<c><timeScale value='2'/><fog value='0.9'/><bpm value='120'/></c>"},
        {"user", "<c><timeScale value='5'/><bpm value='60'/><volume value='0.8'/></c>"},
    };
    // timeScale is bound before any file is read, so the global file's 1 reaches scale, and the
    // project, level and user values for it are ignored.
    config.addConfigurationProperty("timeScale", "ConfigSettings.scale", &settings, nullptr, true, true);
    // Files are read in load order, each with its own scope symbol, which each new entry records
    // as its definer.
    for (const File& file : files)
        read(file.xml, FixedSymbolize(file.scope));

    // Trace for fog: forest defines 0.5 first, so the level's 0.9 is dropped and the forest scope
    // stays. volume appears only in the user file, so it is added there.
    struct Expected {
        const char* key;
        const char* text;
        const char* scope;
    } expected[] = {
        {"gravity", "0 -10", "project"},
        {"fog", "0.5", "forest"},
        {"bpm", "120", "level"},
        {"volume", "0.8", "user"},
    };
    for (const Expected& e : expected) {
        ConfigurationManager::Entry* entry = config.getEntry(e.key);
        ASSERT_NE(entry, nullptr) << e.key;
        EXPECT_EQ(config.getValue(entry), e.text) << e.key;
        EXPECT_EQ(entry->scope, FixedSymbolize(e.scope)) << e.key;
    }
    EXPECT_FLOAT_EQ(settings.scale, 1.0f) << "the bound property follows the global file";
    EXPECT_EQ(config.getEntry("timeScale")->scope, Symbols::global);
}

TEST_F(Configuration, NestedGroupsBecomeTopLevelGroups)
{
    // Each element with children becomes a group named after its tag. The inner group stands at
    // top level, not under camera1, and top, directly under the root element, goes to the root
    // group.
    read("<config>"
         "  <camera1><zoom value='2'/><inner><depth value='4'/></inner></camera1>"
         "  <top value='t'/>"
         "</config>",
         Symbols::level);
    ASSERT_NE(config.getGroup("camera1"), nullptr);
    ASSERT_NE(config.getGroup("inner"), nullptr);
    EXPECT_EQ(text("zoom", "camera1"), "2");
    EXPECT_EQ(text("depth", "inner"), "4");
    EXPECT_FALSE(config.hasEntry("depth", "camera1"));
    EXPECT_FALSE(config.hasEntry("inner", "camera1")) << "a group element is not an entry";
    EXPECT_EQ(text("top"), "t");
    EXPECT_EQ(config.getEntry("top")->group, config.rootGroup());
}

TEST_F(Configuration, ClearKeepsBoundKeptEntriesAndTheRootGroup)
{
    // timeScale and count are bound with true as the last argument and survive clear(true); speed,
    // bound with false, and its camera1 group do not.
    config.addConfigurationProperty("timeScale", "ConfigSettings.scale", &settings, nullptr, true, true);
    config.addConfigurationProperty("count", "ConfigSettings.count", &settings, "music", false, true);
    config.addConfigurationProperty("speed", "ConfigSettings.speed", &settings, "camera1", false, false);
    read("<c><timeScale value='0.5'/><fog value='1'/><music><count value='3'/></music>"
         "<debugDraw><drawShapes value='true'/></debugDraw></c>",
         Symbols::level);

    // clear(true) drops the file-only entries and groups, such as fog and debugDraw, and resets
    // each kept entry's scope to null.
    config.clear(true);
    ASSERT_NE(config.getEntry("timeScale"), nullptr);
    EXPECT_EQ(config.getEntry("timeScale")->scope, nullptr) << "the next level may define it again";
    EXPECT_NE(config.getEntry("count", "music"), nullptr);
    EXPECT_EQ(config.getEntry("fog"), nullptr);
    EXPECT_EQ(config.getGroup("debugDraw"), nullptr);
    EXPECT_EQ(config.getGroup("camera1"), nullptr);
    EXPECT_FLOAT_EQ(settings.scale, 0.5f) << "the property keeps its last value";

    // The next level's file defines the kept entry afresh.
    read("<c><timeScale value='2'/></c>", Symbols::global);
    EXPECT_FLOAT_EQ(settings.scale, 2.0f);

    // clear(false) removes even the kept entries and their groups, leaving only the root group,
    // which can still be found under the name "root".
    config.clear(false);
    EXPECT_EQ(config.getEntry("timeScale"), nullptr);
    EXPECT_EQ(config.getGroup("music"), nullptr);
    EXPECT_EQ(config.getGroup("root"), config.rootGroup());
    EXPECT_NE(config.rootGroup(), nullptr);
}

TEST_F(Configuration, BoundPropertiesFollowTheirEntries)
{
    // Bound before the files: the first file's text goes into the property.
    config.addConfigurationProperty("speed", "ConfigSettings.speed", &settings, nullptr, false, true);
    // speed was bound with no value, so the first file's 4.5 goes through setSpeed; late, not yet
    // bound, is kept as text.
    read("<c><speed value='4.5'/><late value='0.25'/></c>", Symbols::level);
    EXPECT_FLOAT_EQ(settings.speed(), 4.5f);

    // Bound after the files: the entry's text is pushed at once.
    config.addConfigurationProperty("late", "ConfigSettings.scale", &settings, nullptr, false, false);
    EXPECT_FLOAT_EQ(settings.scale, 0.25f);

    // Reads and writes of a bound entry go through the property.
    settings.setSpeed(6.0f);
    // Both the typed read and the text read see 6, set outside the manager, so a bound entry's
    // value is read back from the property.
    EXPECT_FLOAT_EQ(config.getValue<float>("speed"), 6.0f);
    EXPECT_EQ(std::stof(text("speed")), 6.0f);
    // The text "-2" is parsed and handed to setSpeed, which clamps it to 0.
    config.setValue(config.getEntry("speed"), "-2");
    EXPECT_FLOAT_EQ(settings.speed(), 0.0f) << "the setter's own rule applies";

    EXPECT_EQ(config.getEntry("speed")->property->object, &settings);
    EXPECT_EQ(config.getEntry("speed")->property->name, FixedSymbolize("speed"));
}

TEST_F(Configuration, TypedReadsOfTextAndMissingEntries)
{
    read("<c><a value='true'/><b value='True'/><c value='1'/><f value='2.5'/><n value='42'/></c>",
         Symbols::level);
    EXPECT_TRUE(config.getValue<bool>("a"));
    EXPECT_FALSE(config.getValue<bool>("b")) << "only the text \"true\" is true";
    EXPECT_FALSE(config.getValue<bool>("c"));
    EXPECT_FLOAT_EQ(config.getValue<float>("f"), 2.5f);
    EXPECT_EQ(config.getValue<uint32_t>("n"), 42u);

    // Missing keys or groups read as false or zero.
    EXPECT_FALSE(config.getValue<bool>("missing"));
    EXPECT_EQ(config.getValue<float>("missing", "noGroup"), 0.0f);
    EXPECT_EQ(config.getValue<uint32_t>("missing"), 0u);
    EXPECT_EQ(config.getGroup("noGroup"), nullptr) << "reads create nothing";

    // A bound entry read as another type goes through its text.
    config.addConfigurationProperty("n", "ConfigSettings.count", &settings, nullptr, false, false);
    // Binding an entry that already has text pushes 42 into count at once; the float read then
    // gives 42.0.
    EXPECT_EQ(settings.count, 42u);
    EXPECT_EQ(config.getValue<uint32_t>("n"), 42u);
    EXPECT_FLOAT_EQ(config.getValue<float>("n"), 42.0f);
}

TEST_F(Configuration, SetValueGivesAnUndefinedEntryTheUserScope)
{
    ConfigurationManager::Entry* entry = config.createEntry("volume", "sound", nullptr, false, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->scope, Symbols::user) << "code-created entries count as the user's";

    config.addConfigurationProperty("bound", "ConfigSettings.scale", &settings, nullptr, false, false);
    ConfigurationManager::Entry* bound = config.getEntry("bound");
    // A bound entry has no scope until something defines it, and setValue makes it the user's.
    EXPECT_EQ(bound->scope, nullptr);
    config.setValue(bound, "3");
    EXPECT_EQ(bound->scope, Symbols::user);
    EXPECT_FLOAT_EQ(settings.scale, 3.0f);

    // Defined by the user, so the files of a later level load are ignored.
    read("<c><bound value='8'/></c>", Symbols::global);
    EXPECT_FLOAT_EQ(settings.scale, 3.0f);
}

TEST_F(Configuration, EntryLookupAndRemoval)
{
    read("<c><group show='true'><k value='v' show='true'/><j value='w'/></group></c>", Symbols::level);
    ConfigurationManager::Entry* k = config.getEntry("k", "group");
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->show);
    EXPECT_FALSE(config.getEntry("j", "group")->show) << "the group's attributes are not read";
    // The value symbol compares equal to Symbolize of the text; a null entry gives a null symbol
    // and empty text.
    EXPECT_EQ(config.getValueSymbol(k), Symbolize("v"));
    EXPECT_EQ(config.getValueSymbol(nullptr), nullptr);
    EXPECT_EQ(config.getValue(nullptr), "");

    // Removing twice, or from a group that does not exist, does nothing and creates no group.
    config.removeValue("k", "group");
    config.removeValue("k", "group");
    config.removeValue("k", "absent");
    EXPECT_FALSE(config.hasEntry("k", "group"));
    EXPECT_NE(config.getGroup("group"), nullptr);
    EXPECT_EQ(config.getGroup("absent"), nullptr);
    config.removeValue("j", "group");
    EXPECT_NE(config.getGroup("group"), nullptr) << "an emptied group stays";
}

TEST_F(Configuration, BadDataIsLoggedWithItsFallback)
{
    LogCapture log;
    read("<c><noValue/><pct value='%s%n%s'/></c>", Symbols::level);
    // The missing value attribute is logged with its group and line, and the entry is kept with
    // empty text.
    EXPECT_TRUE(log.contains("entry \"noValue\" of group \"root\" (line 1) has no value"));
    EXPECT_EQ(text("noValue"), "");
    EXPECT_EQ(text("pct"), "%s%n%s") << "values are data, never a format";

    // An unknown property path is logged, but an entry still comes back with a null property and
    // then holds plain text.
    ConfigurationManager::Entry* entry =
        config.addConfigurationProperty("ghost", "Nobody.nothing", &settings, nullptr, true, true);
    EXPECT_TRUE(log.contains("no property \"Nobody.nothing\" to bind to \"ghost\""));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->property, nullptr);
    config.setValue(entry, "still a value");
    EXPECT_EQ(text("ghost"), "still a value");
}

// Entries pass the door every value from data passes, bound or read: a text
// that is not a value of its type, or not finite, is said once with its
// file, row, group and key, and what reads it keeps its own value.
TEST_F(Configuration, ValuesPassTheDoorWithTheirFileAndRow)
{
    // speed is bound before the file and late only after it, so bad text meets a bound entry both
    // during the read and at bind time.
    config.addConfigurationProperty("speed", "ConfigSettings.speed", &settings, nullptr, false, false);
    LogCapture log;
    {
        // The ReadingFile names the file only while it lives, yet late's message, written after
        // this scope ends, still cites the file and row 3, so the entry keeps where its text came
        // from.
        const CheckedParse::ReadingFile reading("levels/x.config.xml");
        // Each element starts on its own line, so speed is row 2, late row 3, f row 4, and
        // camera1's children row 5, as the expected messages say.
        read("<c>\n<speed value='fast'/>\n<late value='nan'/>\n<f value='2.5x'/>\n"
             "<camera1><position value='inf 9'/><size value='240 135'/></camera1>\n</c>",
             Symbols::level);
    }
    config.addConfigurationProperty("late", "ConfigSettings.scale", &settings, nullptr, false, false);
    // "fast" is rejected, so speed keeps 3. nan is rejected when late is bound, so scale keeps 1,
    // and f reads as 0 because "2.5x" is not a number.
    EXPECT_FLOAT_EQ(settings.speed(), 3.0f);
    EXPECT_FLOAT_EQ(settings.scale, 1.0f);
    EXPECT_EQ(config.getValue<float>("f"), 0.0f);

    glm::vec2 position(1.0f, 2.0f);
    glm::vec2 size(0.0f);
    // Reading position twice shows that the target keeps (1, 2) each time and, through the check
    // below, that the failure is logged only once.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(config.read(config.getEntry("position", "camera1"), PropertyType::V2f, &position));
        EXPECT_EQ(position, glm::vec2(1.0f, 2.0f));
    }
    EXPECT_TRUE(config.read(config.getEntry("size", "camera1"), PropertyType::V2f, &size));
    EXPECT_EQ(size, glm::vec2(240.0f, 135.0f));
    EXPECT_FALSE(config.read(config.getEntry("absent", "camera1"), PropertyType::V2f, &size));
    EXPECT_EQ(size, glm::vec2(240.0f, 135.0f));

    // 1e39 is beyond the float range and becomes infinity, which is reported with setValue as its
    // origin instead of a file and row.
    config.setValue(config.getEntry("speed"), "1e39");
    EXPECT_FLOAT_EQ(settings.speed(), 3.0f);

    const char* const lines[] = {
        "Configuration \"root\": \"speed\" \"fast\" is not a number; 3 is used (\"levels/x.config.xml\" row 2)\n",
        "Configuration \"root\": \"late\" nan is not finite; 1 is used (\"levels/x.config.xml\" row 3)\n",
        "Configuration \"root\": \"f\" \"2.5x\" is not a number; 0 is used (\"levels/x.config.xml\" row 4)\n",
        ("Configuration \"camera1\": \"position\" (inf, 9) is not finite; (1, 2) is used "
         "(\"levels/x.config.xml\" row 5)\n"),
        "Configuration \"root\": \"speed\" inf is not finite; 3 is used (set by ConfigurationManager::setValue)\n",
    };
    // find equal to rfind means each message occurs in the log exactly once.
    for (const char* line : lines) {
        const std::string& text = log.text();
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
        EXPECT_EQ(text.find(line), text.rfind(line)) << "once: " << line << text;
    }
}

TEST_F(Configuration, LongValuesAreKeptWholeThroughBoundProperties)
{
    config.addConfigurationProperty("title", "ConfigSettings.title", &settings, nullptr, false, false);
    // A 10000-character value checks that the text is not cut short on its way into the bound
    // string or back out.
    const std::string longText(10000, 'x');
    const std::string xml = "<c><title value='" + longText + "'/></c>";
    read(xml.c_str(), Symbols::level);
    EXPECT_EQ(settings.title, longText);
    EXPECT_EQ(text("title"), longText);
}

TEST(ConfigurationInit, SeedsTheRandomGeneratorWithWholeSeconds)
{
    // The clock reads 1234.75 seconds; init seeds rand with the whole seconds, 1234, so its first
    // number matches the first after srand(1234).
    FakeClock clock(1234.75);
    ConfigurationManager config;
    config.init();
    const int first = std::rand();
    std::srand(1234);
    EXPECT_EQ(first, std::rand());
    EXPECT_NE(config.rootGroup(), nullptr);
    EXPECT_EQ(config.rootGroup()->name, FixedSymbolize("root"));
    config.shutdown();
    // Seed 1 is the standard default, so later tests see the usual sequence.
    std::srand(1);
}

} // namespace
