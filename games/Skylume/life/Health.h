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
    struct Settings {
        int32_t healthMax = 3;
        int32_t health = 1;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // At 1 or more: lowers by the amount and raises "damaged".
    void damage(uint32_t amount);
    // Below the maximum: raises by the amount, never past the maximum, and
    // raises "healed".
    void heal(uint32_t amount);
    bool alive() const { return m_settings.health > 0; }

    void onDamage(void*) { damage(1); }
    void onHeal(void*) { heal(1); }
    void onRespawnFinished(void*);
    int32_t health() const { return m_settings.health; }
    int32_t healthMax() const { return m_settings.healthMax; }
    // Sets the count as it is, without the events or the bounds of damage and heal.
    void setHealth(int32_t health) { m_settings.health = health; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    VRN::EventHandle m_damaged;
    VRN::EventHandle m_healed;
};

} // namespace VarnelGames
