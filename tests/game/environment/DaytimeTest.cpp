// The hour of day and the colour grade it gives: the curve texts, the start
// hour, the fade with its end event, the cycle on real time, and what is
// missing from the level. The post-process components are real; their values
// are read through their properties.
#include "environment/Daytime.h"
#include "environment/EnvironmentEvents.h"
#include "session/SessionManager.h"

#include "components/rendering/shaders/ColorTemperature.h"
#include "components/rendering/shaders/Exposure.h"
#include "components/rendering/shaders/HueShiftLigthness.h"
#include "components/rendering/shaders/Noise.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/actions/ActionManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "support/ComponentXml.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VRN;
using VarnelGames::Daytime;
using VarnelGames::SessionManager;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;

namespace {

// Preset into a post-process property before a write; reading it back means the Daytime wrote
// nothing there. No expected value in these cases equals it.
constexpr float untouched = -7.0f;

// Fake clock for each test: real time always advances, game time only while unpaused, and every
// frame counts as a sixtieth of a second.
class DayClock final : public GameClock {
public:
    // Game time is kept as a double and narrowed to float when read.
    float currentTime() const override { return static_cast<float>(game); }
    double frameTime() const override { return 1.0 / 60.0; }
    bool isPaused() const override { return paused; }
    void setPaused(bool on) override { paused = on; }
    double realTime() const override { return real; }

    double game = 0.0;
    double real = 0.0;
    bool paused = false;
};

// Builds a small level by hand: a "postprocessing" node with real grade components and a "daytime"
// node, run through the load stages and driven frame by frame on the fake clock.
class DaytimeTest : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        // Installed before any component is built, so the Daytime reads this clock; TearDown
        // uninstalls it with nullptr.
        GameClock::install(&clock);
        Singleton<PropertyReferenceManager>::instance()->init();
        Singleton<ConfigurationManager>::instance()->init();
        // Leftover actions are killed and one update runs, so no tween from an earlier test ticks
        // in this one.
        actions()->killAll();
        actions()->update();
    }

    void TearDown() override
    {
        actions()->killAll();
        clearScene();
        Singleton<EventManager>::instance()->clear();
        Singleton<PropertyReferenceManager>::instance()->clear();
        Singleton<ConfigurationManager>::instance()->clear(true);
        // Only the stored area hours are cleared, so no hour reached in one test is restored in
        // the next.
        Singleton<SessionManager>::instance()->areaDaytimes.clear();
        GameClock::install(nullptr);
        // Symbols are cleared last, after the scene, events and configuration that used them are
        // gone.
        ClearSymbols();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }

    // Parses the text and hands the root's first child element to the configuration as the scene
    // "level"; a failed parse returns from this helper only, not from the test.
    static void configure(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_NE(document.RootElement(), nullptr) << xml;
        Singleton<ConfigurationManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "level");
    }

    // The node "postprocessing" with the four components (or those given),
    // and the node "daytime"; the stages of a level load run over both.
    Daytime* level(const std::string& daytimeXml,
                   const std::vector<std::string>& post = {"<Exposure/>", "<ColorTemperature/>",
                                                           "<HueShiftLigthness/>", "<Noise/>"},
                   bool withPostprocessing = true)
    {
        // With withPostprocessing false the member stays as it was (each caller resets it to
        // nullptr), so value() and preset() cannot be used.
        if (withPostprocessing) {
            postprocessing = make("postprocessing");
            for (const std::string& xml : post) {
                // rfind with position 0 is a prefix test; an entry matching none of the four tags
                // adds nothing.
                if (xml.rfind("<Exposure", 0) == 0)
                    TestSupport::addFromXml<Exposure>(postprocessing, xml.c_str());
                else if (xml.rfind("<ColorTemperature", 0) == 0)
                    TestSupport::addFromXml<ColorTemperature>(postprocessing, xml.c_str());
                else if (xml.rfind("<HueShiftLigthness", 0) == 0)
                    TestSupport::addFromXml<HueShiftLigthness>(postprocessing, xml.c_str());
                else if (xml.rfind("<Noise", 0) == 0)
                    TestSupport::addFromXml<Noise>(postprocessing, xml.c_str());
            }
        }
        Node* node = make("daytime");
        auto* daytime = TestSupport::addFromXml<Daytime>(node, daytimeXml.c_str());
        // At each stage the postprocessing node runs before the daytime node, so by every stage
        // the grade components have gone through it before the Daytime does.
        for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED}) {
            if (postprocessing)
                postprocessing->callInit(nullptr, stage);
            node->callInit(nullptr, stage);
        }
        return daytime;
    }

    float value(const char* type, const char* property) const
    {
        // -1000 is returned when the property cannot be read, next to the failed expectation.
        float out = -1000.0f;
        EXPECT_TRUE(postprocessing->getPropertyValue(type, property, &out)) << type << "." << property;
        return out;
    }
    void preset(const char* type, const char* property, float v) const
    {
        EXPECT_TRUE(postprocessing->setPropertyValue(type, property, &v));
    }
    static void setCurve(Daytime* daytime, const char* property, const char* text)
    {
        // Curve texts go in as symbols through the owner's property under Daytime's type name, the
        // way level data sets them.
        EXPECT_TRUE(daytime->owner->setProperty(daytime->_info.name, property, Symbolize(text)));
    }

    // One frame as the engine runs it: the frame's stages, then the actions.
    void frame(const std::vector<Daytime*>&, double dt = 1.0 / 60.0)
    {
        // Real time advances on every frame and game time only while unpaused; the stages run
        // before the actions, which is why a tween's write shows in the grade a frame later.
        clock.real += dt;
        if (!clock.paused)
            clock.game += dt;
        TestSupport::engineFrameStages();
        actions()->update();
    }

    DayClock clock;
    Node* postprocessing = nullptr;
};

