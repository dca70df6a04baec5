#pragma once

namespace VRN {

class TypeList;

// The game plugged into the engine. Start-up queues the engine's types, then
// the game's (registerTypes), and runs them; adds the game's managers to the
// engine's manager table (addManagers) before any manager starts; and calls
// init() once, after every manager has started.
class VarnelGame {
public:
    virtual ~VarnelGame() = default;
    // The game's name: the window's title.
    virtual const char* name() const { return "Varnel"; }
    // The game's component types and other registrations, in the game's
    // order; they update after the engine's types of the same stage.
    virtual void registerTypes(TypeList& list) {}
    // The game's managers, each added with addManager (EngineManagers.h).
    virtual void addManagers() {}
    virtual void init() = 0;
};

} // namespace VRN
