// The radial knob: steering toward the stick of the slot's pad, the notch
// it lights, picks and back steps with their locks, the closing timeline,
// the slot-to-pad binding, and what it leaves behind when it goes.
#include "components/ui/KnobFixture.h"

#include "core/EventManager.h"

#include <cmath>

namespace VRN::KnobTests {
namespace {

// Fixture for the knob tests. makeSteered registers one gamepad slot, plugs a pad and builds
// widget "w", whose knob is at "w.wknob" and options at "w.wo0" onward. channel is the backend
// channel that stick() and setButton drive. Button presses are emitted by input id, where 0 is the
// id of slot 0.
class KnobTest : public KnobFixture {
protected:
    // Slot 0 bound to input 0 with a pad plugged; widget "w".
    Knob* makeSteered(const std::string& attributes = "", int count = 3, bool fadeIn = true)
    {
        // The slot is registered before the pad is plugged, so slot 0 can be given the pad's
        // input.
        input()->registerGamepads(1);
        channel = plugPad();
        Knob* knob = makeWidget("w", attributes, count, fadeIn);
        EXPECT_NE(knob, nullptr);
        return knob;
    }
    // Past the fade-in's lock, with notch 0 lit.
    void settle() { run(1.2); }

    unsigned channel = 0;
};

TEST_F(KnobTest, AtRestTheFirstFrameLightsNotchZeroAndTurnsTowardIt)
{
    // No fade-in is emitted, so the first frame is the knob's own start.
    Knob* knob = makeSteered("", 3, false);
    ASSERT_NE(knob, nullptr);
    EventLog log;
    for (const char* o : {"w.wo0", "w.wo1", "w.wo2"}) {
        log.listen(o, "onHighlighted");
        log.listen(o, "onDeHighlighted");
    }
    knob->owner->setRotation(0.5f);
    // -1 until the first frame picks a notch.
    EXPECT_EQ(knob->currentNotch, -1);
    frame();
    EXPECT_EQ(knob->currentNotch, 0);
    EXPECT_EQ(log.count("w.wo0.onHighlighted"), 1);
    EXPECT_EQ(log.count("w.wo1.onDeHighlighted"), 1);
    EXPECT_EQ(log.count("w.wo2.onDeHighlighted"), 1);
    EXPECT_EQ(log.payloads.front(), knob);
    // One frame turns 10.8 rad/s × 1/60 s = 0.18 toward notch 0, which sits at angle 0: 0.5 - 0.18
    // = 0.32.
    EXPECT_NEAR(knob->owner->rotation(), 0.5f - 0.18f, 1e-4f);
    log.clear();
    run(0.5);
    EXPECT_TRUE(log.names.empty()) << "no events while the notch stays";
    // The remaining 0.32 takes two frames, well within the 30 frames run.
    EXPECT_NEAR(knob->owner->rotation(), 0.0f, 1e-4f);
}

TEST_F(KnobTest, ThreeOptionsRestUpLowerRightAndLowerLeft)
{
    Knob* knob = makeSteered(); // the fade-in lays them out
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->settings().notches, 3u);
    // r = 600 / 2 - 100 - 20.
    const float r = 180.0f;
    const struct {
        const char* path;
        glm::vec2 home;
    } homes[] = {
        {"w.wo0", {0.0f, r}},
        {"w.wo1", {r * std::sqrt(3.0f) / 2.0f, -r / 2.0f}},
        {"w.wo2", {-r * std::sqrt(3.0f) / 2.0f, -r / 2.0f}},
    };
    for (const auto& h : homes) {
        SCOPED_TRACE(h.path);
        ASSERT_NE(option(h.path), nullptr);
        EXPECT_NEAR(option(h.path)->homePosition.x, h.home.x, 1e-3f);
        EXPECT_NEAR(option(h.path)->homePosition.y, h.home.y, 1e-3f);
    }
    // The options move to their homes over time; after 1.2 s they must be within 2 units.
    run(1.2);
    for (const auto& h : homes)
        EXPECT_NEAR(glm::length(Node::find(h.path)->position() - h.home), 0.0f, 2.0f) << h.path;
}

TEST_F(KnobTest, StickLowerRightTargetsNotchOneAtABoundedRate)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    settle();
    ASSERT_FALSE(knob->locked());
    ASSERT_EQ(knob->currentNotch, 0);
    // (0.866, -0.5) points 30° below the x axis, toward option 1's home.
    stick(channel, 0.866f, -0.5f);
    // With the pointer up at rotation 0, facing -30° takes a turn of -120°.
    const float target = -2.0f * kPi / 3.0f;
    float before = knob->owner->rotation();
    frame();
    EXPECT_EQ(knob->currentNotch, 1);
    EXPECT_NEAR(knob->owner->rotation() - before, -0.18f, 1e-4f) << "10.8 rad/s at 60 frames a second";
    for (int i = 0; i < 20; ++i) {
        before = knob->owner->rotation();
        frame();
        EXPECT_LE(std::fabs(knob->owner->rotation() - before), 0.18f + 1e-5f);
    }
    // 21 frames at up to 0.18 each can cover 3.78 rad, which is more than the 2.09 needed.
    EXPECT_NEAR(knob->owner->rotation(), target, 1e-3f);

