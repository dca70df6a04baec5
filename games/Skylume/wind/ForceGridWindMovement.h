#pragma once
// A wind follower: a short-lived visual (the particle systems and sprites of
// its node and the nodes below, with or without a body) that rides the wind
// field, fades in after each jump, fades out when its life is up or when the
// wind where it is leaves the required band, and then jumps to a new place
// found by its spawn search: around the spawn camera's view where the wind
// blows into it, or inside a box ahead of player 1 (or a named node's box).
#include "componentsystem/ComponentRegistration.h"
#include "math/AxisAlignedBox2.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class Camera2D;
class ForceGrid;
class Node;
class ParticleSystem;
class SpriteRenderer;
} // namespace VarnelGames

namespace VarnelGames {

class ForceGridWindMovement : public VRN::Component {
    VRN_COMPONENT(ForceGridWindMovement)
public:
    using Box = VRN::AxisAlignedBox2<float>;

    // The level settings; their defaults are written here only.
    struct Settings {
        float jumpTime = 3.0f;
        float jumpTimeRange = 5.0f;
        float fadeInDuration = 0.2f;
        float fadeOutDuration = 0.2f;
        float speed = 50.0f;
        float speedRange = 0.0f;
        float accelerationFactor = 1000.0f;
        float accelerationFactorRange = 0.0f;
        glm::vec2 requiredForce{1.0f, 30.0f};
        bool dontJumpInCamera = false;
        const char* spawnInsideNodeName = nullptr;
        int32_t forceType = 0;
        glm::vec2 forceLimits{0.0f, 13.0f};
        bool onlySpawnOutside = false;
        glm::vec2 spawnBoxBuffer{0.0f, 10.0f};
        glm::vec2 innerBufferRange{0.0f, 1.0f};
        float outerBuffer = 50.0f;
        float sideBuffer = 30.0f;
        bool mapForceToAlpha = false;
        bool forceIndependentSpeed = false;
        const char* spawnInCamera = defaultCamera();
        bool debugDraw = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Samples per box of the spawn search.
    static constexpr int SamplesPerBox = 3;
    // u . w above this rejects an outside sample: its wind does not blow
    // back toward the box (within about 37 degrees).
    static constexpr float DirectionThreshold = -0.8f;
    // Player 1's speed at which the inside box is moved ahead by the full share.
    static constexpr float FullLeadSpeed = 100.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // False fades out, jumps and only then deactivates; false again while
    // that is pending, or true, acts at once.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    // Starts the fade-out from the current alpha.
    void evacuate();
    // The spawn search; false leaves a rejected sample in position.
    bool findPosition(glm::vec2& position);
    bool searchInBox(const Box& box, const glm::vec2& centre, glm::vec2& position);

    const char* spawnInsideNodeName() const { return m_settings.spawnInsideNodeName; }
    void setSpawnInsideNodeName(const char* name);
    const char* spawnInCamera() const { return m_settings.spawnInCamera; }
    void setSpawnInCamera(const char* name);
    glm::vec2 requiredForce() const { return m_settings.requiredForce; }
    void setRequiredForce(glm::vec2 band) { m_settings.requiredForce = band; }
    // The manager moves its followers' jump time while it runs.
    void setJumpTime(float seconds) { m_settings.jumpTime = seconds; }

    // The life clock and what it shows.
    float jumpInterval() const { return m_jumpInterval; }
    float age() const { return m_age; }
    float fadeOutStart() const { return m_fadeOutStart; }
    float drawnSpeed() const { return m_drawnSpeed; }
    float drawnAccelerationFactor() const { return m_drawnAcceleration; }
    float fadeAlpha() const { return m_fadeAlpha; }
    float forceAlpha() const { return m_forceAlpha; }
    bool isFadingOut() const { return m_fadingOut; }
    bool isJumpPending() const { return m_jumpPending; }
    bool isDeactivationPending() const { return m_deactivationPending; }
    glm::vec2 velocity() const { return m_velocity; }
    // Jumps completed, and where the last one landed.
    uint32_t jumpCount() const { return m_jumpCount; }
    glm::vec2 lastJumpPosition() const { return m_lastJump; }

    const Box& referenceBox() const { return m_referenceBox; }
    const Box& spawnBox() const { return m_spawnBox; }
    const Box& hitBand() const { return m_hitBand; }
    VRN::Camera2D* camera() const { return m_camera; }
    VRN::ForceGrid* grid() const;
    const Settings& settings() const { return m_settings; }

private:
    static const char* defaultCamera();

    template <class T>
    struct Visual {
        T* component;
        VRN::PoolHandle handle;
        bool alive() const;
    };

    void tick(const glm::vec2& force, float strength);
    void frame(const glm::vec2& force, float strength);
    void jump();
    void place(const glm::vec2& position);
    void debugDraw();
    void collectVisuals(VRN::Node* node);
    // A named node that is missing, or the follower's own, is none (logged).
    void checkSpawnInside();
    VRN::Node* spawnInsideNode() const;
    VRN::Box2dBody* body() const;
    bool inView() const;

    Settings m_settings;
    float m_jumpInterval = 0.0f;
    float m_age = 0.0f;
    float m_fadeOutStart = 0.0f;
    float m_drawnSpeed = 0.0f;
    float m_drawnAcceleration = 0.0f;
    float m_fadeAlpha = 0.0f;
    float m_forceAlpha = 0.0f;
    bool m_fadingOut = false;
    bool m_jumpPending = false;
    bool m_deactivationPending = false;
    glm::vec2 m_velocity{0.0f, 0.0f};
    uint32_t m_jumpCount = 0;
    glm::vec2 m_lastJump{0.0f, 0.0f};

    VRN::PoolHandle m_grid = 0;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_spawnInside = 0;
    VRN::Camera2D* m_camera = nullptr;

    std::vector<Visual<VRN::ParticleSystem>> m_systems;
    std::vector<Visual<VRN::SpriteRenderer>> m_sprites;
    std::vector<float> m_baseAlphas;

    Box m_referenceBox{0.0f, 0.0f, 1.0f, 1.0f};
    Box m_spawnBox{0.0f, 0.0f, 1.0f, 1.0f};
    Box m_hitBand{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace VarnelGames
