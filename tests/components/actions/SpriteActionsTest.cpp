// Sprite actions on render components held by handle: fades, blinks,
// scaling and the one-shots, and a component destroyed while they run.
#include "components/box2d/PhysicsFixture.h"

#include "components/actions/SpriteActions.h"
#include "components/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;
using namespace VRN::Actions;

namespace {

constexpr float kColourTolerance = 1e-5f;

// Each call makes a new node with a 2 x 2 sprite unless other XML is passed.
class SpriteActions : public PhysicsFixture {
protected:
    SpriteRenderer* sprite(const char* xml = "<SpriteRenderer size=\"2 2\"/>")
    {
        Node* node = make("sprite");
        return TestSupport::addFromXml<SpriteRenderer>(node, xml);
    }
};

// Compares all four channels, tagging any failure with its channel index.
void expectColour(const glm::vec4& actual, const glm::vec4& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], kColourTolerance) << "channel " << i;
}

TEST_F(SpriteActions, FadesTweenTheBlendColourOrOnlyItsAlpha)
{
    SpriteRenderer* target = sprite();
    target->setBlendColor(glm::vec4(1.0f, 0.5f, 0.5f, 0.8f));
    // Alpha fades from 0.8 to 0 over 1 s and is 0.4 after 0.5 s, while the rgb set in between is
    // kept. So only alpha is tweened.
    FadeAlpha alpha(target->handle, 1.0f, 0.0f);
    alpha.update(0.25f);
    // Another action changes the colour meanwhile: the fade keeps it.
    target->setBlendColor(glm::vec4(0.0f, 1.0f, 0.0f, target->blendColor().a));
    alpha.update(0.25f);
    expectColour(target->blendColor(), glm::vec4(0.0f, 1.0f, 0.0f, 0.4f));

    target->setBlendColor(glm::vec4(1.0f));
    // Fade tweens all four channels from white toward (0, 0, 1, 0): after 1 s of 2, each is
    // midway, giving (0.5, 0.5, 1, 0.5).
    Fade fade(target->handle, 2.0f, glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    fade.update(1.0f);
    expectColour(target->blendColor(), glm::vec4(0.5f, 0.5f, 1.0f, 0.5f));
    // Reversed after 1 s, the remaining 1 s brings it back to white.
    fade.reverse();
    fade.update(1.0f);
    expectColour(target->blendColor(), glm::vec4(1.0f));
}

struct BlinkCase {
    uint32_t blinks;
    std::vector<float> times;  // progress of each step over a 1 s blink
    std::vector<float> alphas; // alpha after it
};

// With 2 blinks over 1 s, each 0.5 s period starts hidden at alpha 0 and shows 0.7 later in the
// period. With 0 blinks alpha never drops. Either way it ends at 0.7.
TEST_F(SpriteActions, BlinkHidesAtTheStartOfEachPeriodAndEndsWithTheStartAlpha)
{
    const BlinkCase cases[] = {
        {2, {0.1f, 0.3f, 0.6f, 0.8f, 1.0f}, {0.0f, 0.7f, 0.0f, 0.7f, 0.7f}},
        {0, {0.1f, 0.6f, 1.0f}, {0.7f, 0.7f, 0.7f}},
    };
    for (const BlinkCase& c : cases) {
        SpriteRenderer* target = sprite();
        target->setBlendColor(glm::vec4(1.0f, 1.0f, 1.0f, 0.7f));
        Blink blink(target->handle, 1.0f, c.blinks);
        float elapsed = 0.0f;
        for (size_t i = 0; i < c.times.size(); ++i) {
            // Each update takes the gap to the next listed time, so the steps add up to exactly 1
            // s.
            blink.update(c.times[i] - elapsed);
            elapsed = c.times[i];
            EXPECT_NEAR(target->blendColor().a, c.alphas[i], kColourTolerance) << c.blinks << " blinks at " << c.times[i];
        }
        EXPECT_TRUE(blink.isDone());
    }
}

TEST_F(SpriteActions, ScaleAndTheOneShotsChangeTheComponent)
{
    SpriteRenderer* target = sprite();
    // The size tweens from 2 x 2 toward 4 x 4, so halfway it is 3 x 3.
    Scale scale(target->handle, 1.0f, glm::vec2(4.0f, 4.0f));
    scale.update(0.5f);
    EXPECT_NEAR(target->size().x, 3.0f, kColourTolerance);
    EXPECT_NEAR(target->size().y, 3.0f, kColourTolerance);

    target->setBlendColor(glm::vec4(1.0f));
    SetAlpha setAlpha(target->handle, 0.2f);
    // The one-shots take effect on a zero-time update.
    setAlpha.update(0.0f);
    expectColour(target->blendColor(), glm::vec4(1.0f, 1.0f, 1.0f, 0.2f));

    SetBlendColor setColour(target->handle, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    setColour.update(0.0f);
    expectColour(target->blendColor(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));

    SetSize setSize(target->handle, glm::vec2(5.0f, 1.0f));
    setSize.update(0.0f);
    EXPECT_EQ(target->size(), glm::vec2(5.0f, 1.0f));

    SetFrame setFrame(target->handle, 3);
    setFrame.update(0.0f);
    EXPECT_EQ(target->frame(), 3u);
}

TEST_F(SpriteActions, AnActionOnADestroyedComponentRunsOutItsTimeTouchingNothing)
{
    SpriteRenderer* target = sprite();
    Node* node = target->owner;
    // The handle is copied before removal so it can be resolved after the component is gone.
    const PoolHandle handle = target->handle;
    Fade fade(handle, 1.0f, glm::vec4(0.0f));
    fade.update(0.25f);
    node->removeComponent(target, true);
    // The slot is taken by another sprite: a new generation, never touched.
    SpriteRenderer* other = TestSupport::addFromXml<SpriteRenderer>(node, "<SpriteRenderer/>");
    other->setBlendColor(glm::vec4(1.0f));
    // These updates cover the remaining 0.75 s and more; the fade counts its time out and ends
    // while the new sprite stays white.
    fade.update(0.5f);
    fade.update(0.5f);
    EXPECT_TRUE(fade.isDone());
    expectColour(other->blendColor(), glm::vec4(1.0f));
    // The old handle resolves to null even though its slot is occupied again.
    EXPECT_EQ(resolveRenderComponent(handle), nullptr);

    // Actions built from the stale handle afterwards run and finish the same way, writing nothing
    // to the new sprite.
    Blink blink(handle, 1.0f, 2);
    blink.update(1.0f);
    SetAlpha shot(handle, 0.0f);
    shot.update(0.0f);
    EXPECT_TRUE(blink.isDone());
    expectColour(other->blendColor(), glm::vec4(1.0f));
}

} // namespace
