// The sprite animator: the frame it hands the node's sprite after each step,
// and what it does without frames or without a sprite.
#include "graphics/RenderFixture.h"

#include "components/rendering/SpriteAnimator.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <limits>

namespace VRN::RenderTests {
namespace {

class SpriteAnimatorTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadTexture("sheet", 4, 2);
    }

    // A node with a sprite (unless withSprite is false) and an animator of
    // the given attributes; the tree is built, so stage 2 has run.
    SpriteAnimator* make(const std::string& attributes, bool withSprite = true)
    {
        const std::string xml = std::string("<node name=\"bird\" layer=\"main\">")
            + (withSprite ? "<SpriteRenderer texture=\"sheet\"/>" : "") + "<SpriteAnimator " + attributes
            + "/></node>";
        node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        return node ? node->getComponent<SpriteAnimator>() : nullptr;
    }

    uint32_t shown() const { return node->getComponent<SpriteRenderer>()->frame(); }

    Node* node = nullptr;
};

// frameRate 8 (0.125 s a frame), frames 0, 1, 2, steps of 1/32 s.
TEST_F(SpriteAnimatorTest, StepsThroughTheFramesAtItsRateOnceOrInALoop)
{
    const struct {
        bool loop;
        // Frame shown after updates 1 to 16.
        uint32_t frames[16];
        bool playingAtEnd;
    } cases[] = {
        {false, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}, false},
        {true, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        SpriteAnimator* animator =
            make(std::string("frameRate=\"8\" frames=\"0,1,2\" autoStart=\"true\" loop=\"") + (c.loop ? "true" : "false")
                 + "\"");
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->playing());
        EXPECT_EQ(shown(), 0u);
        for (int update = 0; update < 16; ++update) {
            animator->advance(1.0f / 32.0f);
            EXPECT_EQ(shown(), c.frames[update]) << "after update " << update + 1;
        }
        EXPECT_EQ(animator->playing(), c.playingAtEnd);
        nodes()->deleteAll();
    }
}

TEST_F(SpriteAnimatorTest, LongAndEmptyStepsAndSpecialRates)
{
    SpriteAnimator* animator = make("frameRate=\"10\" frames=\"4,5,6,7\" loop=\"true\" autoStart=\"true\"");
    EXPECT_EQ(shown(), 4u);
    animator->advance(0.0f); // the game is paused
    EXPECT_EQ(shown(), 4u);
    animator->advance(0.35f); // three durations and a half: three frames on
    EXPECT_EQ(animator->position(), 3u);
    EXPECT_EQ(shown(), 7u);
    EXPECT_NEAR(animator->elapsed(), 0.05f, 1e-5f);
    animator->advance(0.2f); // wraps
    EXPECT_EQ(animator->position(), 1u);
    EXPECT_EQ(shown(), 5u);

    // A step of exactly one duration does not advance.
    animator->setFrameRate(4.0f);
    animator->start(true, 0);
    animator->advance(0.25f);
    EXPECT_EQ(animator->position(), 0u);

    // A rate of 0 holds the first frame; so does a negative one.
    for (float rate : {0.0f, -3.0f}) {
        animator->setFrameRate(rate);
        animator->start(true, 2);
        animator->advance(0.05f);
        animator->advance(1000.0f);
        EXPECT_EQ(shown(), 6u) << rate;
        EXPECT_EQ(animator->frameRate(), 0.0f);
    }

    animator->stop();
    animator->setFrameRate(100.0f);
    animator->advance(1.0f);
    EXPECT_EQ(shown(), 6u); // a stopped animator keeps its frame
}

// A frame number beyond a byte refuses the list, never wraps; the list of a
// fresh animator stays (empty).
TEST_F(SpriteAnimatorTest, FramesBeyondAByteRefuseTheList)
{
    LogCapture log;
    SpriteAnimator* animator = make("frames=\"257, 2,3\"");
    EXPECT_TRUE(animator->frames().empty());
    EXPECT_TRUE(log.contains("\"frames\" \"257, 2,3\" does not fit in -128..255; the empty list is used"))
        << log.text();
    animator = make("frames=\"255, 2,3\"");
    EXPECT_EQ(animator->frames(), (std::vector<uint8_t>{255, 2, 3}));
    EXPECT_FALSE(animator->playing());
    EXPECT_FLOAT_EQ(animator->frameRate(), 1.0f);

    std::unique_ptr<Component::Def> def(animator->createDef());
    auto* record = static_cast<SpriteAnimator::Def*>(def.get());
    EXPECT_EQ(record->frames, animator->frames());
    EXPECT_FLOAT_EQ(record->frameRate, 1.0f);
}

TEST_F(SpriteAnimatorTest, WithoutFramesOrWithoutASpriteItStaysIdle)
{
    {
        LogCapture log;
        SpriteAnimator* animator = make("frameRate=\"8\" autoStart=\"true\" loop=\"true\"");
        EXPECT_FALSE(animator->playing());
        animator->advance(1.0f);
        EXPECT_EQ(shown(), 0u);
        EXPECT_TRUE(log.contains("SpriteAnimator on node bird: no frames to play")) << log.text();
        EXPECT_FALSE(log.contains("\"\"")) << "an unnamed component is named by its type alone";
        nodes()->deleteAll();
    }
    {
        LogCapture log;
        make("name=\"flap\" frameRate=\"8\" autoStart=\"true\" loop=\"true\"");
        EXPECT_TRUE(log.contains("SpriteAnimator \"flap\" on node bird: no frames to play")) << log.text();
        nodes()->deleteAll();
    }
    {
        LogCapture log;
        SpriteAnimator* animator = make("frameRate=\"8\" frames=\"1,2\" autoStart=\"true\"", false);
        EXPECT_FALSE(animator->playing());
        EXPECT_EQ(animator->renderer(), nullptr);
        animator->start(true, 0);
        animator->advance(1.0f);
        EXPECT_FALSE(animator->playing());
        EXPECT_TRUE(log.contains("the node has no SpriteRenderer")) << log.text();
        nodes()->deleteAll();
    }
    {
        // Frames emptied through the property while playing, a start past
        // the list, a sprite removed while playing.
        SpriteAnimator* animator = make("frameRate=\"8\" frames=\"1,2\" loop=\"true\" autoStart=\"true\"");
        LogCapture log;
        animator->start(true, 9);
        EXPECT_EQ(animator->position(), 0u);
        EXPECT_TRUE(log.contains("start position 9 is past its 2 frames")) << log.text();

        Component* component = animator;
        component->getProperty("frames")->setString(animator, "");
        animator->advance(1.0f);
        EXPECT_FALSE(animator->playing());

        animator->setFrames({1, 2});
        animator->start(true, 0);
        node->removeComponent(node->getComponent<SpriteRenderer>(), true);
        animator->advance(0.15f);
        EXPECT_FALSE(animator->playing());
        EXPECT_TRUE(log.contains("its SpriteRenderer is gone")) << log.text();
    }
}

} // namespace
} // namespace VRN::RenderTests