// ---- Curves ----------------------------------------------------------------

TEST_F(DaytimeTest, EachCurveWritesTheSegmentsThatCoverTheHour)
{
    // A curve text is "hours,values,exponents": "6 18,1 3,1" at 12 lies halfway from 1 to 3,
    // giving 2; "0 12 24,0 1 0,2 2" at 6 gives 1 * (6/12)^2 = 0.25 and at 18 gives 1 - 0.25 =
    // 0.75; hours outside every segment, or a reversed pair such as "18 6", write nothing; a
    // zero-length segment at its hour writes its end value.
    const struct {
        const char* text;
        float hour;
        float expected; // `untouched`: nothing written
    } cases[] = {
        {"6 18,1 3,1", 12.0f, 2.0f},
        {"6 18,1 3,1", 6.0f, 1.0f},
        {"6 18,1 3,1", 18.0f, 3.0f},
        {"6 18,1 3,1", 5.0f, untouched},
        {"6 18,1 3,1", 19.0f, untouched},
        {"0 12 24,0 1 0,2 2", 6.0f, 0.25f},
        {"0 12 24,0 1 0,2 2", 12.0f, 1.0f},
        {"0 12 24,0 1 0,2 2", 18.0f, 0.75f},
        {"0 12 24,0 1 0,1 0", 11.0f, 11.0f / 12.0f},
        {"0 12 24,0 1 0,1 0", 12.0f, 0.0f},
        {"0 12 24,0 1 0,1 0", 13.0f, 0.0f},
        {"0 12 24,0 1 0,1 0", 24.0f, 0.0f},
        {"18 6,1 3,1", 12.0f, untouched},
        {"12 12,1 3,1", 12.0f, 3.0f},
        {"0 24,1 3,1", 25.0f, untouched},
        {" 0 24 , 2 4 , 1 ", 12.0f, 3.0f},
    };
    // Each case gets a fresh level, and the scene is torn down afterwards, with postprocessing
    // reset so level() makes a new node.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" at " << c.hour);
        Daytime* daytime = level("<Daytime/>");
        setCurve(daytime, "exposureParameters", c.text);
        preset("Exposure", "exposure", untouched);
        daytime->setDaytime(c.hour);
        EXPECT_FLOAT_EQ(value("Exposure", "exposure"), c.expected);
        // TearDown then SetUp inside the body give each case a clean scene; the framework still
        // runs TearDown once after the test.
        TearDown();
        SetUp();
        postprocessing = nullptr;
    }
}

