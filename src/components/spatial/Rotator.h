#pragma once
// Turns its node at a constant angular speed every frame (wheels, fans,
// spinning decorations), on the engine's game-time frame step.
#include "components/spatial/Spatial2d.h"

namespace VRN {

class Rotator : public Spatial2d {
    VRN_COMPONENT(Rotator)
public:
    struct Settings {
        // Radians per second; positive increases the node's rotation.
        float speed = 1.0f;
    };
    struct Def : Spatial2d::Def, Settings {};

    // A Rotator keeps turning on a node that loads inactive: it takes no
    // part in the stage bookkeeping of the base.
    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN
