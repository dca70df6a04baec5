#pragma once
// A multiplayer mode as the session and the front end know it, before its
// match runs and while it does: the level group of its arenas, its option on
// the mode knob, the players it needs and how it seats them, the round's
// time before sudden death, and a bird's score towards its rank, which the
// mode keeps itself. The mode's rules implement it (frame/ModeRules.h); the
// game's registry hands the session one per mode (SessionManager::matchModes),
// the mode menu sets the one chosen and the running match its own
// (SessionManager::match).
#include "session/SessionManager.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class MatchMode {
public:
    // The mode's option on the mode knob.
    struct KnobFace {
        // Its place among the knob's options, clockwise from the top; the
        // knob's notches number the modes in that order (a tie: registry
        // order). Below 0: not on the knob, its arenas reached by index.
        int32_t place = -1;
        // The picture: a frame of the menu sheet "menu" (the option greys
        // and lights it).
        uint32_t frame = 0;
        // A text of the language table.
        const char* caption = "";
    };

    // The level group of the mode's arenas ("Tag"): next and random picks
    // stay in it.
    virtual const char* name() const = 0;
    virtual KnobFace knobFace() const { return {}; }
    // The fewest players the player menu accepts, and the fewest birds
    // seated by pads when the match is started by its index.
    virtual uint32_t minPlayers() const { return 2; }
    // Player 0 takes the petrifier (the last character) and the others
    // choose theirs; the session's ruridurMode while the mode is chosen.
    virtual bool petrifierSeatedFirst() const { return false; }
    // Game seconds from the round's start until sudden death.
    virtual float roundTime() const { return 300.0f; }
    // The bird's score towards its rank, from what the mode counted this
    // round and the session's statistics of the bird.
    virtual int32_t score(uint32_t characterId, const SessionManager::CharacterStats& stats) const = 0;

    // The modes on the mode knob, by notch: those with a place, in the order
    // of their places.
    static std::vector<const MatchMode*> onKnob(const std::vector<const MatchMode*>& modes);

protected:
    ~MatchMode() = default;
};

} // namespace VarnelGames
