#pragma once
// The engine's managers in one ordered table: start-up runs each init in
// table order, shut-down each shutdown in the reverse order, and tests reset
// exactly the managers they name (tests/support/ManagerScope.h). A manager
// that needs no step leaves it null.
#include <span>

namespace VRN {

class Varnel;

struct EngineManager {
    const char* name;
    void (*init)(Varnel& engine);
    void (*shutdown)();
    // Back to the state right after init, for tests.
    void (*reset)();
};

std::span<const EngineManager> engineManagers();
// By name; null for none.
const EngineManager* findEngineManager(const char* name);

// Hands the scene manager the level steps of the managers above the kernel
// (cameras, physics names, language, framebuffers, audio).
void installLevelSteps();

} // namespace VRN
