#pragma once
// The Tag mode: the one bird left on the screen while every other is off it
// or waiting to respawn wins after the 3-2-1 countdown; a bird ranks by its
// fewest deaths.
#include "frame/modes/RespawnRules.h"

namespace VarnelGames {

class TagRules : public RespawnRules {
public:
    const char* name() const override { return "Tag"; }
    KnobFace knobFace() const override { return {1, 1, "Tag"}; }
    const char* title() const override { return "Game Of Tag"; }
    const char* helpText() const override;

    void onEnter(MatchLevel& level) override;
    void afterExit(MatchLevel& level) override;
    VRN::Node* checkWinState(MatchLevel& level) override;
    void cancelWinning(MatchLevel& level) override;
    int32_t score(uint32_t characterId, const SessionManager::CharacterStats& stats) const override;

private:
    // The bird whose win countdown runs.
    PlayableCharacter* m_lastAlone = nullptr;
};

} // namespace VarnelGames
