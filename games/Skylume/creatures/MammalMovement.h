#pragma once
// Moves a ground creature's body as its mammal pilot asks and its mammal
// state machine allows: walks it along the ground with a clamped force, sets
// the main fixture's friction, tilts it with the node animator and turns it
// to face its motion or a forced side; gives the jump impulse; tells from the
// contact normals whether it stands on ground. A held bird's flap finds it by
// its type name and helps such a holder less.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <box2d/box2d.h>
#include <glm/vec2.hpp>

namespace VRN {
class AnimationController;
class Box2dBody;
class Box2dFixture;
class NodeAnimator;
} // namespace VRN

namespace VarnelGames {

class MammalPilot;
class MammalStateMachine;

class MammalMovement : public VRN::Component, public b2RayCastCallback {
    VRN_COMPONENT(MammalMovement)
public:
    // Installs itself for the bird (bird/BirdNeighbours.h).
    static void staticInitialise();
    struct Settings {
        float walkSpeed = 10.0f;
        float acceleration = 10.0f;
        float jumpImpulse = 10.0f;
        float groundInclination = 0.6f;
        // Stored and copied only.
        float groundCollisionDistance = 1.0f;
        float turnAroundVelocityThreshold = 3.0f;
        float postureFactor = 0.5f;
        float maxJumpPostureAngle = 45.0f;
        float runSpeedFactor = 0.5f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    bool touchesGround() const { return m_groundContact; }
    // Nothing sets it; it reads false.
    bool isNearGround() const { return m_nearGround; }
    bool hasRunSpeed() const;
    glm::vec2 groundNormal() const { return m_groundNormal; }

    void enterJump(void*);
    void enterFall(void*) {}
    void onPostSolveCollision(void* contactInfo);
    void resetGroundCollision() { m_groundContact = false; }

    // Keeps the nearest static ground hit; nothing casts with it yet.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    const Settings& settings() const { return m_settings; }

private:
    void turn(float vx);

    Settings m_settings;
    bool m_groundContact = false;
    bool m_nearGround = false;
    // Keeps the last ground's normal once the contact ends.
    glm::vec2 m_groundNormal{0.0f, 0.0f};
    glm::vec2 m_nearestHitNormal{0.0f, 0.0f};
    float m_nearestHitDistance = 0.0f;
    // All on this node, so they live as long as the movement.
    VRN::Box2dBody* m_body = nullptr;
    MammalStateMachine* m_stateMachine = nullptr;
    MammalPilot* m_pilot = nullptr;
    VRN::AnimationController* m_controller = nullptr;
    VRN::NodeAnimator* m_animator = nullptr;
    VRN::Box2dFixture* m_mainFixture = nullptr;
    void* m_postureKeyframe = nullptr;
    float m_friction = -1.0f;
    VRN::PoolHandle m_resetGroundTask = 0;
    bool m_ready = false;
};

} // namespace VarnelGames
