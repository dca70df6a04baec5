#pragma once

#include "core/Node.h"
#include "grab/Grabable.h"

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

// Whether `other` belongs to whoever holds `fish`: the holder's node or a
// node below it. A bird's feet and wings touch the fish it carries; they are
// neither the lake bed nor an obstacle.
inline bool partOfHolder(VRN::Node* fish, VRN::Node* other)
{
    auto* grabable = fish ? fish->getComponent<Grabable>() : nullptr;
    VRN::Node* holder = grabable ? grabable->holder() : nullptr;
    for (VRN::Node* n = other; holder && n; n = n->parent())
        if (n == holder)
            return true;
    return false;
}

// Collision turns closer than this count once.
constexpr float TurnLock = 0.5f;
constexpr float Pi = 3.14159265358979f;

} // namespace VarnelGames::FishCommon
