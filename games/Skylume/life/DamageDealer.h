#pragma once
// Hands out `amount` of damage at most once per `intervalTime` game seconds
// and 0 in between; the first request is always granted. For level data and
// damage sources to come: the bird's own losses go through "damage".
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class DamageDealer : public VRN::Component {
    VRN_COMPONENT(DamageDealer)
public:
    struct Settings {
        float amount = 100.0f;
        float intervalTime = 1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;

    float dealDamage();
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    float m_lastDamageTime = -100.0f;
};

} // namespace VarnelGames
