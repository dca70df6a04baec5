#pragma once
// The managers in one ordered table: start-up runs each init in table order
// (the engine's entries, then the game's), the frame runs each entry's step
// in its slot of the frame in table order, shut-down runs each shutdown in
// the shut-down order (engineShutdownOrder), and tests reset exactly the
// managers they name (tests/support/ManagerScope.h). A manager that needs
// no step leaves it null.
#include <cstdint>
#include <span>
#include <vector>

namespace VRN {

class Varnel;

// Where in the frame a manager's step runs (Varnel::update):
//   Input        after the ticks: the window's events and the pads
//   AfterStages  after stage 512 and the render unlock: tasks, actions,
//                the game-state machine
//   Draw         between the render context's preDraw and postDraw: the
//                cameras and layers, then the physics debug view
//   AfterDraw    before the buffer swap: sound, then music
// The ticks (stages 1 to 8 around the physics step) and the render stages
// with the render lock, the camera pre-draw and the node update between
// them are the frame's own skeleton.
// Where a manager's per-frame step runs: after the input pump, while the
// render components file their faces (before the render lock is released),
// after the update stages, as the frame is drawn, and after the draw.
enum class FrameSlot : uint8_t { None, Input, Filing, AfterStages, Draw, AfterDraw };

struct EngineManager {
    const char* name;
    void (*init)(Varnel& engine);
    void (*shutdown)();
    // Back to the state right after init, for tests.
    void (*reset)();
    FrameSlot slot = FrameSlot::None;
    void (*step)() = nullptr;
};

// The engine's entries in start-up order, then those the game added.
std::span<const EngineManager> engineManagers();
// Back to the engine's entries alone.
void resetManagerTable();
// Appends a game's manager (after every engine manager: started after the
// engine's, stepped after the engine's of its slot, shut down after the
// level and the scene, before the engine's managers). A name already in
// the table is refused (logged).
bool addManager(const EngineManager& manager);
// By name; null for none.
const EngineManager* findEngineManager(const char* name);
// Every entry with a shutdown, in the order shut-down runs them.
std::vector<const EngineManager*> engineShutdownOrder();
// Runs the steps of the slot, in table order.
void runFrameSlot(FrameSlot slot);

// Hands the scene manager the level steps of the managers above the kernel
// (cameras, physics names, language, framebuffers, audio).
void installLevelSteps();

} // namespace VRN