    // Paused: the step is 0 and nothing turns.
    stick(channel, -0.866f, -0.5f);
    // While paused, stick input that points at notch 2 must not turn the knob during the 12 frames
    // run.
    engine.setPaused(true);
    before = knob->owner->rotation();
    run(0.2);
    EXPECT_FLOAT_EQ(knob->owner->rotation(), before);
    engine.setPaused(false);
    frame();
    EXPECT_EQ(knob->currentNotch, 2);
    // Notch 2 is at 2π/3, which is the same as -4π/3. From -2π/3 the short way is 2π/3 further
    // down, so the rotation decreases.
    EXPECT_LT(knob->owner->rotation(), before) << "the short way from -2pi/3 to 2pi/3 runs through -pi";

    // Released: it holds notch 2 and turns to its angle the short way.
    stick(channel, 0.0f, 0.0f);
    run(1.0);
    EXPECT_EQ(knob->currentNotch, 2);
    // remainder maps the difference into [-π, π], so a held angle of -4π/3, equal to 2π/3 plus a
    // whole turn, passes too.
    const float held = std::remainder(knob->owner->rotation() - 2.0f * kPi / 3.0f, 2.0f * kPi);
    EXPECT_NEAR(held, 0.0f, 1e-3f);
}

TEST_F(KnobTest, TheDirectionPadSteersWhileTheStickRests)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    settle();
    ASSERT_EQ(knob->currentNotch, 0);
    // The fixture set every pressure axis to -1, meaning none, so this right press is the only
    // direction given.
    pads->setAxis(channel, Joy::PressureRight, 1.0f);
    run(0.5);
    EXPECT_EQ(knob->currentNotch, 1) << "right is nearest the lower right";
    EXPECT_NEAR(knob->owner->rotation(), -kPi / 2.0f, 1e-3f) << "toward the pad's direction, not the notch";
}

TEST_F(KnobTest, ClosestNotchPrefersTheLowerIndexOnATie)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    const struct {
        float angle;
        int32_t notch;
    } cases[] = {
        {0.0f, 0},
        {5.0f * kPi / 3.0f, 0}, // between notch 0 (2pi) and notch 1 (4pi/3)
        {kPi, 1},               // between notch 1 and notch 2 (2pi/3)
        {-2.0f * kPi / 3.0f, 1},
        {2.0f * kPi / 3.0f + 0.1f, 2},
        {-7.0f * kPi, 1},       // far outside one turn
    };
    for (const auto& c : cases) {
        // getClosestNotch reports its answer through currentNotch, not a return value.
        knob->getClosestNotch(c.angle);
        EXPECT_EQ(knob->currentNotch, c.notch) << c.angle;
    }
}

