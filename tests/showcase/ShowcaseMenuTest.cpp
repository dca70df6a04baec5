// The menu showcase run by the engine's frame with the GL layer recording:
// its two widgets as the data builds them, the pad of slot 0 steering only
// the left one, a pick that closes it, and the pause freezing it all.
#include "showcase/ShowcaseMenu.h"

#include "core/GameClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace VRN;
using TestSupport::LevelHarness;
using TestSupport::MenuShowcase;

bool near(const glm::vec4& a, const glm::vec4& b, float tolerance = 0.03f)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// SetUp stops the test when start fails, so every test body can assume the level is loaded and the
// scripted pad is counted.
class ShowcaseMenuTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(menu.start()); }

    MenuShowcase menu{LevelHarness::Backend::Recording};
};

TEST_F(ShowcaseMenuTest, TwoWidgetsForSlotsZeroAndOne)
{
    // Expected settings per widget: the left knob reads slot 0 with three notches and closes on a
    // pick; the right one reads slot 1 with five notches and keeps its selection.
    const struct {
        const char* knob;
        int32_t player;
        uint32_t notches;
        bool closeOnSelected, selectionStays;
    } widgets[] = {
        {"p1.p1knob", 0, 3, true, false},
        {"p2.p2knob", 1, 5, false, true},
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.knob);
        Knob* knob = MenuShowcase::knob(w.knob);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->settings().playerID, w.player);
        EXPECT_EQ(knob->settings().notches, w.notches);
        EXPECT_EQ(knob->settings().closeOnSelected, w.closeOnSelected);
        EXPECT_EQ(knob->settings().selectionStays, w.selectionStays);
        ASSERT_NE(knob->ring(), nullptr);
        ASSERT_NE(knob->renderer(), nullptr);
        EXPECT_TRUE(knob->renderer()->visible()) << "faded in";
        // The options rest where the layout puts them.
        for (const KnobOption* option : knob->options())
            EXPECT_NEAR(glm::length(option->owner->position() - option->homePosition), 0.0f, 0.01f)
                << option->owner->pathName();
    }
    // The options fade in to resting grey 1.5 s after the start, the lit
    // notch too: it was lit before.
    menu.seconds(2.0);
    // The list includes p2.p2o4, the last of the right widget's five options.
    for (const char* o : {"p1.p1o0", "p1.p1o1", "p1.p1o2", "p2.p2o0", "p2.p2o1", "p2.p2o4"})
        EXPECT_TRUE(near(MenuShowcase::colour(o), KnobOption::kResting)) << o;
    EXPECT_NEAR(MenuShowcase::knob("p1.p1knob")->renderer()->size().x, 250.0f, 5.0f);
}

TEST_F(ShowcaseMenuTest, ThePadSteersTheLeftKnobAndAPickClosesIt)
{
    menu.seconds(1.2);
    Knob* left = MenuShowcase::knob("p1.p1knob");
    Knob* right = MenuShowcase::knob("p2.p2knob");
    // The stick points right and down; after 0.5 s the left knob rests on notch 1, turned by
    // -2π/3, which is one third of a full turn for its three notches.
    menu.stick(0.866f, -0.5f);
    menu.seconds(0.5);
    EXPECT_EQ(left->currentNotch, 1);
    EXPECT_NEAR(left->owner->rotation(), -2.0f * 3.14159265f / 3.0f, 1e-3f);
    // The right knob listens to slot 1, and no pad is plugged there, so it keeps notch 0 and zero
    // rotation.
    EXPECT_EQ(right->currentNotch, 0) << "slot 1 has no pad plugged";
    EXPECT_FLOAT_EQ(right->owner->rotation(), 0.0f);
    menu.stick(0.0f, 0.0f);

    // Cross is held for exactly one frame and then released.
    menu.button(Joy::Cross, true);
    menu.run->frame();
    menu.button(Joy::Cross, false);
    EXPECT_TRUE(left->selected());
    EXPECT_EQ(left->selectedNotch, 1);
    EXPECT_FALSE(right->selected());
    menu.seconds(1.0);
    // One second after the pick, the chosen option has moved to within 2 units of the widget's
    // centre while every option's alpha falls below 0.06, because closeOnSelected fades the whole
    // left widget.
    EXPECT_NEAR(glm::length(LevelHarness::node("p1.p1o1")->position()), 0.0f, 2.0f);
    for (const char* o : {"p1.p1o0", "p1.p1o1", "p1.p1o2"})
        EXPECT_LT(MenuShowcase::colour(o).a, 0.06f) << o << ": the whole widget has faded out";
    EXPECT_GT(MenuShowcase::colour("p2.p2o1").a, 0.95f) << "the right widget stays";
}

