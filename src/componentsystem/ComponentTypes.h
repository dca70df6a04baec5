#pragma once

#include <cstdint>

namespace VRN {

// Initialisation stages handed to Component::init.
enum InitStage : uint32_t {
    INIT_ALLOCATED = 0,     // just allocated: reset per-instance state
    INIT_DEF_APPLIED = 1,   // the definition record was (re)applied
    INIT_TREE_BUILT = 2,    // the node tree exists: find sibling components
    INIT_LEVEL_LOADED = 3,  // every node of the level exists: find others, connect events
    INIT_LEVEL_STARTED = 4, // the level starts running
};

// Update stages; the frame runs them in ascending order (Varnel::update).
// Per tick: 1, 2 and 4, the physics step, then 8. Per frame, inside the
// render lock: 16, 32 and 64, the camera pre-draw, 128 and 256, the node
// manager's update, then 512. 1024 is never run.
enum UpdateStage : uint32_t {
    UPDATE_NONE = 0,
    UPDATE_1 = 1,
    UPDATE_2 = 2,
    UPDATE_4 = 4,
    UPDATE_8 = 8,
    UPDATE_16 = 16,
    UPDATE_32 = 32,
    UPDATE_64 = 64,
    UPDATE_128 = 128,
    UPDATE_256 = 256,
    UPDATE_512 = 512,
    UPDATE_1024 = 1024,

    // Stages whose place the frame fixes.
    UPDATE_AFTER_PHYSICS = UPDATE_8, // bodies hand their poses to their nodes
    UPDATE_RENDER = UPDATE_512,      // render components file their draws
    UPDATE_NEVER = UPDATE_1024,
};

} // namespace VRN
