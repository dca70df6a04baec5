#pragma once
// Creates objects from a node template at its node's position: when another
// component calls spawn, and, with an interval, right after the level has
// loaded and then every interval game seconds. Spawned objects are
// independent root nodes; with a lifetime each is destroyed that long after
// it appeared, whether the spawner still exists or not.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN {

class Node;

class Spawner : public Component {
    VRN_COMPONENT(Spawner)
public:
    struct Settings {
        const char* templateName = nullptr;
        // Objects a spawn creates.
        uint32_t amount = 1;
        // Game seconds between automatic spawns; 0: none.
        float interval = 0.0f;
        // Game seconds a spawned object lives; 0: for ever.
        float lifeTime = 0.0f;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Stops the automatic spawning and frees its task.
    void deInit() override;
    void update(UpdateStage) {}

    // Creates count objects (amount for 0) and appends them to the list when
    // one is given. Nothing for an unknown or component template.
    void spawn(uint32_t count, std::vector<Node*>* list);
    // Destroys the node at once while the handle is valid.
    static void killNode(PoolHandle node);

    // More in one step, or alive at once, would stall the frame or fill the
    // memory with contacts: the rest is not spawned (logged once).
    static constexpr uint32_t MaxPerStep = 128;
    static constexpr uint32_t MaxAlive = 256;

    // The automatic spawning, while it runs.
    const ActionHandle& spawnAction() const { return m_action; }
    PoolHandle spawnTask() const { return m_spawnTask; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    void startSpawning();
    void stopSpawning();

    ActionHandle m_action;
    PoolHandle m_spawnTask = 0;
    bool m_hasSpawnTask = false;
    bool m_warnedStep = false;
    bool m_warnedAlive = false;
    // Nodes spawned and perhaps still alive, pruned at each spawn.
    std::vector<PoolHandle> m_spawned;
};

} // namespace VRN