TEST_F(KnobTest, ASlotWithoutAPadShowsItsIndexAndSendsNothing)
{
    input()->registerGamepads(1);
    plugPad();
    // Only slot 0 is registered, so slot 3 has no pad.
    Knob* knob = makeWidget("w", "playerID=\"3\"");
    ASSERT_NE(knob, nullptr);
    EventLog log;
    for (const char* o : {"w.wo0", "w.wo1", "w.wo2"})
        log.listen(o, "onHighlighted");
    log.listen("w.wknob", "selected");
    for (int i = 0; i < 5; ++i) {
        frame();
        // With no pad, currentNotch holds the slot index 3 instead of a notch.
        EXPECT_EQ(knob->currentNotch, 3);
        EXPECT_EQ(knob->gamepad, InputManager::kNoPad);
    }
    run(1.2);
    // Input 0 is the plugged pad, but it belongs to slot 0, so this knob ignores it.
    press(0, Knob::kSelectButton);
    EXPECT_FALSE(knob->selected());
    EXPECT_TRUE(log.names.empty());
    EXPECT_FLOAT_EQ(knob->owner->rotation(), 0.0f);
}

TEST_F(KnobTest, WithoutOptionsTheKnobHoldsStillAndStaysUsable)
{
    input()->registerGamepads(1);
    channel = plugPad();
    Knob* knob = makeWidget("w", "", 0);
    ASSERT_NE(knob, nullptr);
    // No options means no notches, so there is no notch angle to turn toward.
    EXPECT_EQ(knob->settings().notches, 0u);
    knob->owner->setRotation(1.0f);
    run(1.5);
    // The 90 frames include the fade-in, yet the rotation set above is left as it is.
    EXPECT_FLOAT_EQ(knob->owner->rotation(), 1.0f);
    stick(channel, 1.0f, 0.0f); // right: -pi/2
    run(0.5);
    EXPECT_NEAR(knob->owner->rotation(), -kPi / 2.0f, 1e-3f);
    press(0, Knob::kSelectButton);
    // A pick still goes through with no option to pick.
    EXPECT_TRUE(knob->selected());
}

// --- Picks, back steps and locks ---

TEST_F(KnobTest, SelectIsLockedAfterABackButBackFollowsAPickAtOnce)
{
    Knob* knob = makeSteered("selectionStays=\"true\"");
    ASSERT_NE(knob, nullptr);
    EventLog log;
    for (const char* e : {"pressed", "selected", "unselected"})
        log.listen("w.wknob", e);
    settle();

    // The pick sets selectedNotch, takes a lock and hides the pointer's renderer. It emits both
    // "pressed" and "selected" with the knob as payload.
    press(0, Knob::kSelectButton);
    EXPECT_TRUE(knob->selected());
    EXPECT_EQ(knob->selectedNotch, 0);
    EXPECT_TRUE(knob->locked());
    EXPECT_FALSE(knob->renderer()->visible());
    EXPECT_EQ(log.count("w.wknob.selected"), 1);
    EXPECT_EQ(log.count("w.wknob.pressed"), 1);
    EXPECT_EQ(log.payloads.front(), knob);

    press(0, Knob::kBackButton); // the pick's lock does not hold it
    EXPECT_FALSE(knob->selected());
    EXPECT_EQ(knob->selectedNotch, -1);
    EXPECT_EQ(log.count("w.wknob.unselected"), 1);
    EXPECT_TRUE(knob->renderer()->visible());

    run(0.6); // the pick's lock ends; the back step's own lock was not taken
    press(0, Knob::kSelectButton);
    EXPECT_TRUE(knob->selected());
    // This back step comes after the pick's lock has ended, so it takes a lock of its own.
    press(0, Knob::kBackButton);
    EXPECT_FALSE(knob->selected());
    EXPECT_TRUE(knob->locked());
    run(0.3);
    press(0, Knob::kSelectButton);
    EXPECT_FALSE(knob->selected()) << "within 0.5 s of the back step";
    // 0.6 s after the back step is past its 0.5 s lock, so select works again.
    run(0.3);
    press(0, Knob::kSelectButton);
    EXPECT_TRUE(knob->selected());
}

TEST_F(KnobTest, BackAppliesOnlyToAPickThatStays)
{
    const struct {
        const char* attributes;
        bool undone;
    } cases[] = {
        {"", false},
        {"selectionStays=\"true\"", true},
        {"closeOnSelected=\"true\" selectionStays=\"true\"", false},
    };
    input()->registerGamepads(1);
    channel = plugPad();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        Knob* knob = makeWidget("w", c.attributes);
        ASSERT_NE(knob, nullptr);
        settle();
        press(0, Knob::kSelectButton);
        ASSERT_TRUE(knob->selected());
        press(0, Knob::kBackButton);
        EXPECT_EQ(knob->selected(), !c.undone);
        // The widget is deleted and its actions killed, so the next case's widget, on the same
        // path "w", starts without the previous one's state.
        nodes()->deleteAll();
        actions()->killAll();
    }
}

