// The head-up display showcase as `level=49` opens it (loaded by name), run
// by the engine's frame on the fake clock with the GL layer recording: the
// round clock's ring and time, the warning sign's blinking, the lap ring's
// restarts, the captions from the language table and where the snap layout
// puts each element's box.
#include "support/LevelHarness.h"

#include "components/geometry/Snap.h"
#include "components/logic/Timer.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "components/rendering/ProgressCircle.h"
#include "components/rendering/TimeLabel.h"
#include "core/GameClock.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

class ShowcaseHud : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.hud"));
        run.frame();
        clock = LevelHarness::node("roundClock");
        ASSERT_NE(clock, nullptr);
        timer = clock->getComponent<Timer>();
        circle = clock->getComponent<ProgressCircle>();
        label = clock->getComponent<TimeLabel>();
        ASSERT_NE(timer, nullptr);
        ASSERT_NE(circle, nullptr);
        ASSERT_NE(label, nullptr);
    }

    // Frames of 1/20 s until `seconds` of game time have passed since the
    // round clock started.
    void runUntil(float seconds)
    {
        while (timer->getTimeRunning() + 0.025f < seconds)
            run.frame(0.05);
    }

    static std::string textOf(const char* path)
    {
        Node* node = LevelHarness::node(path);
        auto* caption = node ? node->getComponent<LocalizedLabel>() : nullptr;
        return caption ? caption->text() : std::string("(no label at ") + path + ")";
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* clock = nullptr;
    Timer* timer = nullptr;
    ProgressCircle* circle = nullptr;
    TimeLabel* label = nullptr;
};

TEST_F(ShowcaseHud, TheRoundClockCountsDownOnItsRing)
{
    EXPECT_TRUE(timer->isRunning()) << "started with the level";
    EXPECT_EQ(timer->duration(), 60.0f);
    EXPECT_EQ(circle->notches(), 12u);
    EXPECT_EQ(circle->activeNotches(), 0u);
    run.frame();
    EXPECT_EQ(label->text(), "01:00") << "rounded up: a second is not over";
    ASSERT_EQ(run.facesOf("roundClock").size(), 2u) << "the ring and the time";

    runUntil(12.5f);
    run.frame(0.0);
    EXPECT_EQ(circle->activeNotches(), 2u);
    EXPECT_EQ(label->text(), "00:48");
    bool ringFiled = false;
    for (const LevelHarness::Face& face : run.facesOf("roundClock"))
        if (face.info == &circle->renderInfo()) {
            ringFiled = true;
            EXPECT_EQ(face.vertexCount, 72u);
            EXPECT_EQ(face.primitiveMode, 4u);
        }
    EXPECT_TRUE(ringFiled);

    // The last second reads 00:01; 00:00 comes with "Time's up".
    Node* timesUp = LevelHarness::node("timesUp");
    ASSERT_NE(timesUp, nullptr);
    runUntil(59.5f);
    run.frame(0.0);
    EXPECT_EQ(label->text(), "00:01");
    EXPECT_TRUE(run.facesOf("timesUp").empty());
    runUntil(61.0f);
    run.frame(0.0);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(circle->activeNotches(), 12u);
    EXPECT_FALSE(run.facesOf("timesUp").empty());
}

// "Hurry!" stays hidden until the round clock's last three seconds, blinks
// through them and is gone at "Time's up"; a restart hides it again.
TEST_F(ShowcaseHud, TheWarningSignBlinksOnlyInTheLastThreeSeconds)
{
    auto shown = [this] { return !run.facesOf("warningSign").empty(); };
    bool seenEarly = false;
    while (timer->getTimeRunning() < 56.8f) {
        run.frame(0.05);
        seenEarly = seenEarly || shown();
    }
    EXPECT_FALSE(seenEarly) << "hidden until the warning";
    int shownFrames = 0, hiddenFrames = 0;
    while (timer->getTimeRunning() < 59.9f) {
        run.frame(0.05);
        (shown() ? shownFrames : hiddenFrames) += 1;
    }
    EXPECT_GT(shownFrames, 10) << "it shows in the last seconds";
    EXPECT_GT(hiddenFrames, 10) << "and blinks";
    runUntil(61.0f);
    run.frame(0.05);
    run.frame(0.05);
    EXPECT_FALSE(shown()) << "gone at the alarm";
}

