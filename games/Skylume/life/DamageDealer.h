#pragma once
// Hands out `amount` of damage at most once per `intervalTime` game seconds
// and 0 in between; the first request is always granted. For level data and
// damage sources to come: the bird's own losses go through "damage".
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class DamageDealer : public Component {
    VRN_COMPONENT(DamageDealer)
public:
    struct Def : Component::Def {
        float amount = 100.0f;
        float intervalTime = 1.0f;
    };

    void init(void* data, InitStage stage) override;

    float dealDamage();

    float amount = 100.0f;
    float intervalTime = 1.0f;

private:
    float m_lastDamageTime = -100.0f;
};

} // namespace VRN
