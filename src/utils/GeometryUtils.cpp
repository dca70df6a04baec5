#include "utils/GeometryUtils.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace VRN {

glm::vec2 GeometryUtils::predictIntersection(const glm::vec2& pursuerPosition, const glm::vec2& pursuerVelocity,
    const glm::vec2& targetPosition, const glm::vec2& targetVelocity, float distanceFactor)
{
    // The meeting time tau solves |d + u tau| = |v| tau:
    // (|u|^2 - |v|^2) tau^2 + 2 (d . u) tau + |d|^2 = 0.
    const glm::vec2 d = targetPosition - pursuerPosition;
    const float a = glm::dot(targetVelocity, targetVelocity) - glm::dot(pursuerVelocity, pursuerVelocity);
    const float b = 2.0f * glm::dot(d, targetVelocity);
    const float c = glm::dot(d, d);
    const float disc = b * b - 4.0f * a * c;
    if (!(disc > 0.0f))
        return targetPosition;

    // The root (-b - sqrt(disc)) / 2a, written as 2c / (-b + sqrt(disc)): the
    // same value without the cancellation, and still defined when both move at
    // the same speed (a = 0), where it becomes -c / b.
    const float denominator = -b + std::sqrt(disc);
    if (!(denominator > 0.0f))
        return targetPosition;
    const float tau = 2.0f * c / denominator;
    if (!(tau > 0.0f) || !std::isfinite(tau))
        return targetPosition;

    glm::vec2 meeting = targetPosition + targetVelocity * tau;
    const float limit = distanceFactor * std::sqrt(c);
    const glm::vec2 offset = meeting - pursuerPosition;
    const float distance = glm::length(offset);
    if (distance > limit)
        meeting = pursuerPosition + offset * (limit / distance);
    return meeting;
}

} // namespace VRN