// The gamma curve starts as the flat "0 24,5 5,1", which gives 5 at noon; a misshapen text is
// logged and leaves that 5, a valid one replaces it, and "12,1,," leaves no segment, so nothing is
// written.
TEST_F(DaytimeTest, AMisshapenTextKeepsTheCurveAndAnEmptyThirdPartClearsIt)
{
    const struct {
        const char* text;
        float expected; // at hour 12, after "0 24,5 5,1"
        bool logged;
    } cases[] = {
        {"0 24,5 9", 5.0f, true},         // two parts
        {"0 12 24,5 9,1 1", 5.0f, true},  // two values for three hours
        {"0 24,5 9,1 1", 5.0f, true},     // as many exponents as hours
        {"12,1,", 5.0f, true},            // one trailing comma: two parts
        {"0,1,2,3", 5.0f, true},          // four parts
        {"0 24,7 7,1", 7.0f, false},      // written again: replaced
        {"12,1,,", untouched, false},     // an empty third part: one hour, no segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Daytime* daytime = level("<Daytime/>");
        setCurve(daytime, "gammaParameters", "0 24,5 5,1");
        // The capture starts after the first, valid text, so only the second write's log is
        // checked.
        LogCapture log;
        setCurve(daytime, "gammaParameters", c.text);
        preset("Exposure", "gamma", untouched);
        daytime->setDaytime(12.0f);
        EXPECT_FLOAT_EQ(value("Exposure", "gamma"), c.expected);
        EXPECT_EQ(log.text().find("keeps its segments") != std::string::npos, c.logged) << log.text();
        TearDown();
        SetUp();
        postprocessing = nullptr;
    }
}

// readCurve fills three vectors from one text; the hours are compared only for texts it accepts.
TEST_F(DaytimeTest, CurveTextsReadANumberAtEveryBlank)
{
    const struct {
        const char* text;
        bool valid;
        std::vector<float> hours;
    } cases[] = {
        {"0 12 24,0 1 0,2 2", true, {0, 12, 24}},
        {"0  12,0 1 1,1 1", true, {0, 12, 12}}, // two blanks: the next number twice
        {"0 x 24,0 1 0,1 1", true, {0, 0, 24}}, // no number reads 0
        {"12,1,", false, {}},
        {"12,1,,", true, {12}},
        {",,", false, {}},
        {",,,", false, {}},
        {"", false, {}},
    };
    // "0  12" reads a number at each of its two blanks, so 12 is read twice and three hours come
    // out of two written numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<float> hours, values, exponents;
        EXPECT_EQ(Daytime::readCurve(c.text, hours, values, exponents), c.valid);
        if (c.valid) {
            EXPECT_EQ(hours, c.hours);
        }
    }
}

// A decimal comma in the process's locale does not change what the data says.
TEST_F(DaytimeTest, CurveNumbersKeepTheirDecimalPointUnderAGermanLocale)
{
    // The folder name carries the process id, so parallel runs do not share a locale folder.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/daytime-locale-" +
                               std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // localedef builds the German locale into the folder; if it fails, the folder is removed and
    // the test skipped.
    const std::string command = "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    // LOCPATH is saved here and restored below, whether or not it was set before.
    const char* oldLocpath = std::getenv("LOCPATH");
    const std::string savedLocpath = oldLocpath ? oldLocpath : "";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no German locale can be made here";
    }
    setenv("LOCPATH", folder.c_str(), 1);
    // With LOCPATH on the folder, setlocale can load the locale just built.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (german) {
        // Confirms the locale really uses a decimal comma: strtod stops at the '.', reading 0.
        EXPECT_EQ(std::strtod("0.5", nullptr), 0.0) << "the locale reads a decimal comma";
        std::vector<float> hours, values, exponents;
        // readCurve still has to read the '.' as a decimal point under that locale.
        EXPECT_TRUE(Daytime::readCurve("0 12.5,0.5 1.25,0.5", hours, values, exponents));
        EXPECT_EQ(hours, (std::vector<float>{0.0f, 12.5f}));
        EXPECT_EQ(values, (std::vector<float>{0.5f, 1.25f}));
        EXPECT_EQ(exponents, (std::vector<float>{0.5f}));
    }
    // The numeric locale goes back to "C" before any skip, so later tests parse numbers as before.
    std::setlocale(LC_NUMERIC, "C");
    if (oldLocpath)
        setenv("LOCPATH", savedLocpath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    // The skip comes only after the locale, LOCPATH and folder are restored.
    if (!german)
        GTEST_SKIP() << "the German locale made here does not load";
}

