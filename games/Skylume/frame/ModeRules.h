#pragma once
// What a multiplayer mode is: what the session and the front end know of it
// (session/MatchMode.h: its level group, its option on the mode knob, its
// players and their seating, the round's time, a bird's score), its rules
// panel, what it sets up on entry, its step each frame, its win check, and
// the hooks of the match where a mode differs from the others. One rules
// object per registered match level, owned and driven by its MatchLevel;
// the registry row names the rules (DefaultGame.cpp). Every hook but the
// name, the texts, the win check and the score has a neutral default.
#include "session/MatchMode.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Camera2D;
class Node;
} // namespace VRN

namespace VarnelGames {

class MatchLevel;
class PlayableCharacter;

class ModeRules : public MatchMode {
public:
    virtual ~ModeRules() = default;

    // The rules panel shown once a run before the mode's first round.
    virtual const char* title() const = 0;
    virtual const char* helpText() const = 0;

    // Before the match seats its birds and loads the level.
    virtual void beforeEnter(MatchLevel&) {}
    // After the level has loaded and the match has set up its blocks, with
    // the session already in this mode.
    virtual void onEnter(MatchLevel&) {}
    // Before and after the level unloads.
    virtual void onExit(MatchLevel&) {}
    virtual void afterExit(MatchLevel&) {}
    // Each frame after the match's own step and win check.
    virtual void step(MatchLevel&) {}
    // The winner's node, null while there is none; called each frame.
    virtual VRN::Node* checkWinState(MatchLevel&) = 0;
    // A pending win is called off (a bird coming back into play).
    virtual void cancelWinning(MatchLevel& level);
    virtual void onWin(MatchLevel&, VRN::Node*) {}
    // After the match has shown its end panel.
    virtual void showEndPanel(MatchLevel&) {}

    // A dead bird's wait, its longest, and how far it is through it.
    virtual float respawnDuration(const MatchLevel&, uint32_t characterId) const;
    virtual float respawnDurationMax(const MatchLevel&, uint32_t characterId) const;
    virtual float respawnPercent(const MatchLevel&, uint32_t characterId) const;
    // The birds the camera's zoom keeps in view, given the round's.
    virtual const std::vector<PlayableCharacter*>& zoomBirds(const std::vector<PlayableCharacter*>& round) const
    {
        return round;
    }
    // A living bird beyond the level's extent, each frame it stays out.
    virtual void leftTheWorld(MatchLevel&, PlayableCharacter*) {}
    // The candles stay lit in the level only for a mode that scores by them.
    virtual bool keepsCandles() const { return false; }
};

} // namespace VarnelGames
