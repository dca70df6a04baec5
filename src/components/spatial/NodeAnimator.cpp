/*
 * Plays an Animation on its node. Transformation keyframes pose the node, sprite keyframes drive
 * the renderer, and physics keyframes steer a revolute joint's motor or torque on the body toward
 * a target angle. Keyframe indices are frame numbers, and advanceTime converts game time since
 * m_startTime into a frame. It then steps m_keyframeIndex forward, looping back to loopAt where
 * set, and interpolates toward the next keyframe, with m_blending standing in before the first.
 * The sprite, body and joint are stored as handles at INIT_TREE_BUILT and checked at each use.
 * m_mode gates playback, pausing and remote control.
 */
#include "components/spatial/NodeAnimator.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/rendering/SpriteRendererBase.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace VRN {

VRN_REGISTER_COMPONENT(NodeAnimator, Component, UPDATE_2 | UPDATE_128)

namespace {

constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

// The short way: the remainder by 2 pi (sign of the dividend), then into
// [-pi, pi].
float wrap(float angle)
{
    // Example: wrap(4) takes fmod 4, which is above pi, and gives 4 - 2 pi ≈ -2.28. wrap(-7) takes
    // fmod ≈ -0.72 and keeps it.
    float d = std::fmod(angle, twoPi);
    if (d > pi)
        d -= twoPi;
    else if (d < -pi)
        d += twoPi;
    return d;
}

float gameTime() { return GameClock::get()->currentTime(); }

} // namespace

void NodeAnimator::describe(ComponentRows<NodeAnimator>& rows)
{
    using M = NodeAnimator;
    // The typed member pointer selects the name-taking overload out of the two playAnimation
    // overloads.
    constexpr void (M::*playByName)(const char*) = &M::playAnimation;
    rows.settings<&M::m_settings>().bind<&Settings::targetType>(PropertyType::AnimationType, "targetType");
    rows.bind<&Def::animationName, &M::currentAnimationName, playByName>(PropertyType::symbol, "animationName");
    rows.objectTable().readOnly<&M::animationFinished>(PropertyType::boolType, "animationFinished");
}

void NodeAnimator::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_mode = Stopped;
        m_animation = nullptr;
        m_keyframeIndex = -1;
        m_startTime = 0.0f;
        m_pauseTime = 0.0f;
        m_speedFactor = 1.0f;
        m_lastTarget = 0.0f;
        m_blending = Animation::Keyframe();
        m_remoteLocked = false;
        // Angles are mirrored with the node's flip unless this is cleared.
        m_flipAngles = true;
        m_sprite = 0;
        m_body = 0;
        m_joint = 0;
        m_settings = Settings{};
    } else if (stage == INIT_TREE_BUILT && owner) {
        auto* renderer = owner->getComponentThatImplements<SpriteRendererBase>();
        m_sprite = renderer ? renderer->handle : 0;
        auto* nodeBody = owner->getComponent<Box2dBody>();
        m_body = nodeBody ? nodeBody->handle : 0;
        // The joint named "animation"; a child node may leave it unnamed,
        // its last revolute joint is then taken (a root needs the name).
        std::vector<Component*> joints;
        owner->getComponentsThatImplement(&joints, static_cast<unsigned>(Box2dRevoluteJoint::_info.id));
        Component* chosen = nullptr;
        for (Component* candidate : joints)
            if (candidate->name() && std::strcmp(candidate->name(), "animation") == 0) {
                chosen = candidate;
                break;
            }
        // A node without a parent and without a joint named "animation" gets no joint, and its
        // physics animations then torque the body instead.
        if (!chosen && !joints.empty() && owner->parent())
            chosen = joints.back();
        m_joint = chosen ? chosen->handle : 0;
    }
}

void NodeAnimator::setActive(bool active)
{
    // While edited, only setEdited(false) can reactivate the component.
    if (active && m_mode == Edited)
        return;
    Component::setActive(active);
}

SpriteRendererBase* NodeAnimator::sprite() const
{
    if (!m_sprite)
        return nullptr;
    Component* component = Singleton<ComponentManager>::instance()->resolveHandle(m_sprite);
    // The handle may resolve to a slot that has been freed, or reused by another node's component,
    // and both cases give null.
    return component && component->state != FREE && component->owner == owner
               ? static_cast<SpriteRendererBase*>(component)
               : nullptr;
}

