#pragma once
// Plays one keyframe animation on its node. Transformation animations pose
// the node and sprite animations change its sprite once per frame; physics
// animations chase a target angle every simulation tick through the motor
// of the node's revolute joint "animation", or without one through a torque
// on the node's body. Playback blends in from a snapshot of the current pose
// (the blending keyframe), which a remote controller may write instead.

#include "componentsystem/ComponentRegistration.h"
#include "graphics/animation/Animation.h"

#include <cstdint>

namespace VRN {

class Box2dBody;
class Box2dRevoluteJoint;
class SpriteRendererBase;

class NodeAnimator : public Component {
    VRN_COMPONENT(NodeAnimator)
public:
    enum Mode : uint32_t {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        RemoteControlled = 3,
        Edited = 4,
    };

    struct Settings {
        uint32_t targetType = Animation::Any;
    };
    // The animation playing is the animator's own; the record only names it.
    struct Def : Component::Def, Settings {
        const char* animationName = nullptr;
    };

    void init(void* data, InitStage stage) override;
    // Activation is refused while edited.
    void setActive(bool active) override;
    // Stage 2 advances physics animations in every mode, stage 128
    // transformation and sprite animations while playing.
    void update(UpdateStage stage);

    // A loaded animation by name (text or symbol); anything else does nothing.
    void playAnimation(const char* name);
    // Ignored while paused or for an animation without keyframes.
    void playAnimation(Animation* animation);
    // Keeps the start time; prepares the blending keyframe unless remote
    // controlled.
    void setCurrentAnimation(Animation* animation);
    void updateBlendingKeyframe();
    void stopAnimation() { m_mode = Stopped; }
    void setPause(bool pause);
    // Plays in phase with the other animator.
    void sync(const NodeAnimator& other) { m_startTime = other.m_startTime; }
    void forwardTo(float seconds) { m_startTime -= seconds; }
    float elapsedTime() const;
    // The keyframe last passed, or the blending keyframe before the first.
    const Animation::Keyframe& currentKeyframe() const;
    const char* currentAnimationName() const;
    Animation* currentAnimation() const { return m_animation; }
    bool animationFinished() const { return m_mode == Stopped; }
    // On: returns the blending keyframe for the caller to write; with lock,
    // later animations only replace the current one. Off: plays on, null.
    Animation::Keyframe* setRemoteControlled(bool remote, bool lock);
    void setEdited(bool edited);
    // The angle as the node's mirroring shows it (see the source).
    float getFlippedAngle(float angle) const;
    void updateOnKeyframeChangedData();
    // The revolute joint whose motor physics animations drive, or null.
    Box2dRevoluteJoint* joint() const;

    Mode mode() const { return m_mode; }
    int32_t keyframeIndex() const { return m_keyframeIndex; }
    float startTime() const { return m_startTime; }
    float speedFactor() const { return m_speedFactor; }
    void setSpeedFactor(float factor) { m_speedFactor = factor; }
    const Animation::Keyframe& blendingKeyframe() const { return m_blending; }
    bool flipAngles() const { return m_flipAngles; }
    void setFlipAngles(bool flip) { m_flipAngles = flip; }
    // The physics target driven at the last advance, after mirroring.
    float lastTarget() const { return m_lastTarget; }

    const Settings& settings() const { return m_settings; }

private:
    void advanceTime();
    void takeSnapshot();
    void preparePhysicsBlending();
    void applyTransformation(const Animation::Keyframe& from, const Animation::Keyframe& to, float a, float b);
    void applySpriteSettings(const Animation::Keyframe& keyframe);
    void applySpriteBlend(const Animation::Keyframe& from, const Animation::Keyframe& to, float a, float b);
    void drivePhysics(const Animation::Keyframe& from, const Animation::Keyframe* to, float t);
    void applyJointSettings(const Animation::Keyframe& keyframe);
    bool flipped() const;
    SpriteRendererBase* sprite() const;
    Box2dBody* body() const;

    Settings m_settings;
    Mode m_mode = Stopped;
    Animation* m_animation = nullptr;
    int32_t m_keyframeIndex = -1;
    float m_startTime = 0.0f;
    float m_pauseTime = 0.0f;
    float m_speedFactor = 1.0f;
    float m_lastTarget = 0.0f;
    Animation::Keyframe m_blending;
    bool m_remoteLocked = false;
    bool m_flipAngles = true;
    // Held by handle: a sibling freed while the level runs is not reached
    // through its reused slot.
    PoolHandle m_sprite = 0;
    PoolHandle m_body = 0;
    PoolHandle m_joint = 0;
};

} // namespace VRN
