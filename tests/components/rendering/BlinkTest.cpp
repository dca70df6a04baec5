// The blinker over the render components of its subtree, on a game-time
// task clock: when each switch comes for a start, a duration, a stop; what
// is excluded; refused intervals; children destroyed while it blinks.
#include "graphics/RenderFixture.h"

#include "components/rendering/Blink.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <cmath>
#include <string>
#include <vector>

namespace VRN::RenderTests {
namespace {

// TaskClock provides clock(), a game time that the test sets itself and that the task manager
// reads.
class BlinkTest : public RenderFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadTexture("sheet");
        startTaskClock(Singleton<TaskManager>::instance(), 64);
    }
    void TearDown() override
    {
        stopTaskClock(Singleton<TaskManager>::instance());
        RenderFixture::TearDown();
    }

    // menu.button carries the blinker and a sprite; halo, label and
    // label.icon under it carry one each.
    Blink* build(const std::string& attributes)
    {
        // The tree puts four sprites below the blinker: button, halo, label and label.icon, with
        // icon nested under label, so excluding a path can take a whole subtree.
        const std::string xml = R"(<node name="menu"><node name="button"><Blink )" + attributes
            + R"(/><SpriteRenderer texture="sheet"/>
                   <node name="halo"><SpriteRenderer texture="sheet"/></node>
                   <node name="label"><SpriteRenderer texture="sheet"/>
                       <node name="icon"><SpriteRenderer texture="sheet"/></node></node>
               </node></node>)";
        Node* root = load(xml.c_str());
        if (!root)
            return nullptr;
        button = root->getChildByPath("button");
        return button ? button->getComponent<Blink>() : nullptr;
    }
    SpriteRenderer* sprite(const char* relative) const
    {
        // Passing a null path selects the button's own sprite, the one that run() watches.
        Node* node = relative ? button->getChildByPath(relative) : button;
        return node ? node->getComponent<SpriteRenderer>() : nullptr;
    }

    // Runs the task clock from now to `until` in steps of 10 ms and returns
    // the times at which the button's sprite changed state.
    std::vector<float> run(float until)
    {
        std::vector<float> switches;
        SpriteRenderer* watched = sprite(nullptr);
        bool last = watched->active();
        // The steps are whole hundredths of a second and start one after the current clock, so a
        // later run goes on from where the last one stopped; for example, a clock of 0.95 starts
        // at step 96.
        for (int step = static_cast<int>(std::lround(clock() * 100.0f)) + 1; step <= std::lround(until * 100.0f);
             ++step) {
            clock() = static_cast<float>(step) / 100.0f;
            // The time is set before the update, so any task due by that step fires within it.
            Singleton<TaskManager>::instance()->update();
            if (watched->active() != last) {
                last = watched->active();
                switches.push_back(clock());
            }
        }
        return switches;
    }

    static void expectTimes(const std::vector<float>& seen, const std::vector<float>& expected)
    {
        // The sizes are asserted first, so the loop never indexes past either vector.
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], expected[i], 0.0101f) << "switch " << i;
    }

    Node* button = nullptr;
};

TEST_F(BlinkTest, StartBlinksNumberTimesOffFirstAndEndsShown)
{
    Blink* blink = build(R"(number="3")");
    ASSERT_NE(blink, nullptr);
    blink->getProperty("start")->call(blink);
    EXPECT_FALSE(sprite(nullptr)->active()) << "off at once";
    // Three blinks give off at 0, on at 0.1, off at 0.2, on at 0.3, off at 0.4 and on at 0.5,
    // which is five switches after the first.
    expectTimes(run(1.0f), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    EXPECT_TRUE(sprite(nullptr)->active());
    EXPECT_EQ(blink->count(), 3u);
    EXPECT_FALSE(Singleton<TaskManager>::instance()->isPending(blink->task()));
}

TEST_F(BlinkTest, ADurationBlinksWholeBlinksAndZeroOnlyResetsTheCount)
{
    Blink* blink = build("");
    ASSERT_NE(blink, nullptr);
    float seconds = 1.0f;
    blink->getProperty("blink")->setValue(blink, &seconds);
    // One second holds 5 whole blinks of 0.2 s each, and the first off already happened at start,
    // which leaves 9 switches, up to 0.9.
    EXPECT_EQ(blink->limit(), 5u);
    EXPECT_FALSE(sprite(nullptr)->active());
    expectTimes(run(1.5f), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f});
    EXPECT_EQ(blink->count(), 5u);

    // A duration of zero or a negative one sets the count back to 0, leaves the sprite shown, and
    // schedules no more switches.
    for (float none : {0.0f, -2.0f}) {
        SCOPED_TRACE(none);
        blink->getProperty("blink")->setValue(blink, &none);
        EXPECT_EQ(blink->count(), 0u);
        EXPECT_TRUE(sprite(nullptr)->active());
        EXPECT_TRUE(run(clock() + 0.5f).empty());
    }
    // The text starts as "x", so an empty result shows that getString really cleared it.
    std::string text = "x";
    blink->getProperty("blink")->getString(blink, text);
    EXPECT_EQ(text, "") << "write-only";
}

