#pragma once
// A trigger area where birds regain health: every body inside is sent
// "heal" each healingInterval seconds of game time, from its entry until it
// leaves; each intruder has its own timer.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class HealingZone : public VRN::Component {
    VRN_COMPONENT(HealingZone)
public:
    struct Settings {
        float healingInterval = 1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void heal(VRN::Node* node);
    void onEnter(void* fixture);
    void onLeave(void* fixture);

    std::size_t healingCount() const { return m_healing.size(); }
    const Settings& settings() const { return m_settings; }

private:
    struct Healing {
        VRN::PoolHandle node;
        VRN::PoolHandle task;
    };

    void healNode(VRN::PoolHandle node);
    void stopAll();

    Settings m_settings;
    std::vector<Healing> m_healing;
};

} // namespace VarnelGames
