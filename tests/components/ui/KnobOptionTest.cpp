// A knob option alone: its fade-in after the level starts, the order of its
// queued animations, what a disabled option still plays, and its queue
// released with it.
#include "components/ui/KnobFixture.h"

#include "core/EventManager.h"
#include "core/actions/CoreActions.h"

namespace VRN::KnobTests {
namespace {

class KnobOptionTest : public KnobFixture {
protected:
    // An option on "opt" at (50, 50), started unless told otherwise.
    KnobOption* make(bool started = true)
    {
        Node* node = load("<node name=\"opt\" layer=\"main\" position=\"50 50\">"
                          "<RectRenderer size=\"10 10\"/><KnobOption id=\"2\"/></node>");
        EXPECT_NE(node, nullptr);
        if (!node)
            return nullptr;
        if (started) {
            node->callInit(nullptr, INIT_LEVEL_LOADED);
            node->callInit(nullptr, INIT_LEVEL_STARTED);
        }
        return node->getComponent<KnobOption>();
    }
    static void send(const char* event) { Singleton<EventManager>::instance()->emitEvent("opt", event, nullptr); }
    static glm::vec4 colour(const KnobOption* o) { return o->renderer()->blendColor(); }
};

TEST_F(KnobOptionTest, InvisibleUntilItFadesInToRestingGreyAfterTheLevelStarts)
{
    KnobOption* o = make();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->id(), 2);
    EXPECT_TRUE(o->enabled());
    EXPECT_TRUE(o->renderer()->visible());
    EXPECT_EQ(colour(o), KnobOption::kHidden);
    run(1.45);
    EXPECT_EQ(colour(o), KnobOption::kHidden);
    run(0.2); // 1.65 s: halfway through the 0.3 s fade
    EXPECT_GT(colour(o).a, 0.05f);
    EXPECT_LT(colour(o).a, 0.95f);
    run(0.2); // 1.85 s
    EXPECT_TRUE(near(colour(o), KnobOption::kResting)) << colour(o).r << " " << colour(o).a;
}

TEST_F(KnobOptionTest, HighlightThenDeHighlightPlayInTurn)
{
    KnobOption* o = make();
    ASSERT_NE(o, nullptr);
    run(2.0);
    send("onHighlighted");
    send("onDeHighlighted");
    run(0.3);
    EXPECT_TRUE(near(colour(o), KnobOption::kHighlighted)) << colour(o).r;
    run(0.3);
    EXPECT_TRUE(near(colour(o), KnobOption::kResting)) << colour(o).r;
}

TEST_F(KnobOptionTest, DisabledOptionsDropRequestsButStillFadeOut)
{
    KnobOption* o = make();
    ASSERT_NE(o, nullptr);
    run(2.0);
    o->setEnabled(false);
    EXPECT_FALSE(o->enabled());
    run(0.2);
    EXPECT_TRUE(near(colour(o), KnobOption::kDisabled));

    const std::size_t queued = o->actionQueue()->size();
    o->setEnabled(false); // no change: nothing
    for (const char* e : {"onHighlighted", "onSelected", "moveToCenter", "fadeIn2"})
        send(e);
    EXPECT_EQ(o->actionQueue()->size(), queued);
    run(0.3);
    EXPECT_TRUE(near(colour(o), KnobOption::kDisabled));
    EXPECT_EQ(Node::find("opt")->position(), glm::vec2(50.0f, 50.0f));

    send("fadeOut");
    run(0.2);
    EXPECT_TRUE(near(colour(o), KnobOption::kFadedOut));
    EXPECT_FALSE(o->enabled());

    o->setEnabled(true);
    o->setEnabled(true); // no change: nothing more queued
    EXPECT_TRUE(o->enabled());
    run(0.3);
    EXPECT_TRUE(near(colour(o), KnobOption::kResting));
}

TEST_F(KnobOptionTest, MoveBackBeforeLayoutGoesToTheOrigin)
{
    KnobOption* o = make();
    ASSERT_NE(o, nullptr);
    send("moveBack");
    run(0.4);
    EXPECT_NEAR(glm::length(Node::find("opt")->position()), 0.0f, 1.0f);
    EXPECT_TRUE(near(colour(o), KnobOption::kHighlighted));
}

// The queue is preserved, so the action manager would keep it forever.
TEST_F(KnobOptionTest, TheQueueGoesWithTheOption)
{
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "never started");
        KnobOption* o = make(started);
        ASSERT_NE(o, nullptr);
        frame();
        send("onHighlighted");
        EXPECT_EQ(actions()->runningCount(), started ? 1u : 0u);
        nodes()->deleteAll();
        frame();
        EXPECT_EQ(actions()->runningCount() + actions()->pendingCount(), 0u);
        run(1.6); // the delayed fade-in finds nobody
    }
}

} // namespace
} // namespace VRN::KnobTests