TEST_F(BlinkTest, StopShowsAtOnceWhenOffAndOnlyCancelsWhenOn)
{
    // A number of 0 makes the blinker endless, and at 0.95 the sprite is in its on phase.
    Blink* blink = build(R"(number="0")");
    ASSERT_NE(blink, nullptr);
    blink->start();
    expectTimes(run(0.95f), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}); // endless
    EXPECT_TRUE(sprite(nullptr)->active());
    blink->getProperty("stop")->call(blink); // while on
    EXPECT_TRUE(sprite(nullptr)->active());
    EXPECT_TRUE(run(1.5f).empty());

    blink->start();
    EXPECT_FALSE(sprite(nullptr)->active());
    blink->stop(); // while off
    EXPECT_TRUE(sprite(nullptr)->active());
    EXPECT_TRUE(blink->shown());
    EXPECT_TRUE(run(2.0f).empty());
}

TEST_F(BlinkTest, ExcludedSubtreesAreLeftAlone)
{
    // The paths are split at the comma and the spaces around them are dropped, so only button and
    // label stay under the blinker.
    Blink* blink = build(R"(excludePaths=" halo , label.icon" number="1")");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->rendererCount(), 2u);
    blink->start();
    EXPECT_FALSE(sprite(nullptr)->active());
    EXPECT_FALSE(sprite("label")->active());
    EXPECT_TRUE(sprite("halo")->active());
    EXPECT_TRUE(sprite("label.icon")->active());
}

// A long exclude path is kept whole.
TEST_F(BlinkTest, LongExcludePathsAreNotCut)
{
    // The full 300-character name excludes its node, while the 250-character prefix names a
    // different node, which therefore stays in the count of 1.
    const std::string longName(300, 'x');
    const std::string xml = R"(<node name="deep"><Blink excludePaths=")" + longName
        + R"(" number="1"/><node name=")" + longName + R"("><SpriteRenderer texture="sheet"/></node>
           <node name=")" + longName.substr(0, 250) + R"("><SpriteRenderer texture="sheet"/></node></node>)";
    Node* root = load(xml.c_str());
    ASSERT_NE(root, nullptr);
    auto* blink = root->getComponent<Blink>();
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->rendererCount(), 1u);
}

TEST_F(BlinkTest, AnIntervalWithoutLengthIsRefused)
{
    LogCapture log;
    Blink* blink = build(R"(interval="0 0" number="3")");
    ASSERT_NE(blink, nullptr);
    // Both start and startFor are refused with this interval, and the sprite stays shown.
    blink->start();
    blink->startFor(2.0f);
    EXPECT_TRUE(sprite(nullptr)->active());
    EXPECT_FALSE(Singleton<TaskManager>::instance()->isPending(blink->task()));
    EXPECT_TRUE(log.contains("has no length; not blinking"));

    // A duration far beyond what the count can hold blinks on.
    blink->setInterval(glm::vec2(1e-30f, 1e-30f));
    blink->startFor(1e30f);
    EXPECT_GT(blink->limit(), 0u);
}

// A child destroyed while the blinker holds its renderer is skipped.
TEST_F(BlinkTest, DestroyedChildrenAreSkipped)
{
    Blink* blink = build(R"(number="2")");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->rendererCount(), 4u);
    blink->start();
    // Destroying label removes label.icon with it, so two of the four renderers go away while the
    // blink runs.
    nodes()->destroy(button->getChildByPath("label"), false);
    // Two blinks give off at 0, on at 0.1, off at 0.2 and on at 0.3.
    expectTimes(run(0.5f), {0.1f, 0.2f, 0.3f});
    EXPECT_TRUE(sprite("halo")->active());
}

} // namespace
} // namespace VRN::RenderTests
