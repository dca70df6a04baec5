#pragma once
// Lights its node's Burnable by itself: once, a random time after the level
// has loaded, and again a random time after each extinction. A range of
// (0, 0) relights at once.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class IntervalIgnite : public VRN::Component {
    VRN_COMPONENT(IntervalIgnite)
public:
    struct Settings {
        glm::vec2 timeTillIgnitionRange{10.0f, 60.0f};
        glm::vec2 timeTillReignitionRange{40.0f, 80.0f};
        bool igniteAtStartup = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void ignite();
    bool ignitionPending() const;

    const Settings& settings() const { return m_settings; }

private:
    void onExtinguish(void*);
    void schedule(glm::vec2 range);

    Settings m_settings;
    VRN::PoolHandle m_task = 0;
    const char* m_joined = nullptr;
};

} // namespace VarnelGames