// Driven only by the pad and the level's data: the demultiplexer's
// "fadeIn" reaches the knob by its node path, the knob's "selected" reaches
// the tick's activator by the path it names.
TEST_F(ShowcaseMenuTest, ThePadAloneShowsThePointerLightsTheNextOptionAndThePickLightsTheTick)
{
    Node* tick = LevelHarness::node("p1.tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->active()) << "no pick yet";
    menu.seconds(2.0);
    Knob* left = MenuShowcase::knob("p1.p1knob");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->renderer(), nullptr);
    EXPECT_TRUE(left->renderer()->visible()) << "the pointer shows";
    EXPECT_NEAR(left->renderer()->size().x, 250.0f, 5.0f) << "grown to half the box";
    for (const char* label : {"p1.label", "p2.label"})
        EXPECT_NEAR(glm::length(LevelHarness::node(label)->position()), 0.0f, 5.0f)
            << label << ": the slot's caption moves to the centre, under the pointer";

    // Moves the left knob to notch 1, then releases the stick and lets the highlight fade settle
    // for 0.3 s before the colours are compared.
    menu.stick(0.866f, -0.5f);
    menu.seconds(0.5);
    menu.stick(0.0f, 0.0f);
    menu.seconds(0.3);
    EXPECT_EQ(left->currentNotch, 1);
    EXPECT_TRUE(near(MenuShowcase::colour("p1.p1o1"), KnobOption::kHighlighted)) << "the next option lights";
    EXPECT_TRUE(near(MenuShowcase::colour("p1.p1o0"), KnobOption::kResting));
    EXPECT_TRUE(near(MenuShowcase::colour("p2.p2o1"), KnobOption::kResting)) << "the other widget stays";

    menu.button(Joy::Cross, true);
    menu.run->frame();
    menu.button(Joy::Cross, false);
    // The tick is checked only after a further frame following the release.
    menu.run->frame();
    EXPECT_TRUE(left->selected());
    EXPECT_TRUE(tick->active()) << "the pick lights the tick";
    EXPECT_FALSE(LevelHarness::node("p2.tick")->active()) << "only its own widget's";
}

TEST_F(ShowcaseMenuTest, PauseFreezesTheKnobAndItsAnimations)
{
    menu.seconds(1.2);
    Knob* left = MenuShowcase::knob("p1.p1knob");
    // P is sent as a down and up before a single frame, and that frame must leave the game clock
    // paused.
    menu.run->keyDown(Key::P);
    menu.run->keyUp(Key::P);
    menu.run->frame();
    ASSERT_TRUE(GameClock::get()->isPaused());
    const glm::vec4 grey = MenuShowcase::colour("p1.p1o1");
    const float rotation = left->owner->rotation();
    // The stick is moved during the pause; a second of frames must change neither the rotation nor
    // the option's colour, which is compared exactly.
    menu.stick(0.866f, -0.5f);
    menu.seconds(1.0);
    EXPECT_FLOAT_EQ(left->owner->rotation(), rotation);
    EXPECT_EQ(MenuShowcase::colour("p1.p1o1"), grey) << "no fade runs while paused";
    // The stick is still held from before the pause, so within 0.5 s of unpausing the knob reaches
    // notch 1's rotation.
    menu.run->keyDown(Key::P);
    menu.run->keyUp(Key::P);
    menu.seconds(0.5);
    EXPECT_FALSE(GameClock::get()->isPaused());
    EXPECT_NEAR(left->owner->rotation(), -2.0f * 3.14159265f / 3.0f, 1e-3f);
}

} // namespace