Box2dRevoluteJoint* NodeAnimator::joint() const
{
    if (!m_joint)
        return nullptr;
    Component* component = Singleton<ComponentManager>::instance()->resolveHandle(m_joint);
    return component && component->state != FREE && component->owner == owner
               ? static_cast<Box2dRevoluteJoint*>(component)
               : nullptr;
}

Box2dBody* NodeAnimator::body() const
{
    Box2dBody* found = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    return found && found->state != FREE && found->owner == owner ? found : nullptr;
}

void NodeAnimator::update(UpdateStage stage)
{
    if (!m_animation)
        return;
    // Physics animations advance in UPDATE_2 in every mode, because advanceTime keeps driving the
    // target while stopped or paused. All other types advance in UPDATE_128, and only while
    // playing.
    if (stage == UPDATE_2) {
        if (m_animation->type == Animation::Physics)
            advanceTime();
    } else if (m_mode == Playing && m_animation->type != Animation::Physics) {
        advanceTime();
    }
}

void NodeAnimator::playAnimation(const char* name)
{
    // Animations loaded with the level carry level symbols: both sets count.
    const char* symbol = FindSymbol(name);
    Animation* animation = Singleton<AnimationManager>::instance()->getLoadedFor(
        {this, "animationName"}, symbol ? symbol : name, "nothing plays");
    // An unknown name leaves the current animation running.
    if (animation)
        playAnimation(animation);
}

void NodeAnimator::playAnimation(Animation* animation)
{
    // A paused animator ignores new animations, so resuming continues the old one. Empty
    // animations are refused because advanceTime needs at least one keyframe.
    if (m_mode == Paused || !animation || animation->keyframes.empty())
        return;
    // Under locked remote control the animation is swapped, but the mode and the caller's
    // m_blending stay as they are.
    if (m_mode == RemoteControlled && m_remoteLocked) {
        m_animation = animation;
    } else {
        m_mode = Playing;
        m_animation = animation;
        updateBlendingKeyframe();
    }
    // Index -1 starts interpolation from m_blending, and the advanceTime call below applies the
    // first pose at once.
    m_keyframeIndex = -1;
    m_startTime = gameTime();
    m_speedFactor = 1.0f;
    advanceTime();
}

void NodeAnimator::setCurrentAnimation(Animation* animation)
{
    m_animation = animation;
    if (m_mode != RemoteControlled)
        updateBlendingKeyframe();
    // Unlike playAnimation, this keeps the mode, start time and speed factor.
    m_keyframeIndex = -1;
}

void NodeAnimator::updateBlendingKeyframe()
{
    if (!m_animation)
        return;
    if (m_animation->type == Animation::Transformation)
        takeSnapshot();
    else if (m_animation->type == Animation::Physics)
        preparePhysicsBlending();
}

void NodeAnimator::takeSnapshot()
{
    if (!owner)
        return;
    // The snapshot sits at frame 0, so the blend runs from frame 0 to the first keyframe's index.
    m_blending.index = 0;
    m_blending.transformation.scale = owner->scale();
    m_blending.transformation.shear = owner->shear();
    m_blending.transformation.rotation = owner->rotation();
    // With a pivot the pose is where the pivot stands, in the parent's
    // space (world space for a root), as the update places it.
    if (const Node* pivot = owner->pivot()) {
        const Node* parent = owner->parent();
        const glm::vec2 world = pivot->worldPosition();
        m_blending.transformation.position = parent ? parent->globalToLocal(world) : world;
    } else {
        m_blending.transformation.position = owner->position();
    }
}

void NodeAnimator::preparePhysicsBlending()
{
    Box2dBody* nodeBody = body();
    m_blending.index = 0;
    m_blending.physics = Animation::defaultKeyframeFor(Animation::Physics).physics;
    // The blend starts from the first keyframe's settings, or from the type's defaults when the
    // animation is missing or empty.
    if (m_animation && !m_animation->keyframes.empty())
        m_blending.physics = m_animation->keyframes.front().physics;
    // Blending in over frames: the joint's own settings hold until the
    // first keyframe is reached.
    const Box2dRevoluteJoint* bound = joint();
    if (bound && m_animation && !m_animation->keyframes.empty() && m_animation->keyframes.front().index != 0) {
        m_blending.physics.maxMotorTorque = bound->maxMotorTorque();
        m_blending.physics.limitEnabled = bound->limitEnabled() ? 1u : 0u;
        m_blending.physics.lowerLimit = bound->lowerLimit();
        m_blending.physics.upperLimit = bound->upperLimit();
    }
    // getFlippedAngle undoes itself (negation, pi minus the angle, or negation wrapped), so
    // storing the mirrored body angle lets drivePhysics mirror it back and start from the body's
    // present angle.
    m_blending.physics.target = getFlippedAngle(nodeBody ? nodeBody->angle() : 0.0f);
}