// Each curve runs flat from hour 0 to 24, so at hour 12 it gives the midpoint: 1 to 3 gives 2,
// 4000 to 8000 gives 6000, -1 to 1 gives 0, 0.5 to 0.1 gives 0.3.
TEST_F(DaytimeTest, TheSixCurvesWriteTheirSixProperties)
{
    Daytime* daytime = level(R"(<Daytime daytime="6"
        exposureParameters="0 24,1 3,1" gammaParameters="0 24,2 4,1" kelvinParameters="0 24,4000 8000,1"
        saturationParameters="0 24,0 2,1" ligthnessParameters="0 24,-1 1,1" noiseParameters="0 24,0.5 0.1,1"/>)");
    daytime->setDaytime(12.0f);
    EXPECT_FLOAT_EQ(value("Exposure", "exposure"), 2.0f);
    EXPECT_FLOAT_EQ(value("Exposure", "gamma"), 3.0f);
    EXPECT_FLOAT_EQ(value("ColorTemperature", "kelvin"), 6000.0f);
    EXPECT_FLOAT_EQ(value("HueShiftLigthness", "saturation"), 1.0f);
    EXPECT_FLOAT_EQ(value("HueShiftLigthness", "ligthness"), 0.0f);
    EXPECT_FLOAT_EQ(value("Noise", "noiseFactor"), 0.3f);
    // One interpolator per curve whose target exists, six here.
    EXPECT_EQ(daytime->interpolators().size(), 6u);
    const char* text = nullptr;
    // The text read back is the stored curve text, unchanged.
    ASSERT_TRUE(daytime->owner->getPropertyValue("Daytime", "ligthnessParameters", &text));
    EXPECT_STREQ(text, "0 24,-1 1,1");
}

// Only Exposure is present, so the noise curve is logged with its missing target's name and only
// the exposure curve gets an interpolator; without any postprocessing node, the hour still moves
// and is recorded.
TEST_F(DaytimeTest, WhatTheLevelLacksSilencesOnlyItsOwnCurve)
{
    {
        LogCapture log;
        Daytime* daytime = level(R"(<Daytime exposureParameters="0 24,1 3,1" noiseParameters="0 24,0 1,1"/>)",
                                 {"<Exposure/>"});
        EXPECT_NE(log.text().find("\"Noise\".\"noiseFactor\""), std::string::npos) << log.text();
        daytime->setDaytime(12.0f);
        EXPECT_FLOAT_EQ(value("Exposure", "exposure"), 2.0f) << "the other curves work";
        EXPECT_EQ(daytime->interpolators().size(), 1u);
    }
    TearDown();
    SetUp();
    postprocessing = nullptr;
    {
        LogCapture log;
        // The configuration's pedestalLevel names the area "meadow", under which the session
        // records the hour.
        configure(R"(<config><pedestalLevel value="meadow"/></config>)");
        Daytime* daytime = level(R"(<Daytime daytime="9" exposureParameters="0 24,1 3,1"/>)", {}, false);
        EXPECT_NE(log.text().find("no node \"postprocessing\""), std::string::npos) << log.text();
        daytime->setDaytime(15.0f);
        EXPECT_EQ(daytime->daytime(), 15.0f);
        EXPECT_STREQ(daytime->exposureParameters(), "0 24,1 3,1") << "the text stays stored";
        EXPECT_TRUE(daytime->interpolators().empty());
        EXPECT_EQ(Singleton<SessionManager>::instance()->areaDaytime(FixedSymbolize("meadow")), 15.0f)
            << "and the hour is still recorded";
    }
}

// ---- The start hour ----------------------------------------------------------

