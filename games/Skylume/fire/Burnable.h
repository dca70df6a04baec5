#pragma once
// Something that can burn. Lighting it raises "onIgnition" on its node with
// the igniter as payload; putting it out raises "onExtinction" with the
// Burnable. It goes out by itself `burningDuration` game seconds after it
// was lit (never for a duration of 0), and an inactive object cannot be lit.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VarnelGames {

class Burnable : public VRN::Component {
    VRN_COMPONENT(Burnable)
public:
    // Installs itself for player life (life/LifeNeighbours.h).
    static void staticInitialise();
    struct Settings {
        float burningDuration = 5.0f;
        bool extinguishOutOfFire = false;
        bool isBurning = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void ignite(void* igniter);
    void burn(void* igniter) { ignite(igniter); }
    void extinguish();
    // True lights it with itself as igniter.
    void setBurning(bool burning);
    bool isBurning() const { return m_settings.isBurning; }
    const Settings& settings() const { return m_settings; }

private:
    void raise(const char* fixedName, void* payload);
    void makeTask();
    void cancelTask(bool kill);

    Settings m_settings;
    bool m_hasTask = false;
    VRN::PoolHandle m_task = 0;
};

} // namespace VarnelGames
