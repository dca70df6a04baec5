#pragma once
// What the wind hazards share: the game time they act on and the drawn
// durations of their cycles.
#include "core/GameClock.h"

#include <glm/vec2.hpp>

#include <cstdlib>

namespace VarnelGames::WindDraws {

inline float now()
{
    VRN::GameClock* clock = VRN::GameClock::get();
    return clock ? clock->currentTime() : 0.0f;
}

// x + (y - x) * rand() / 2147483647, in double, narrowed.
inline float between(const glm::vec2& range)
{
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    return static_cast<float>(range.x + (static_cast<double>(range.y) - range.x) * r);
}

} // namespace VarnelGames::WindDraws
