// The tick interpolator: the blend between the last two tick poses, the
// short way round for angles, and jumps.
#include "components/spatial/TickInterpolator.h"

#include "support/NodeFixture.h"

#include <box2d/b2_math.h>

#include <gtest/gtest.h>

using namespace VRN;

namespace {

// Each test gets a node "ball" with a TickInterpolator added by its component id and no def.
class TickInterpolation : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        node = make("ball");
        // The static_cast is only valid because the id passed is TickInterpolator's own.
        interpolator = static_cast<TickInterpolator*>(node->addComponent(TickInterpolator::_info.id, nullptr));
        ASSERT_NE(interpolator, nullptr);
    }

    Node* node = nullptr;
    TickInterpolator* interpolator = nullptr;
};

TEST_F(TickInterpolation, BlendsPositionAndAngleBetweenTheLastTwoTicks)
{
    struct Case {
        glm::vec2 from, to;
        float fromAngle, toAngle, factor;
        glm::vec2 position;
        float rotation;
    };
    // Each case gives the previous pose, the current pose, the factor and the expected result.
    // From 3.1 to -3.1 the difference of -6.2 is wrapped to 2π - 6.2 ≈ 0.083, and half of that
    // added to 3.1 gives ≈ π. In the last case, 3.0 + 0.9 × 0.3 = 3.27: the result is left above
    // π.
    const Case cases[] = {
        {{0, 0}, {10, -4}, 0.5f, 1.0f, 0.0f, {0, 0}, 0.5f},      // factor 0: the previous tick exactly
        {{0, 0}, {10, -4}, 0.5f, 1.0f, 0.25f, {2.5f, -1}, 0.625f},
        {{2, 2}, {2, 2}, 3.1f, -3.1f, 0.5f, {2, 2}, 3.1415927f}, // the short way through pi
        {{0, 0}, {0, 0}, -3.1f, 3.1f, 0.5f, {0, 0}, -3.1415927f},
        {{0, 0}, {0, 0}, 3.0f, 3.3f, 0.9f, {0, 0}, 3.27f},         // not wrapped again
    };
    for (const Case& c : cases) {
        // jumpTo puts `from` in both ticks. setCurTickValues then makes `from` the previous tick
        // and `to` the current one, so blend runs from `from` to `to`.
        interpolator->jumpTo(c.from, c.fromAngle);
        interpolator->setCurTickValues(c.to, c.toAngle);
        interpolator->blend(c.factor);
        EXPECT_NEAR(node->position().x, c.position.x, 1e-5f) << c.factor;
        EXPECT_NEAR(node->position().y, c.position.y, 1e-5f) << c.factor;
        EXPECT_NEAR(node->rotation(), c.rotation, 1e-4f) << c.fromAngle << " to " << c.toAngle;
    }
}

TEST_F(TickInterpolation, AJumpShowsItsPoseUntilTheNextTick)
{
    // Two real ticks are stored first, so the jump below has to override an actual blend. The
    // b2Vec2 overload is used here as well.
    interpolator->setCurTickValues(b2Vec2(1, 1), 0.1f);
    interpolator->setCurTickValues(b2Vec2(2, 2), 0.2f);
    interpolator->jumpTo(glm::vec2(7, 8), 1.0f);
    for (float factor : {0.0f, 0.5f, 0.99f}) {
        interpolator->blend(factor);
        EXPECT_EQ(node->position(), glm::vec2(7, 8));
        EXPECT_EQ(node->rotation(), 1.0f);
    }
    // The next tick blends from the jump pose: x = (7 + 9) / 2 = 8 and the angle is (1 + 1.5) / 2
    // = 1.25.
    interpolator->setCurTickValues(glm::vec2(9, 8), 1.5f);
    interpolator->blend(0.5f);
    EXPECT_EQ(node->position(), glm::vec2(8, 8));
    EXPECT_FLOAT_EQ(node->rotation(), 1.25f);
}

TEST_F(TickInterpolation, TwoTicksInOneFrameBlendOnlyTheLastTwo)
{
    interpolator->setCurTickValues(glm::vec2(100, 100), 0.0f);
    interpolator->setCurTickValues(glm::vec2(0, 0), 0.0f);
    interpolator->setCurTickValues(glm::vec2(4, 0), 0.0f);
    // Only (0, 0) → (4, 0) is left, so halfway is (2, 0). The first tick at (100, 100) has dropped
    // out.
    interpolator->blend(0.5f);
    EXPECT_EQ(node->position(), glm::vec2(2, 0));
}

TEST_F(TickInterpolation, WithoutTicksTheZeroPoseAndAReusedComponentStartsAfresh)
{
    node->setPosition(glm::vec2(5, 5));
    // With no tick recorded, blend writes the zero pose over the position set directly above.
    interpolator->blend(0.7f);
    EXPECT_EQ(node->position(), glm::vec2(0, 0));
    interpolator->setCurTickValues(glm::vec2(3, 3), 1.0f);
    // The component added after this removal must not keep the (3, 3) / 1.0 tick recorded before
    // it.
    node->removeComponent(interpolator, true);
    auto* again = static_cast<TickInterpolator*>(node->addComponent(TickInterpolator::_info.id, nullptr));
    EXPECT_EQ(again->currentPosition(), glm::vec2(0, 0));
    EXPECT_EQ(again->currentAngle(), 0.0f);
}

} // namespace