void NodeAnimator::setPause(bool pause)
{
    if (pause && m_mode == Playing) {
        m_pauseTime = gameTime();
        m_mode = Paused;
    } else if (!pause && m_mode == Paused) {
        // Example: paused at time 5 and resumed at 8, the start moves 3 later, so the elapsed time
        // is unchanged.
        m_startTime += gameTime() - m_pauseTime;
        m_mode = Playing;
    }
}

float NodeAnimator::elapsedTime() const { return gameTime() - m_startTime; }

const Animation::Keyframe& NodeAnimator::currentKeyframe() const
{
    if (m_animation && m_keyframeIndex >= 0 &&
        static_cast<std::size_t>(m_keyframeIndex) < m_animation->keyframes.size())
        return m_animation->keyframes[static_cast<std::size_t>(m_keyframeIndex)];
    // While the index is -1 or out of range, the blending keyframe counts as current.
    return m_blending;
}

const char* NodeAnimator::currentAnimationName() const { return m_animation ? m_animation->name : nullptr; }

Animation::Keyframe* NodeAnimator::setRemoteControlled(bool remote, bool lock)
{
    // Leaving remote control always resumes Playing and keeps the lock flag as it was.
    if (!remote) {
        m_mode = Playing;
        return nullptr;
    }
    m_mode = RemoteControlled;
    m_keyframeIndex = -1;
    m_remoteLocked = lock;
    // The caller writes this keyframe, and each advanceTime applies it unchanged.
    return &m_blending;
}

void NodeAnimator::setEdited(bool edited)
{
    if (edited) {
        m_mode = Edited;
        setActive(false);
    } else {
        m_mode = Stopped;
        setActive(true);
    }
}

bool NodeAnimator::flipped() const
{
    // A negative scale on either axis counts as flipped.
    return owner && (owner->scale().x < 0.0f || owner->scale().y < 0.0f);
}

float NodeAnimator::getFlippedAngle(float angle) const
{
    if (!m_flipAngles || !owner)
        return angle;
    // A joint angle is relative to the parent body, mirrored with it.
    if (joint())
        return flipped() ? -angle : angle;
    const glm::vec2 scale = owner->scale();
    // The y flip is tested first, so with both axes negative the angle becomes pi minus the angle.
    // Example: 0.5 becomes about 2.64.
    if (scale.y < 0.0f)
        return pi - angle;
    if (scale.x < 0.0f)
        return wrap(-angle);
    return angle;
}

void NodeAnimator::updateOnKeyframeChangedData()
{
    if (!m_animation)
        return;
    // This reapplies the settings that change only at keyframe boundaries: sprite state, or joint
    // limits and torque.
    if (m_animation->type == Animation::Sprite)
        applySpriteSettings(currentKeyframe());
    else if (m_animation->type != Animation::Transformation && joint())
        applyJointSettings(currentKeyframe());
}

