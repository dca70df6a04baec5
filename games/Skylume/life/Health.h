#pragma once
// The bird's hit points: "damage" and "heal" on its node take one away or
// give one back ("damaged", "healed"); at none left the bird dies ("die");
// "respawnFinished" fills them again.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VarnelGames {

class Health : public VRN::Component {
    VRN_COMPONENT(Health)
public:
    struct Def : VRN::Component::Def {
        uint32_t health = 3;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void damage(void*);
    void heal(void*);

    uint32_t health = 3;

private:
    void refill(void*);

    uint32_t m_full = 3;
};

} // namespace VarnelGames
