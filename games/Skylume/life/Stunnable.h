#pragma once
// Knocks the bird back when the environment hits it: an impulse, "stun",
// "recover" a moment later, then a while of invincibility in which further
// hits do nothing.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Stunnable : public VRN::Component {
    VRN_COMPONENT(Stunnable)
public:
    struct Def : VRN::Component::Def {
        float invincibleDuration = 1.0f;
        float hitImpulse = 10.0f;
        float stunDamping = 2.0f;
        float stunAngularImpulse = 2.0f;
        float recoverDelay = 0.5f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Unless invincible: knocked back along the direction.
    void stunByEnvironment(const glm::vec2* direction);
    bool isInvincible() const;
    bool isStunned() const { return m_stunned; }
    // Held by a hazard: stunned without knock-back or timer; the hazard
    // sends the "recover".
    void freeze(void*);

    float invincibleDuration = 1.0f;
    float hitImpulse = 10.0f;
    float stunDamping = 2.0f;
    float stunAngularImpulse = 2.0f;
    float recoverDelay = 0.5f;

private:
    void recover();

    VRN::PoolHandle m_recoverTask = 0;
    bool m_stunned = false;
    float m_invincibleUntil = -1.0e30f;
    float m_savedDamping = 0.0f;
    const char* m_freezeJoined = nullptr;
};

} // namespace VarnelGames
