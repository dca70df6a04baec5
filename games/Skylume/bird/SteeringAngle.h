#pragma once
// The bird's two angle rules, shared by its movements and its animator:
// the signed angle of a direction from the forward vector (1, 0), and the
// reduction of an angle difference into (-pi, pi].
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames::SteeringAngle {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// The float epsilon: shorter directions have no heading.
constexpr float kFloatEpsilon = 1.1920929e-7f;

// The signed angle from (1, 0) to the unit direction d, in radians: the arc
// cosine gives the size; it is positive when turning (1, 0) by it gives d
// back to within 0.01 on both axes.
inline float signedAngle(const glm::vec2& d)
{
    const float cosine = std::clamp(d.x, -1.0f, 1.0f);
    const double degrees = std::acos(static_cast<double>(cosine)) * 180.0 / 3.14159265358979323846;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const bool positive = std::fabs(c - d.x) <= 0.01f && std::fabs(s - d.y) <= 0.01f;
    return static_cast<float>(positive ? radians : -radians);
}

// Into (-pi, pi]: the remainder by 2 pi, then one step of 2 pi.
inline float wrap(float angle)
{
    float a = std::fmod(angle, kTwoPi);
    if (a > kPi)
        a -= kTwoPi;
    else if (a < -kPi)
        a += kTwoPi;
    return a;
}

} // namespace VarnelGames::SteeringAngle
