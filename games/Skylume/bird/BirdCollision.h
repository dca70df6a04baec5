#pragma once
// Whether the bird is close above walkable ground and steering head first
// into it (read by the state machine's property transitions), and the
// feather and dust bursts with a knock when it hits something hard.
// The ground probe is a short ray straight down each tick, after the step.
#include "audio/Sound.h"
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <box2d/b2_world_callbacks.h>

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>

namespace VRN {
class Box2dBody;
class ParticleSystem;
} // namespace VRN

namespace VarnelGames {

class Pilot;

class BirdCollision : public VRN::Component, public b2RayCastCallback {
    VRN_COMPONENT(BirdCollision)
public:
    struct Settings {
        float crashThreshold = 10.0f;
        float groundCollisionDistance = 3.0f;
        float groundInclination = 0.6f;
        float hardHeadedAngle = 0.3f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Every fixture on the ray is looked at: never clip it.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    // The payload is the body's VRN::ContactInfo.
    void onPostSolveCollision(void* data);

    bool hasGroundCollision() const { return m_groundCollision; }
    glm::vec2 groundCollisionNormal() const { return m_groundNormal; }
    bool isHardHeaded() const;
    bool isFlyingTowardsGround() const;

    const Settings& settings() const { return m_settings; }
    // The probe's verdict and ground normal set from outside, until the
    // next probe: the state machine driven without a world under the bird.
    void setGroundCollision(bool onGround) { m_groundCollision = onGround; }
    void setGroundCollisionNormal(const glm::vec2& normal) { m_groundNormal = normal; }

private:
    // Cosine between the steering and the ground normal.
    float steeringCosine() const;
    void playKnock(float ratio);

    Settings m_settings;
    // The last probe's verdict and the last ground normal found.
    bool m_groundCollision = false;
    glm::vec2 m_groundNormal{0.0f, 1.0f};
    VRN::Box2dBody* m_body = nullptr;
    Pilot* m_pilot = nullptr;
    VRN::ParticleSystem* m_feathers = nullptr;
    VRN::ParticleSystem* m_dust = nullptr;
    std::array<VRN::Sound*, 3> m_knocks{};
    VRN::SoundChannel m_knockVoice;
    uint16_t m_environment = 0;
    float m_nearest = 0.0f;
    glm::vec2 m_hitNormal{0.0f, 0.0f};
    glm::vec2 m_origin{0.0f, 0.0f};
    const char* m_joined = nullptr;
};

} // namespace VarnelGames