void NodeAnimator::advanceTime()
{
    Animation* animation = m_animation;
    if (!animation || animation->keyframes.empty())
        return;
    const std::vector<Animation::Keyframe>& keyframes = animation->keyframes;
    const Animation::Type type = animation->type;

    if (m_mode == RemoteControlled) {
        if (type == Animation::Transformation)
            applyTransformation(m_blending, m_blending, 1.0f, 0.0f);
        else if (type == Animation::Physics)
            drivePhysics(m_blending, nullptr, 0.0f);
        return;
    }
    if (m_mode != Playing) {
        if (type == Animation::Physics)
            drivePhysics(currentKeyframe(), nullptr, 0.0f);
        return;
    }

    // Bad data (a rate of 0 or less) plays at the default rate rather than
    // dividing by zero.
    float rate = animation->frameRate * m_speedFactor;
    // The negated test also catches NaN, and isfinite catches infinity.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        rate = Animation::FRAMERATE;
    const float s = 1.0f / rate;
    float elapsed = gameTime() - m_startTime;
    // The frame number is computed in double and capped at 4e18 so the cast stays within int64.
    // Example: rate 30 with 1.0 elapsed gives frame 30.
    const double frames = std::floor(static_cast<double>(elapsed) / s);
    int64_t frame = frames > 0.0 ? static_cast<int64_t>(std::fmin(frames, 4.0e18)) : 0;
    const int32_t last = static_cast<int32_t>(keyframes.size()) - 1;
    // A loop must have length: one that ends where it starts would jump
    // back without end, so it holds its last keyframe instead.
    const bool loops = animation->loopAt >= 0 && animation->validateLoopSettings() && last > 0 &&
                       keyframes[static_cast<std::size_t>(last)].index >
                           keyframes[static_cast<std::size_t>(animation->loopAt)].index;

    int32_t index = m_keyframeIndex;
    // The index steps forward while the next keyframe's frame has been reached, so several
    // keyframes can pass in one tick.
    while (index < last) {
        const int32_t next = index + 1;
        if (static_cast<int64_t>(keyframes[static_cast<std::size_t>(next)].index) > frame)
            break;
        if (next == last && loops) {
            // Every whole loop that has passed at once: after a long pause
            // or at a huge frame rate a step would run through millions.
            const int64_t lastIndex = keyframes[static_cast<std::size_t>(last)].index;
            const int64_t d = lastIndex - keyframes[static_cast<std::size_t>(animation->loopAt)].index;
            // Example: loopAt's keyframe is frame 10 and the last is frame 30, so d is 20. At
            // frame 75, loopsPassed = 45 / 20 + 1 = 3, so 60 frames are taken off the frame and
            // the start time, leaving frame 15. The walk then continues from loopAt.
            const int64_t loopsPassed = (frame - lastIndex) / d + 1;
            const float shift = static_cast<float>(static_cast<double>(loopsPassed * d) * s);
            m_startTime += shift;
            elapsed -= shift;
            frame -= loopsPassed * d;
            index = animation->loopAt;
        } else {
            index = next;
        }
    }

    // Sprites show nothing from the blending keyframe. Until the first keyframe is reached, no
    // frame, texture or blend colour is applied.
    if (type == Animation::Sprite && index < 0)
        return;
    // Sprite and joint settings are applied only when the index changes, not on every tick.
    if (index != m_keyframeIndex) {
        m_keyframeIndex = index;
        if (type == Animation::Sprite)
            applySpriteSettings(keyframes[static_cast<std::size_t>(index)]);
        else if (type != Animation::Transformation && joint())
            applyJointSettings(keyframes[static_cast<std::size_t>(index)]);
    }
    // A non-looping animation stops at its last keyframe, and a transformation snaps exactly onto
    // it. A stopped physics animation keeps being driven toward that keyframe in UPDATE_2.
    if (index == last && (!loops || last == 0)) {
        m_mode = Stopped;
        if (type == Animation::Transformation)
            applyTransformation(keyframes.back(), keyframes.back(), 1.0f, 0.0f);
        return;
    }

    const Animation::Keyframe& from = index < 0 ? m_blending : keyframes[static_cast<std::size_t>(index)];
    const Animation::Keyframe& to = keyframes[static_cast<std::size_t>(index + 1)];
    const float start = static_cast<float>(from.index) * s;
    const float span = static_cast<float>(to.index) * s - start;
    // Keyframes sharing an index have no span between them: the later one.
    float t = span > 0.0f ? (elapsed - start) / span : 1.0f;
    // Past the float's precision (huge frame rates, very long runs) t may
    // leave the segment: the pose stays between its two keyframes.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    switch (type) {
    case Animation::Transformation:
        applyTransformation(from, to, 1.0f - t, t);
        break;
    case Animation::Sprite:
        applySpriteBlend(from, to, 1.0f - t, t);
        break;
    case Animation::Physics:
        drivePhysics(from, &to, t);
        break;
    default: // "Any" is not applied
        break;
    }
}

void NodeAnimator::applyTransformation(const Animation::Keyframe& from, const Animation::Keyframe& to, float a,
                                       float b)
{
    if (!owner)
        return;
    const auto& f = from.transformation;
    const auto& g = to.transformation;
    owner->setScale(f.scale * a + g.scale * b);
    owner->setShear(f.shear * a + g.shear * b);
    // Rotation takes the short way round. Example: from 3.0 to -3.0 it passes through pi, a turn
    // of about 0.28, rather than turning back by 6.
    owner->setRotation(f.rotation + wrap(g.rotation - f.rotation) * b);
    const glm::vec2 p = f.position * a + g.position * b;
    const Node* pivot = owner->pivot();
    if (!pivot) {
        owner->setPosition(p);
    } else {
        // p is where the pivot must stand in the parent's space: keep the
        // offset from the pivot to the node's origin.
        const Node* parent = owner->parent();
        const glm::vec2 world = parent ? parent->localToGlobal(p) : p;
        // The node's world offset from its pivot is measured before the move and added to the
        // pivot's target, so the pivot lands on p.
        const glm::vec2 target = world + (owner->worldPosition() - pivot->worldPosition());
        owner->setPosition(parent ? parent->globalToLocal(target) : target);
    }
    // Both bounding-box flags are set dirty after each pose.
    owner->setBoundingBoxDirty(true, true);
}

