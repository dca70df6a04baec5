#pragma once

#include <glm/vec2.hpp>

#include <cstdlib>

namespace VarnelGames::FishCommon {

// A draw in [0, 1] from the C generator, which the level seeds.
inline double draw()
{
    return static_cast<double>(std::rand()) / 2147483647.0;
}

// The point `r` of the way through `range`.
inline float lerp(glm::vec2 range, double r)
{
    return static_cast<float>(range.x + (static_cast<double>(range.y) - range.x) * r);
}

// Collision turns closer than this count once.
constexpr float TurnLock = 0.5f;
constexpr float Pi = 3.14159265358979f;

} // namespace VarnelGames::FishCommon