TEST_F(ShowcaseHud, TheLapRingRestartsEveryTwelveSeconds)
{
    Node* lap = LevelHarness::node("lapRing");
    ASSERT_NE(lap, nullptr);
    auto* lapTimer = lap->getComponent<Timer>();
    auto* lapCircle = lap->getComponent<ProgressCircle>();
    ASSERT_NE(lapTimer, nullptr);
    ASSERT_NE(lapCircle, nullptr);
    EXPECT_EQ(lapCircle->notches(), 2u);
    runUntil(11.0f);
    EXPECT_EQ(lapCircle->activeNotches(), 2u);
    EXPECT_GT(lapTimer->getTimeLeft(), 0.5f);
    runUntil(13.0f);
    run.frame(0.0);
    EXPECT_NEAR(lapTimer->getTimeLeft(), 11.0f, 0.15f) << "refilled at its alarm";
    EXPECT_EQ(lapCircle->activeNotches(), 0u);
    runUntil(25.5f);
    EXPECT_NEAR(lapTimer->getTimeLeft(), 10.5f, 0.15f) << "and again";
    EXPECT_TRUE(timer->isRunning()) << "the lap's alarm has a name of its own";
    EXPECT_NEAR(timer->getTimeLeft(), 34.5f, 0.15f);
}

TEST_F(ShowcaseHud, CaptionsComeFromTheLanguageTable)
{
    EXPECT_EQ(textOf("roundClock.label"), "Round clock");
    EXPECT_EQ(textOf("lapRing.label"), "Lap");
    EXPECT_EQ(textOf("warningSign"), "Hurry!");
    EXPECT_EQ(textOf("panel.title"), "A panel sized by a Sizer");
    EXPECT_EQ(textOf("panel.untranslated"), "hudNotInTheTable") << "a key the table lacks shows as it is";
}

TEST_F(ShowcaseHud, TheSnapLayoutPlacesEveryElementInTheDesignResolution)
{
    EXPECT_EQ(clock->position(), glm::vec2(1770, 910));
    EXPECT_EQ(LevelHarness::node("lapRing")->position(), glm::vec2(1500, 910));
    EXPECT_EQ(LevelHarness::node("roundClock.label")->position(), glm::vec2(0, -100)) << "in its parent's box";

    Node* bar = LevelHarness::node("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getComponent<RectRenderer>()->size(), glm::vec2(1920, 12)) << "stretched across";
    EXPECT_EQ(bar->position(), glm::vec2(960, 6)) << "its bottom edge on the screen's";

    // A label that is not centred starts at its node: its box (the glyphs
    // drawn) ends 40 units in from the right edge.
    Node* sign = LevelHarness::node("warningSign");
    ASSERT_NE(sign, nullptr);
    const Node::Box& signBox = sign->boundingBox();
    EXPECT_GT(signBox.width(), 0.0f);
    EXPECT_NEAR(signBox.x1, 1920.0f - 40.0f, 0.01f) << "right-aligned";
    EXPECT_NEAR(signBox.x0, sign->position().x, 0.01f) << "the text starts at its node";
    EXPECT_NEAR(signBox.y1, 540.0f, 0.01f) << "its first line's top at mid-height";

    Node* gear = LevelHarness::node("gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_NEAR(gear->position().x, 120.0f, 1.0f) << "left-aligned, 40 units in";
    EXPECT_NEAR(gear->position().y, 810.0f, 1e-3f);

    Node* hint = LevelHarness::node("hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FLOAT_EQ(hint->position().y, 1080 - 80 - 0.5f * hint->boundingBox().height());

    // Every element's box, not only its origin, lies on the screen, with
    // the texts laid out ("Hurry!" and "Time's up" included).
    for (const char* path : {"caption", "roundClock", "roundClock.label", "lapRing", "lapRing.label", "warningSign",
                             "timesUp", "gear", "panel", "panel.back", "panel.title", "panel.untranslated", "bar",
                             "hint"}) {
        Node* element = LevelHarness::node(path);
        ASSERT_NE(element, nullptr) << path;
        const Node::Box& box = element->boundingBox();
        EXPECT_GT(box.width(), 0.0f) << path;
        EXPECT_GE(box.x0, 0.0f) << path;
        EXPECT_GE(box.y0, 0.0f) << path;
        EXPECT_LE(box.x1, 1920.0f) << path;
        EXPECT_LE(box.y1, 1080.0f) << path;
    }
}

} // namespace
