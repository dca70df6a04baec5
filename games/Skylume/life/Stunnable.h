#pragma once
// Turns every kind of hit on a player bird into a stun: a knock-back and
// spin of its body, "stun" for the bird's state machine, body parts that
// meet only the environment while stunned, "damage" on entering the stunned
// state for a stun that hurts, and a while of invincibility after it. A stun
// that hurts ends only with "recover" or "die" from elsewhere (the death
// director).
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VarnelGames {

class Stunnable : public VRN::Component {
    VRN_COMPONENT(Stunnable)
public:
    struct Settings {
        float minimalForce = 1.0f;
        float hitImpulse = 40.0f;
        float timeToRecover = 1.0f;
        float dashDamping = 1.0f;
        float angularDamping = 3.0f;
        float linearDamping = 3.0f;
        float angularImpulse = 15.0f;
        float invincibleDuration = 2.5f;
        bool invincible = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // The one stun; a negative float leaves its setting as it is.
    void stun(glm::vec2 impulse, bool clearVelocity, float linearDamping, float angularDamping, float angularImpulse,
              float recoverDelay, bool damaging);
    // Unless invincible: knocked back along the unit direction.
    void stunByEnvironment(const glm::vec2* direction);
    void stunByWater(void*);
    void stunByAnimal(void*);
    void freeze(void*);

    void enterStunned(void*);
    void exitStunned(void*);
    void exitDead(void*);

    void overrideBodypartCollision(const char* name, uint16_t maskBits);
    void resetBodypartCollision(const char* name);

    void setInvincible(bool on) { m_settings.invincible = on; }
    bool isInvincible() const { return m_settings.invincible; }
    bool isDamagingStun() const { return m_isDamagingStun; }
    const Settings& settings() const { return m_settings; }

private:
    void onStunByEnvironment(void* direction) { stunByEnvironment(static_cast<const glm::vec2*>(direction)); }
    // A dashing bird rams this one (BirdDashMovement::Hit): taken, whether or
    // not it stuns, so that the dash ends.
    void onHitByDash(void* hit);
    void releaseFromHolder();
    void setGroupOfAllFixtures(bool dontCollide);

    Settings m_settings;
    bool m_isDamagingStun = false;
    bool m_reportedNoDirection = false;
    VRN::PoolHandle m_recoverTask = 0;
    VRN::PoolHandle m_invincibilityTask = 0;
    // The release of a holder 0.3 s after the last-health bite.
    VRN::PoolHandle m_releaseTask = 0;
    // The "environment" collision category.
    uint16_t m_environment = 0;
};

} // namespace VarnelGames