TEST_F(KnobTest, PickMovesTheOptionToTheCentreAndBackReturnsIt)
{
    Knob* knob = makeSteered("selectionStays=\"true\"");
    ASSERT_NE(knob, nullptr);
    settle();
    stick(channel, 0.866f, -0.5f);
    // 18 frames at 0.18 cover 3.24 rad, more than the 2.09 needed to reach notch 1.
    run(0.3);
    stick(channel, 0.0f, 0.0f);
    ASSERT_EQ(knob->currentNotch, 1);
    const glm::vec2 ringScale = knob->ring()->scale();
    // A 2-wide ring scaled to 300 spans 600, the widget's box.
    EXPECT_NEAR(ringScale.x, 300.0f, 5.0f) << "the fade-in scales the 2-wide ring to the box";

    press(0, Knob::kSelectButton);
    run(0.6);
    // The picked option's node is moved to the widget's centre.
    EXPECT_NEAR(glm::length(Node::find("w.wo1")->position()), 0.0f, 2.0f);
    EXPECT_TRUE(near(colourOf("w.wo1"), KnobOption::kHighlighted));
    EXPECT_NEAR(knob->ring()->scale().x, 100.0f, 2.0f) << "2 * 100 / 2: the ring frames the option";
    for (const char* other : {"w.wo0", "w.wo2"}) {
        EXPECT_FALSE(option(other)->enabled()) << other;
        EXPECT_TRUE(near(colourOf(other), KnobOption::kFadedOut)) << other;
    }

    press(0, Knob::kBackButton);
    run(0.8);
    // Back returns the option to its homePosition and brings the ring back to its earlier scale.
    EXPECT_NEAR(glm::length(Node::find("w.wo1")->position() - option("w.wo1")->homePosition), 0.0f, 2.0f);
    EXPECT_NEAR(knob->ring()->scale().x, ringScale.x, 3.0f);
    EXPECT_NEAR(knob->owner->scale().x, 1.0f, 0.5f) << "the pointer's node goes back to its own scale, not the ring's";
    for (const char* other : {"w.wo0", "w.wo2"}) {
        EXPECT_TRUE(option(other)->enabled()) << other;
        EXPECT_TRUE(near(colourOf(other), KnobOption::kResting)) << other;
    }
}

TEST_F(KnobTest, ReleaseOfSelectOnAnyPadEmitsReleased)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    EventLog log;
    log.listen("w.wknob", "released");
    // One frame into the fade-in, so the knob is locked.
    frame();
    release(5, Knob::kSelectButton); // another pad, while locked
    release(0, Knob::kBackButton);   // another button
    // Only the select button's release counts, and it counts from any pad even while locked. The
    // back release adds nothing.
    EXPECT_EQ(log.count("w.wknob.released"), 1);
    EXPECT_EQ(log.payloads.front(), knob);
    press(5, Knob::kSelectButton);
    settle();
    // After the lock ends, a press on input 5 is still ignored, because the knob belongs to input
    // 0.
    press(5, Knob::kSelectButton);
    EXPECT_FALSE(knob->selected()) << "presses of another pad are ignored";
}

