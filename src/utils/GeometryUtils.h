#pragma once
// Pursuit geometry: where to head to meet a target moving in a straight line.
#include <glm/ext/vector_float2.hpp>

namespace VRN {

class GeometryUtils {
public:
    // The point where a pursuer at pursuerPosition, moving at the speed of
    // pursuerVelocity (only its length matters), meets a target at
    // targetPosition moving with targetVelocity, at the earliest positive
    // meeting time. The target's position when they never meet. A meeting
    // point farther from the pursuer than distanceFactor times the target's
    // present distance is pulled back along its direction to that distance.
    static glm::vec2 predictIntersection(const glm::vec2& pursuerPosition, const glm::vec2& pursuerVelocity,
        const glm::vec2& targetPosition, const glm::vec2& targetVelocity, float distanceFactor);
};

} // namespace VRN
