#pragma once
// Shows where bodies move through the trigger volume of its node: an enter
// effect where one comes in, a stay effect (a particle system) that follows
// it and emits at its speed, a leave effect where it goes out; the stay
// effect then stops emitting and goes once its last particles have died.
// A sound event on the node plays while the fastest followed body is fast
// enough. Effects come from the node's spawners of the given names.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class VisualizeIntruderPosition : public VRN::Component {
    VRN_COMPONENT(VisualizeIntruderPosition)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        const char* enterSpawnerName = nullptr;
        float velocityThresholdEnter = 0.0f;
        const char* staySpawnerName = nullptr;
        std::vector<const char*> excludeCategoriesStay;
        const char* leaveSpawnerName = nullptr;
        float velocityThresholdLeave = 0.0f;
        bool useVelocityDependence = true;
        float minVelocity = 5.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    void onEnter(void* fixture);
    void onLeave(void* fixture);

    std::vector<const char*> excludeCategoriesStay() const { return m_settings.excludeCategoriesStay; }
    void setExcludeCategoriesStay(const std::vector<const char*>& names);
    uint16_t excludeCategoryBits() const { return m_excludeCategoryBits; }

    // Spawns one effect with the own node's spawner of that name at the
    // node's position; its handle, 0 for none.
    VRN::PoolHandle spawnAtPosition(const char* spawnerName, const VRN::Node* node);
    static void killNode(VRN::PoolHandle node);

    // Intruder node → its stay effect node, both by handle.
    const std::map<VRN::PoolHandle, VRN::PoolHandle>& stayEffects() const { return m_stayEffects; }
    const Settings& settings() const { return m_settings; }

private:
    void spawnIfFast(const char* spawnerName, float threshold, const VRN::Node* node);

    Settings m_settings;
    uint16_t m_excludeCategoryBits = 0;
    std::map<VRN::PoolHandle, VRN::PoolHandle> m_stayEffects;
    std::vector<VRN::Node*> m_spawned;
};

} // namespace VarnelGames