TEST_F(KnobTest, CloseOnSelectedFadesTheOthersThenTheRingThenTheWidget)
{
    Knob* knob = makeSteered("closeOnSelected=\"true\"");
    ASSERT_NE(knob, nullptr);
    settle();
    run(0.5); // the options have faded in (1.5 s)
    ASSERT_TRUE(near(colourOf("w.wo1"), KnobOption::kResting));
    // Notch 0's option is the one to be picked, so its colour before the pick is kept for
    // comparison.
    const glm::vec4 before = colourOf("w.wo0");

    press(0, Knob::kSelectButton);
    EXPECT_TRUE(knob->selected());
    run(0.2);
    for (const char* other : {"w.wo1", "w.wo2"})
        EXPECT_TRUE(near(colourOf(other), KnobOption::kFadedOut)) << other;
    run(0.15); // 0.35 s
    // The eased step falls a few percent short of its end at 60 frames a
    // second.
    const float ringBefore = 300.0f;
    EXPECT_LT(knob->ring()->scale().x, 0.05f * ringBefore) << "the ring has shrunk to nothing in 0.3 s";
    EXPECT_GT(colourOf("w.wo0").a, 0.95f) << "the widget has not started fading";
    // The picked option's colour has changed but it is still opaque, so the widget's fade has not
    // begun.
    EXPECT_NE(colourOf("w.wo0"), before);
    run(0.25); // 0.6 s: halfway through
    const float halfway = colourOf("w.wo0").a;
    EXPECT_GT(halfway, 0.05f);
    EXPECT_LT(halfway, 0.95f);
    run(0.3); // 0.9 s
    EXPECT_NEAR(colourOf("w.wo0").a, 0.0f, 0.05f);
    // The knob is still locked when the widget has faded out.
    EXPECT_TRUE(knob->locked());
    run(0.5);
    EXPECT_LT(knob->ring()->scale().x, 0.05f * ringBefore) << "the pick's framing does not bring the ring back";
}

TEST_F(KnobTest, AnyFinishedEventUnlocks)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    frame();
    ASSERT_TRUE(knob->locked()) << "the fade-in locks for 1 s";
    // "finished" in the knob's scope clears the lock at once, before the fade-in's second is over.
    Singleton<EventManager>::instance()->emitEvent("w.wknob", "finished", nullptr);
    EXPECT_FALSE(knob->locked());
    knob->setLocked(0.5f);
    knob->setLocked(5.0f); // a running lock is not extended
    run(0.55);
    // 0.55 s is past the 0.5 s lock; the 5 s request did not replace it.
    EXPECT_FALSE(knob->locked());
}

TEST_F(KnobTest, ADisabledOptionOnTheNotchCannotBePicked)
{
    Knob* knob = makeSteered();
    ASSERT_NE(knob, nullptr);
    settle();
    // Option 0 is on the current notch, so disabling it blocks the pick.
    option("w.wo0")->setEnabled(false);
    EXPECT_FALSE(knob->canSelect());
    press(0, Knob::kSelectButton);
    EXPECT_FALSE(knob->selected());
    option("w.wo0")->setEnabled(true);
    EXPECT_TRUE(knob->canSelect());
}

// --- Lifecycle ---

// A record applied before the tree is built must not fade anything in.
TEST_F(KnobTest, ActivationFadesInOnlyOnceTheTreeIsBuilt)
{
    Node* lone = load("<node name=\"lone\" layer=\"main\"/>");
    ASSERT_NE(lone, nullptr);
    // The knob is added to a bare node, with no options, ring or widget around it.
    auto* knob = static_cast<Knob*>(lone->addComponent(static_cast<unsigned>(Knob::_info.id), nullptr));
    ASSERT_NE(knob, nullptr);
    knob->setActive(false);
    Knob::Def def;
    def.active = true;
    // The def switches the knob active, and that activation must not start a fade-in.
    knob->fromDef(&def, true);
    EXPECT_TRUE(knob->active());
    EXPECT_FALSE(knob->locked());
    EXPECT_EQ(actions()->pendingCount(), 0u);

    Knob* built = makeSteered();
    ASSERT_NE(built, nullptr);
    settle();
    // Off and on again in a built widget runs the fade-in, which takes the lock and queues
    // actions.
    built->setActive(false);
    built->setActive(true);
    EXPECT_TRUE(built->locked()) << "fade-in ran";
    EXPECT_GT(actions()->pendingCount(), 0u);
}

TEST_F(KnobTest, NothingActsOnTheWidgetOnceTheKnobAndOptionsAreGone)
{
    Knob* knob = makeSteered("selectionStays=\"true\"");
    ASSERT_NE(knob, nullptr);
    settle();
    press(0, Knob::kSelectButton);
    frame();
    const std::size_t running = actions()->runningCount() + actions()->pendingCount();
    EXPECT_GE(running, 5u) << "the option queues and the pick's actions";
    // Deleting the nodes must leave no running or pending action after one frame.
    nodes()->deleteAll();
    frame();
    EXPECT_EQ(actions()->runningCount() + actions()->pendingCount(), 0u);
    press(0, Knob::kBackButton); // no handler left
    // The frame that follows the back press must not touch the deleted widget.
    frame();
}

