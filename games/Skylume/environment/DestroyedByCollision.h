#pragma once
// Removes its node when a body hits it hard enough: the first contact
// point's normal impulse divided by the hitter's mass must reach
// "collisionStrength". With "stunOnDestruction" a hitter with health is
// stunned along the contact normal. The node's body must send post-solve
// events ("usePostSolveEvent").
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class DestroyedByCollision : public VRN::Component {
    VRN_COMPONENT(DestroyedByCollision)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        float collisionStrength = 1500.0f;
        bool stunOnDestruction = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    void onCollision(void* contactInfo);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VarnelGames
