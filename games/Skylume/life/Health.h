#pragma once
// The bird's hit points: "damage" and "heal" on its node take one away or
// give one back ("damaged", "healed", carrying this component);
// "respawnFinished" fills them again. What a loss means (a hit, a death) is
// staged by the death director.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <cstdint>

namespace VarnelGames {

class Health : public VRN::Component {
    VRN_COMPONENT(Health)
public:
    struct Def : VRN::Component::Def {
        int32_t healthMax = 3;
        int32_t health = 1;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // At 1 or more: lowers by the amount and raises "damaged".
    void damage(uint32_t amount);
    // Below the maximum: raises by the amount, never past the maximum, and
    // raises "healed".
    void heal(uint32_t amount);
    bool alive() const { return health > 0; }

    void onDamage(void*) { damage(1); }
    void onHeal(void*) { heal(1); }
    void onRespawnFinished(void*);

    int32_t health = 1;
    int32_t healthMax = 3;

private:
    VRN::EventHandle m_damaged;
    VRN::EventHandle m_healed;
};

} // namespace VarnelGames
