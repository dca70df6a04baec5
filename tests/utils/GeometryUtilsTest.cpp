/*
 * Tests predictIntersection, which returns the point where a pursuer, moving at the speed of its
 * velocity, can meet a target moving at constant velocity, clamped by factor. In the cases that
 * are out of reach, with a stationary pursuer or with a target standing still, the result is the
 * target's current position. In both tests the pursuer starts 10 from the target, and a clamped
 * result lies factor × 10 from the pursuer.
 */
#include "utils/GeometryUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using VRN::GeometryUtils;

namespace {

TEST(GeometryUtils, PredictIntersection)
{
    struct Case {
        const char* what;
        glm::vec2 pursuer, pursuerVelocity, target, targetVelocity;
        float factor;
        glm::vec2 expected;
    };
    // The pursuer's speed is 2 and the target starts at (10, 0) moving (0, 1). Solving |(10, t)| =
    // 2t gives 100 + t² = 4t², so t = 10/√3 and the meeting y is t.
    const float meet = 10.0f / std::sqrt(3.0f); // 5.7735
    // In the "clamped" case the limit is 0.5 × 10 = 5 towards (10, 5.7735), a 30° heading, which
    // gives (5·cos30°, 5·sin30°) = (4.3301, 2.5).
    const Case cases[] = {
        {"reachable", {0, 0}, {2, 0}, {10, 0}, {0, 1}, 10.0f, {10, meet}},
        // Only the pursuer's speed counts, not its heading.
        {"pursuer heading elsewhere", {0, 0}, {0, -2}, {10, 0}, {0, 1}, 10.0f, {10, meet}},
        {"clamped", {0, 0}, {2, 0}, {10, 0}, {0, 1}, 0.5f, {4.3301270f, 2.5f}},
        {"faster target moving away", {0, 0}, {1, 0}, {10, 0}, {3, 0}, 10.0f, {10, 0}},
        // A faster target coming closer is met at the earlier of two times:
        // |(10 - 3t, 0)| = t gives t = 2.5.
        {"faster target approaching", {0, 0}, {1, 0}, {10, 0}, {-3, 0}, 10.0f, {2.5f, 0}},
        // Equal speeds: |(10 - 2t, 0)| = 2t gives t = 2.5.
        {"equal speeds approaching", {0, 0}, {0, 2}, {10, 0}, {-2, 0}, 10.0f, {5, 0}},
        {"equal speeds moving away", {0, 0}, {0, 2}, {10, 0}, {2, 0}, 10.0f, {10, 0}},
        {"target standing still", {1, 1}, {3, 0}, {4, 5}, {0, 0}, 10.0f, {4, 5}},
        {"stationary pursuer", {0, 0}, {0, 0}, {10, 0}, {0, 1}, 10.0f, {10, 0}},
        {"target on the pursuer", {3, 3}, {2, 0}, {3, 3}, {1, 0}, 10.0f, {3, 3}},
        {"offset pursuer", {5, -5}, {2, 0}, {15, -5}, {0, 1}, 10.0f, {15, -5 + meet}},
    };
    for (const Case& c : cases) {
        const glm::vec2 result =
            GeometryUtils::predictIntersection(c.pursuer, c.pursuerVelocity, c.target, c.targetVelocity, c.factor);
        EXPECT_NEAR(result.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(result.y, c.expected.y, 1e-4f) << c.what;
    }
}

TEST(GeometryUtils, ClampedPointLiesAtTheLimitTowardsTheMeetingPoint)
{
    const glm::vec2 pursuer(2, 3);
    const glm::vec2 target(12, 3);
    for (float factor : {0.1f, 0.5f, 1.0f}) {
        const glm::vec2 result = GeometryUtils::predictIntersection(pursuer, {2, 0}, target, {0, 1}, factor);
        // Even at factor 1.0 the limit of 10 is shorter than the 11.547 distance to the meeting
        // point, so every factor here is clamped.
        EXPECT_NEAR(std::hypot(result.x - pursuer.x, result.y - pursuer.y), factor * 10.0f, 1e-4f) << factor;
        // Same direction as the unclamped meeting point (10, 5.7735) from the pursuer.
        EXPECT_NEAR((result.y - pursuer.y) / (result.x - pursuer.x), 1.0f / std::sqrt(3.0f), 1e-4f) << factor;
    }
}

} // namespace
