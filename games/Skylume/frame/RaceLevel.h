#pragma once
// The race mode: the Tag level under its own mode and rules text; it scores
// nothing and names no winner. No level of the registry uses it.
#include "frame/MultiRespawnLevel.h"

#include <vector>

namespace VarnelGames {

class RaceLevel : public MultiRespawnLevel {
public:
    explicit RaceLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    VRN::Node* checkWinState() override { return nullptr; }
    void cancelWinning(void*) override {}
    void onIgnition(void*) {}
};

} // namespace VarnelGames