void NodeAnimator::applySpriteSettings(const Animation::Keyframe& keyframe)
{
    SpriteRendererBase* renderer = sprite();
    if (!renderer)
        return;
    renderer->setVisible(keyframe.sprite.visible);
    // A name that no texture has was said when the animation loaded.
    if (keyframe.sprite.texture)
        renderer->setTexture(Singleton<TextureManager>::instance()->get(keyframe.sprite.texture));
    // A frame below 0 keeps the renderer's frame.
    if (keyframe.sprite.frame >= 0)
        renderer->setFrame(static_cast<uint32_t>(keyframe.sprite.frame));
}

void NodeAnimator::applySpriteBlend(const Animation::Keyframe& from, const Animation::Keyframe& to, float a, float b)
{
    // Only the from keyframe's flag decides whether the colour is blended. Channels stored as 0 to
    // 255 are mixed and scaled to 0 to 1.
    if (!from.sprite.useBlendColor)
        return;
    if (SpriteRendererBase* renderer = sprite()) {
        glm::vec4 colour;
        for (int i = 0; i < 4; ++i)
            colour[i] = (static_cast<float>(from.sprite.blendColor[i]) * a +
                         static_cast<float>(to.sprite.blendColor[i]) * b) / 255.0f;
        renderer->setBlendColor(colour);
    }
}

void NodeAnimator::drivePhysics(const Animation::Keyframe& from, const Animation::Keyframe* to, float t)
{
    // Both ends are mirrored before interpolating, and wrap keeps the interpolation on the short
    // way round.
    const float a = getFlippedAngle(from.physics.target);
    float target = a;
    if (to)
        target = a + wrap(getFlippedAngle(to->physics.target) - a) * t;
    m_lastTarget = target;
    if (Box2dRevoluteJoint* bound = joint()) {
        // The motor chases the target; a joint without motor is left alone.
        if (bound->motorEnabled())
            bound->setMotorSpeed(wrap(target - bound->jointAngle()) * AnimationManager::jointSpeedFactor());
        return;
    }
    Box2dBody* nodeBody = body();
    if (!nodeBody || !nodeBody->body())
        return;
    const float damping = AnimationManager::torqueDampingFactor();
    // The torque is proportional to the angle error less damped angular velocity, scaled by the
    // from keyframe's maxMotorTorque. Example: torque 10, error 0.5, velocity 1 and damping 0.2
    // give 10 × (0.5 − 0.2) = 3.
    const float torque =
        from.physics.maxMotorTorque * (wrap(target - nodeBody->angle()) - nodeBody->angularVelocity() * damping);
    nodeBody->applyTorque(torque, true);
}

void NodeAnimator::applyJointSettings(const Animation::Keyframe& keyframe)
{
    Box2dRevoluteJoint* bound = joint();
    if (!bound)
        return;
    const auto& physics = keyframe.physics;
    // Mirroring swaps and negates the limits. Example: [-0.2, 0.8] becomes [-0.8, 0.2].
    if (flipped())
        bound->setLimits(-physics.upperLimit, -physics.lowerLimit);
    else
        bound->setLimits(physics.lowerLimit, physics.upperLimit);
    bound->setLimitEnabled(physics.limitEnabled != 0);
    bound->setMaxMotorTorque(physics.maxMotorTorque);
    // A limb outside its new limits would be snapped back by the solver:
    // it takes its parent's angle instead.
    const float angle = bound->jointAngle();
    Node* parent = owner ? owner->parent() : nullptr;
    if (!parent || !(angle < bound->lowerLimit() || angle > bound->upperLimit()))
        return;
    Box2dBody* own = body();
    const Box2dBody* parentBody = parent->getComponent<Box2dBody>();
    if (own && parentBody)
        own->setAngle(parentBody->angle());
}

} // namespace VRN