TEST_F(DaytimeTest, TheStoredHourBeatsTheConfigurationWhichBeatsTheLevelData)
{
    // Stored area hour first, then the configuration's daytime, then the level's own 12; without a
    // pedestalLevel there is no area, so the stored 7 is ignored, 20 is used and the session keeps
    // its 7.
    SessionManager* session = Singleton<SessionManager>::instance();
    const struct {
        const char* config;
        // The last case still stores 7, to show that it is not restored without an area.
        float stored; // < 0: none
        float expected;
        bool recorded;
    } cases[] = {
        {R"(<config><pedestalLevel value="meadow"/></config>)", -1.0f, 12.0f, true},
        {R"(<config><pedestalLevel value="meadow"/><daytime value="20"/></config>)", -1.0f, 20.0f, true},
        {R"(<config><pedestalLevel value="meadow"/><daytime value="20"/></config>)", 7.0f, 7.0f, true},
        {R"(<config><daytime value="20"/></config>)", 7.0f, 20.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        const char* meadow = FixedSymbolize("meadow");
        if (c.stored >= 0.0f)
            session->setAreaDaytime(meadow, c.stored);
        configure(c.config);
        // The curve "0 24,0 24,1" maps each hour to the same exposure, so reading the exposure
        // shows the hour that was applied.
        Daytime* daytime = level(R"(<Daytime daytime="12" exposureParameters="0 24,0 24,1"/>)");
        EXPECT_EQ(daytime->daytime(), c.expected);
        EXPECT_FLOAT_EQ(value("Exposure", "exposure"), c.expected) << "and applied";
        if (c.recorded) {
            EXPECT_EQ(daytime->areaName(), meadow);
            EXPECT_EQ(session->areaDaytime(meadow), c.expected) << "the start is recorded";
        } else {
            EXPECT_EQ(daytime->areaName(), nullptr);
            EXPECT_EQ(session->areaDaytime(meadow), c.stored) << "no area: neither restored nor recorded";
        }
        TearDown();
        SetUp();
        postprocessing = nullptr;
    }
}

// ---- Fades and the cycle --------------------------------------------------------

TEST_F(DaytimeTest, AFadeRisesLinearlyOneFrameBehindAndEndsExactlyOnItsTarget)
{
    configure(R"(<config><pedestalLevel value="meadow"/></config>)");
    Daytime* daytime = level(R"(<Daytime daytime="12" fadeDuration="2" exposureParameters="0 24,0 24,1"/>)");
    int ended = 0;
    // Counts the finishedFadeTo events heard during the fade.
    struct Ear {
        int* ended;
        void heard(void*) { ++*ended; }
    } ear{&ended};
    Singleton<EventManager>::instance()->getEvent(EnvironmentEvents::finishedFadeTo)->connectMethod<Ear, &Ear::heard>(&ear);

    daytime->fadeDaytimeTo(18.0f);
    EXPECT_EQ(daytime->pendingFades(), 1u);
    float previousTween = 12.0f;
    double elapsed = 0.0;
    // Stops at three seconds, 180 frames, if the end event never comes.
    while (ended == 0 && elapsed < 3.0) {
        frame({daytime});
        elapsed += 1.0 / 60.0;
        if (ended)
            break;
        // The tween wrote in the action update; the grade is a frame behind.
        EXPECT_FLOAT_EQ(value("Exposure", "exposure"), previousTween);
        previousTween = daytime->daytime();
        // The hour rises linearly over the two seconds: at one second it is 15.
        EXPECT_NEAR(daytime->daytime(), 12.0 + 6.0 * std::min(1.0, elapsed / 2.0), 1e-3);
    }
    EXPECT_EQ(ended, 1);
    // The fade may end up to two and a half frames either side of two seconds.
    EXPECT_NEAR(elapsed, 2.0, 2.5 / 60.0);
    EXPECT_EQ(daytime->daytime(), 18.0f);
    EXPECT_EQ(value("Exposure", "exposure"), 18.0f) << "applied at once by the end event";
    EXPECT_EQ(Singleton<SessionManager>::instance()->areaDaytime(FixedSymbolize("meadow")), 18.0f);
    EXPECT_EQ(daytime->pendingFades(), 0u);
    // With the preset in place and no fade pending, an unchanged value shows the Daytime does not
    // rewrite its grade every frame.
    preset("Exposure", "exposure", untouched);
    frame({daytime});
    EXPECT_EQ(value("Exposure", "exposure"), untouched) << "no fade left: nothing re-applied";
    // The listener is disconnected before the local ear goes out of scope.
    Singleton<EventManager>::instance()->getEvent(EnvironmentEvents::finishedFadeTo)->disconnect(&ear);
}

// Every Daytime hears the end of every fade; only the one that faded counts.
TEST_F(DaytimeTest, TheEndOfAFadeCountsOnlyForTheDaytimeThatStartedIt)
{
    // The fading Daytime has no curves; only the other, still one has an exposure curve, so any
    // exposure write would come from it.
    Daytime* fading = level(R"(<Daytime daytime="12" fadeDuration="0.5"/>)");
    Node* other = make("otherDaytime");
    auto* still = TestSupport::addFromXml<Daytime>(other, R"(<Daytime daytime="3" exposureParameters="0 24,0 24,1"/>)");
    for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
        other->callInit(nullptr, stage);
    fading->fadeDaytimeTo(14.0f);
    for (int i = 0; i < 60; ++i)
        frame({fading, still});
    EXPECT_EQ(fading->daytime(), 14.0f);
    EXPECT_EQ(fading->pendingFades(), 0u);
    // The still Daytime heard the same end event, yet its count stays at 0.
    EXPECT_EQ(still->pendingFades(), 0u) << "never counted below 0";
    preset("Exposure", "exposure", untouched);
    frame({fading, still});
    EXPECT_EQ(value("Exposure", "exposure"), untouched) << "the other Daytime does not re-apply its hour";
}

TEST_F(DaytimeTest, PausedAFadeStandsAndTheCycleRuns)
{
    // The cycle's hour follows real time: 24 hours over a cycleDuration of 24 seconds is an hour a
    // second.
    Daytime* fading = level(R"(<Daytime daytime="12" fadeDuration="1"/>)");
    Node* other = make("cycling");
    auto* cycling = TestSupport::addFromXml<Daytime>(other, R"(<Daytime cycle="true" cycleDuration="24"/>)");
    for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
        other->callInit(nullptr, stage);
    fading->fadeDaytimeTo(20.0f);
    for (int i = 0; i < 15; ++i)
        frame({fading, cycling});
    const float reached = fading->daytime();
    EXPECT_GT(reached, 12.0f);
    EXPECT_LT(reached, 20.0f);
    // Pausing stops game time, so the game-timed tween stands while the real-timed cycle runs.
    clock.paused = true;
    // Real time is set so that the next half-second frame lands on 6.0 seconds, hour 6.
    clock.real = 5.5;
    frame({fading, cycling}, 0.5);
    EXPECT_EQ(fading->daytime(), reached) << "the fade stands";
    EXPECT_FLOAT_EQ(cycling->daytime(), 6.0f) << "an hour a second of real time";
    frame({fading, cycling}, 6.0);
    EXPECT_EQ(fading->daytime(), reached);
    EXPECT_FLOAT_EQ(cycling->daytime(), 12.0f);
    // 18 + 6 = 24 seconds is a full cycle, so the hour comes round to 0.
    frame({fading, cycling}, 12.0);
    EXPECT_NEAR(cycling->daytime(), 0.0f, 1e-3) << "round to the next day";
    clock.paused = false;
    // Sixty unpaused frames are more than the rest of the one-second fade, so it ends on 20.
    for (int i = 0; i < 60; ++i)
        frame({fading, cycling});
    EXPECT_EQ(fading->daytime(), 20.0f);
}

TEST_F(DaytimeTest, ACycleOfNoDurationIsRefusedAndTheHourStays)
{
    Daytime* daytime = level(R"(<Daytime daytime="9" cycle="true" cycleDuration="0"/>)");
    LogCapture log;
    // Real time is far along, so a running cycle would visibly have moved the hour from 9.
    clock.real = 100.0;
    frame({daytime});
    frame({daytime});
    EXPECT_EQ(daytime->daytime(), 9.0f);
    EXPECT_NE(log.text().find("\"cycleDuration\" 0 runs no cycle; the hour stays 9"), std::string::npos) << log.text();
    const std::string text = log.text();
    // The first and last match coincide only if the refusal was logged exactly once over both
    // frames.
    EXPECT_EQ(text.find("runs no cycle"), text.rfind("runs no cycle")) << "said once";
}

} // namespace