// --- Slots and pads ---

// Slot 0 takes input 1 and slot 1 input 0; the one pad plugged is input 0.
TEST_F(KnobTest, ThePadOfTheKnobsSlotSteersItAndOnlyIt)
{
    GamePadHandler* handler = Singleton<GamePadHandler>::instance();
    // The test takes input 0 itself, so the first slot registered gets input 1.
    ASSERT_EQ(handler->registerInputID(), 0u);
    input()->registerGamepad();
    // Freeing input 0 lets the second slot take it.
    handler->unregisterInputID(0);
    input()->registerGamepad();
    ASSERT_EQ(input()->slotInputID(0), 1u);
    ASSERT_EQ(input()->slotInputID(1), 0u);
    channel = plugPad();

    Knob* first = makeWidget("a", "playerID=\"0\"");
    Knob* second = makeWidget("b", "playerID=\"1\"");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    settle();
    // Each knob's gamepad is the input of its own slot.
    EXPECT_EQ(first->gamepad, 1u);
    EXPECT_EQ(second->gamepad, 0u);

    stick(channel, 0.866f, -0.5f);
    run(0.5);
    EXPECT_EQ(second->currentNotch, 1);
    EXPECT_NEAR(second->owner->rotation(), -2.0f * kPi / 3.0f, 1e-3f);
    EXPECT_EQ(first->currentNotch, 0);
    EXPECT_FLOAT_EQ(first->owner->rotation(), 0.0f);

    // The pad's button through the handler, as the hardware raises it.
    pads->setButton(channel, Joy::Cross, true);
    // One frame lets the handler report the button the backend now holds down.
    frame();
    EXPECT_TRUE(second->selected());
    EXPECT_FALSE(first->selected());
}

// Every menu names its widget's nodes alike ("knob", "o0", ...): only the
// path tells them apart, so a widget's events reach its own nodes only.
TEST_F(KnobTest, WidgetsWithEquallyNamedNodesDoNotHearEachOther)
{
    input()->registerGamepads(1);
    channel = plugPad();
    // With shared names, the nodes are "a.knob", "a.o0", … and "b.knob", "b.o0", …; only the path
    // tells them apart. Only the first widget gets fadeIn.
    Knob* steered = makeWidget("a", "playerID=\"0\" selectionStays=\"true\"", 3, true, true);
    Knob* idle = makeWidget("b", "playerID=\"1\" selectionStays=\"true\"", 3, false, true);
    ASSERT_NE(steered, nullptr);
    ASSERT_NE(idle, nullptr);
    EventLog log;
    for (const char* scope : {"a.knob", "b.knob"})
        log.listen(scope, "selected");
    EXPECT_TRUE(steered->renderer()->visible()) << "\"a.knob.fadeIn\" fades the first in";
    EXPECT_FALSE(idle->renderer()->visible()) << "and only the first";

    // Slot 1 has no pad: the second widget is never steered.
    settle();
    run(0.5); // the options have faded in
    stick(channel, 0.866f, -0.5f);
    run(0.3);
    stick(channel, 0.0f, 0.0f);
    // By now the first widget's notch 1 is lit.
    ASSERT_EQ(steered->currentNotch, 1);
    run(0.4);
    EXPECT_TRUE(near(colourOf("a.o1"), KnobOption::kHighlighted));
    // Notch 1 is lit on the first widget only.
    EXPECT_TRUE(near(colourOf("b.o1"), KnobOption::kResting)) << "the other widget's option of that name stays";

    press(0, Knob::kSelectButton);
    run(0.6);
    EXPECT_EQ(log.count("a.knob.selected"), 1);
    EXPECT_EQ(log.count("b.knob.selected"), 0);
    // The first widget's pick disables its other options, while every option of the second stays
    // enabled and at rest.
    for (const char* other : {"a.o0", "a.o2"})
        EXPECT_FALSE(option(other)->enabled()) << other;
    for (const char* other : {"b.o0", "b.o1", "b.o2"}) {
        EXPECT_TRUE(option(other)->enabled()) << other;
        EXPECT_TRUE(near(colourOf(other), KnobOption::kResting)) << other;
    }
}

} // namespace
} // namespace VRN::KnobTests
