/*
 * Drives the bird's rig from its state machine's events and two update stages. In stage 2 it poses
 * head, neck and legs toward the steering or the dive. In stage 128 it mirrors the rig, ends the
 * flap phases and fades the contrails by speed. On entering buildupFlap, the wing speed is set so
 * that the three flap animations together last the flying movement's flap duration. When the back
 * wing's animation finishes, the finished event of the current phase is raised; for doTheFlap this
 * goes through a delayed task. Init works in stages: listeners are connected at allocation,
 * rebound and the sibling components found once the tree is built, and the wings and contrails
 * found when the level starts.
 */
#include "bird/BirdAnimator.h"
#include "bird/BirdEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "bird/SteeringAngle.h"
#include "session/SessionManager.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace VarnelGames {

using namespace VRN;
using SteeringAngle::kPi;

// Both stages go through update: stage 2 calls pose, stage 128 calls perFrame.
VRN_REGISTER_COMPONENT(BirdAnimator, Component, UPDATE_2 | UPDATE_128)

namespace {

// Contrail alpha grows linearly with speed up to this value: at 100 units per second the alpha is
// 0.5, and from 200 on it is 1.
constexpr float kContrailFullSpeed = 200.0f; // world units per second
// Added to the front leg's dive target so it differs from the back leg's.
constexpr float kNosediveLegOffset = 0.1f;   // radians
// Left in place when the characterID property cannot be read, so the id <= 4 test then fails.
constexpr uint32_t kNoCharacter = 0xFFFFFFFFu;

// State names are symbolized once and compared by pointer, not by content, against the state
// machine's names.
struct AnimatorStates {
    const char* activeFlight = FixedSymbolize("activeFlight");
    const char* nosedive = FixedSymbolize("nosedive");
    const char* skydive = FixedSymbolize("skydive");
    const char* buildupFlap = FixedSymbolize("buildupFlap");
    const char* doTheFlap = FixedSymbolize("doTheFlap");
    const char* finishFlap = FixedSymbolize("finishFlap");
    const char* idleGround = FixedSymbolize("idleGround");
    const char* springLocked = FixedSymbolize("springLocked");
    const char* grabbed = FixedSymbolize("grabbed");
};

// Function-local static, built on the first call.
const AnimatorStates& animatorStates()
{
    static const AnimatorStates n;
    return n;
}

// Must list every event that connectEvents connects, since disconnecting walks only this list;
// enterNosedive is here because it is routed to onEnterFly.
const char* const kAnimatorEvents[] = {BirdEvents::enterBuildupFlap, BirdEvents::enterFinishFlap,
                                       BirdEvents::enterDoTheFlap,   BirdEvents::exitDoTheFlap,
                                       BirdEvents::enterFly,         BirdEvents::enterNosedive,
                                       BirdEvents::exitActiveFlight, BirdEvents::flapPressed,
                                       BirdEvents::hideContrail,     BirdEvents::showContrail};

// Null node or no animator gives null; setTarget and the pose code skip null animators.
NodeAnimator* rigAnimatorOf(Node* node)
{
    return node ? node->getComponent<NodeAnimator>() : nullptr;
}

// Frames of an animation: the frame of its last keyframe; 0 when it is not
// loaded or has none.
uint32_t wingFramesOf(const char* bundle, const char* member)
{
    // No AnimationController or bundle counts as no frames.
    if (!bundle)
        return 0;
    // The full animation name is the bundle, a dot, then the member path; a bundle "bird" gives
    // "bird.wingFront.any.buildupFlap.Sprite".
    const std::string name = std::string(bundle) + "." + member;
    // Looks the animation up only if already loaded; an unloaded one counts 0 frames.
    Animation* animation = Singleton<AnimationManager>::instance()->getIfLoaded(FixedSymbolize(name.c_str()));
    // The last keyframe's index is taken as the length: keyframes at 0, 6 and 12 give 12.
    return animation && !animation->keyframes.empty() ? animation->keyframes.back().index : 0;
}

} // namespace

// Only the delay factor is editable, kept at 0 or above by its hint.
void BirdAnimator::describe(ComponentRows<BirdAnimator>& rows)
{
    rows.settings<&BirdAnimator::m_settings>().bind<&Settings::successfulFlapDelayFactor>(
        PropertyType::f32, "successfulFlapDelayFactor", "min=0 step=0.1 atLeast=0");
}

void BirdAnimator::init(void* data, InitStage stage)
{
    // The base runs first at every stage.
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Fresh state; listeners are connected under whatever path the node has at allocation.
    if (stage == INIT_ALLOCATED) {
        m_contrails[0] = m_contrails[1] = nullptr;
        m_flapFrames = m_doTheFlapFrames = 0;
        m_flapSpeed = 0.0f;
        m_doTheFlapDelay = 0.0f;
        m_head = m_neck = m_legBack = m_legFront = nullptr;
        m_wings.clear();
        m_backWing = nullptr;
        m_reported = false;
        connectEvents(true);
    } else if (stage == INIT_TREE_BUILT && owner) {
        // The node's path is final now: listen under it.
        connectEvents(false);
        // connectEvents(true) returns early when already connected, so the disconnect before it is
        // what moves the listeners to the final path.
        connectEvents(true);
        EventManager* events = Singleton<EventManager>::instance();
        const char* path = NodeEvents::ownerPath(*this);
        // Resolved once here so that perFrame and the task can emit by handle.
        m_buildupFlapFinished = events->resolveEvent(path, BirdEvents::buildupFlapFinished);
        m_doTheFlapFinished = events->resolveEvent(path, BirdEvents::doTheFlapFinished);
        m_finishFlapFinished = events->resolveEvent(path, BirdEvents::finishFlapFinished);
        m_flying = owner->getComponent<BirdFlyingMovement>();
        m_machine = owner->getComponent<BirdStateMachine>();
        m_pilot = owner->getComponent<Pilot>();
        m_body = owner->getComponent<Box2dBody>();
        // The task is made once. m_hasTask is set only when the manager accepts its handle, and it
        // guards every later cancel and addTask.
        if (!m_hasTask) {
            auto* task = new Task0(this, &BirdAnimator::raiseDoTheFlapFinished);
            m_finishTask = task->handle();
            m_hasTask = Singleton<TaskManager>::instance()->isValid(m_finishTask);
        }
        m_head = nullptr;
        // Among the head's animators, the last one that targets Physics or Any wins.
        if (Node* head = owner->getChildBySymbol(Symbolize("head"), true)) {
            std::vector<Component*> animators;
            head->getComponents(&animators, NodeAnimator::_info.id);
            for (Component* component : animators) {
                auto* animator = static_cast<NodeAnimator*>(component);
                if (animator->settings().targetType == Animation::Physics || animator->settings().targetType == Animation::Any)
                    m_head = animator;
            }
        }
        // Found recursively; a missing limb leaves a null that the pose code skips.
        m_neck = rigAnimatorOf(owner->getChildBySymbol(Symbolize("neck"), true));
        m_legBack = rigAnimatorOf(owner->getChildBySymbol(Symbolize("legBack"), true));
        m_legFront = rigAnimatorOf(owner->getChildBySymbol(Symbolize("legFront"), true));
        // Needs the bundle's wing animations loaded by now; otherwise the counts are 0 and the
        // flap speed becomes 0.
        countFlapFrames();
        // The message names the first missing component, checked in the order BirdFlyingMovement,
        // BirdStateMachine, Pilot.
        if (!ready())
            VRN_LOG(Warning, "BirdAnimator on \"%s\": no %s on the node; the rig is not animated",
                NodeEvents::ownerPath(*this), !m_flying ? "BirdFlyingMovement" : !m_machine ? "BirdStateMachine"
                                                                            : !m_pilot      ? "Pilot"
                                                                                            : "Box2dBody");
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        // The wings and contrails are found again at each level start, so stale pointers from a
        // previous level are dropped first.
        m_wings.clear();
        m_backWing = nullptr;
        m_contrails[0] = m_contrails[1] = nullptr;
        // Index 0 is the back wing and 1 the front wing; the flap timing and the contrail slots
        // rely on this order.
        Node* wings[2] = {owner->getChildBySymbol(Symbolize("wingBack"), true),
                          owner->getChildBySymbol(Symbolize("wingFront"), true)};
        for (int i = 0; i < 2; ++i) {
            if (!wings[i])
                continue;
            std::vector<Component*> animators;
            wings[i]->getComponents(&animators, NodeAnimator::_info.id);
            // Every wing adds its first animator; a wing with exactly two adds both, and one with
            // more adds only the first.
            if (!animators.empty())
                m_wings.push_back(static_cast<NodeAnimator*>(animators[0]));
            if (animators.size() == 2)
                m_wings.push_back(static_cast<NodeAnimator*>(animators[1]));
            // Only the back wing's first animator times the flap phases in perFrame.
            if (i == 0 && !animators.empty())
                m_backWing = static_cast<NodeAnimator*>(animators[0]);
            // Slots are crossed: the back wing's contrail goes to slot 1 and the front wing's to
            // slot 0. Only direct children are searched.
            if (Node* contrail = wings[i]->getChildBySymbol(Symbolize("contrail"), false))
                m_contrails[1 - i] = contrail->getComponent<ParticleSystem>();
        }
        // Warned at most once per allocation, since m_reported is cleared only at INIT_ALLOCATED.
        if (!m_backWing && !m_reported) {
            m_reported = true;
            VRN_LOG(Warning, "BirdAnimator on \"%s\": no animated \"wingBack\"; the flaps are not timed",
                NodeEvents::ownerPath(*this));
        }
    }
}

void BirdAnimator::deInit()
{
    // Cancelled before the component goes away so the task cannot call back into it.
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_finishTask, true);
    m_hasTask = false;
    connectEvents(false);
    m_flying = nullptr;
    m_machine = nullptr;
    m_pilot = nullptr;
    m_body = nullptr;
    m_wings.clear();
    m_backWing = nullptr;
    m_contrails[0] = m_contrails[1] = nullptr;
    m_head = m_neck = m_legBack = m_legFront = nullptr;
    Component::deInit();
}

// Safe to call repeatedly: on when connected and off when disconnected both do nothing.
void BirdAnimator::connectEvents(bool on)
{
    const char* path = NodeEvents::ownerPath(*this);
    if (!on) {
        if (m_connected)
            for (const char* name : kAnimatorEvents)
                NodeEvents::disconnect(this, path, name);
        m_connected = false;
        return;
    }
    if (m_connected)
        return;
    m_connected = true;
    using A = BirdAnimator;
    NodeEvents::connect<A, &A::onEnterBuildupFlap>(this, path, BirdEvents::enterBuildupFlap);
    NodeEvents::connect<A, &A::onEnterFinishFlap>(this, path, BirdEvents::enterFinishFlap);
    NodeEvents::connect<A, &A::onEnterDoTheFlap>(this, path, BirdEvents::enterDoTheFlap);
    NodeEvents::connect<A, &A::onExitDoTheFlap>(this, path, BirdEvents::exitDoTheFlap);
    NodeEvents::connect<A, &A::onEnterFly>(this, path, BirdEvents::enterFly);
    // Entering a nosedive resets the contrail tint just as entering flight does.
    NodeEvents::connect<A, &A::onEnterFly>(this, path, BirdEvents::enterNosedive);
    NodeEvents::connect<A, &A::onExitActiveFlight>(this, path, BirdEvents::exitActiveFlight);
    NodeEvents::connect<A, &A::onFlapPressed>(this, path, BirdEvents::flapPressed);
    NodeEvents::connect<A, &A::onHideContrail>(this, path, BirdEvents::hideContrail);
    NodeEvents::connect<A, &A::onShowContrail>(this, path, BirdEvents::showContrail);
}

// update does nothing unless this holds, so pose and perFrame can dereference these pointers
// without checks.
bool BirdAnimator::ready() const
{
    return m_flying && m_machine && m_machine->stateMachine() && m_pilot && m_body;
}

void BirdAnimator::countFlapFrames()
{
    const AnimationController* controller = owner ? owner->getComponent<AnimationController>() : nullptr;
    const char* bundle = controller ? controller->settings().bundleName : nullptr;
    // Counted in 32 bits: long wing animations must not wrap the sum.
    const uint32_t buildup = wingFramesOf(bundle, "wingFront.any.buildupFlap.Sprite");
    const uint32_t stroke = wingFramesOf(bundle, "wingFront.any.doTheFlap.Sprite");
    const uint32_t finish = wingFramesOf(bundle, "wingFront.any.finishFlap.Sprite");
    m_doTheFlapFrames = stroke;
    // The whole flap is the sum of its three phases; for example, 10 + 8 + 12 gives 30 frames. The
    // stroke alone is kept for the delay.
    m_flapFrames = buildup + stroke + finish;
}

void BirdAnimator::setWingSpeed(float factor)
{
    // One speed factor for every wing animator, so the wings stay in step.
    for (NodeAnimator* wing : m_wings)
        wing->setSpeedFactor(factor);
}

void BirdAnimator::setContrailAlpha(float alpha)
{
    for (ParticleSystem* contrail : m_contrails)
        if (contrail) {
            // Only the alpha changes; RGB is taken from the contrail's settings colour.
            const glm::vec4 c = contrail->settings().color;
            contrail->setColor(glm::vec4(c.r, c.g, c.b, alpha));
        }
}

void BirdAnimator::onEnterBuildupFlap(void*)
{
    // A zero duration or no frames would give an endless or undefined speed:
    // the wings then stand still.
    const float duration = m_flying ? m_flying->flapDuration() : 0.0f;
    // Frames per second needed, divided by the animation framerate: 30 frames over a 0.5 s flap
    // need 60 frames per second, so the factor is 60 / FRAMERATE.
    const float speed = static_cast<float>(m_flapFrames) / duration / Animation::FRAMERATE;
    // A duration of 0 gives infinity, or NaN when there are also no frames; both become 0.
    m_flapSpeed = std::isfinite(speed) ? speed : 0.0f;
    setWingSpeed(m_flapSpeed);
}

void BirdAnimator::onEnterDoTheFlap(void*)
{
    m_doTheFlapDelay = 0.0f;
    // The delay is computed only for a pressed flap. For example, 8 stroke frames of 30, over a
    // 0.5 s flap with factor 2.5, give 8/30 × 0.5 × 2.5 ≈ 0.33 s.
    if (m_flying && m_flying->pressedFlap() && m_flapFrames > 0) {
        const float delay = static_cast<float>(m_doTheFlapFrames) / static_cast<float>(m_flapFrames) *
                            m_flying->flapDuration() * m_settings.successfulFlapDelayFactor;
        m_doTheFlapDelay = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
    }
    // A finish still pending from an earlier stroke is dropped, so it cannot end this one.
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_finishTask, false);
    // Each phase reapplies the speed computed at buildup.
    setWingSpeed(m_flapSpeed);
}

void BirdAnimator::onEnterFinishFlap(void*)
{
    setWingSpeed(m_flapSpeed);
}

void BirdAnimator::onExitDoTheFlap(void*)
{
    // Leaving the stroke early drops its pending finish, so it is not raised in a later state.
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_finishTask, false);
}

void BirdAnimator::onEnterFly(void*)
{
    // A negative red marks "no character colour" for the test below.
    glm::vec4 colour(-1.0f);
    if (owner && owner->getComponentBySymbol(FixedSymbolize("PlayableCharacter"))) {
        uint32_t id = kNoCharacter;
        // An id outside the five birds keeps the contrail's own colour.
        if (owner->getPropertyValue("PlayableCharacter", "characterID", &id) && id <= 4) {
            if (const SessionManager::CharacterStats* stats =
                    Singleton<SessionManager>::instance()->statsOf(id, "contrail colour"))
                colour = glm::vec4(stats->colour[0], stats->colour[1], stats->colour[2], stats->colour[3]);
        }
    }
    for (ParticleSystem* contrail : m_contrails) {
        if (!contrail)
            continue;
        glm::vec4 c = colour.r >= 0.0f ? colour : contrail->settings().color;
        // The contrails start transparent; perFrame raises the alpha with speed.
        c.a = 0.0f;
        contrail->setColor(c);
    }
}

void BirdAnimator::onExitActiveFlight(void* entered)
{
    // Only the bird's own states count; another payload is no state.
    const VRN::State* state = m_machine ? m_machine->ownState(entered) : nullptr;
    const char* name = state ? state->name : nullptr;
    const AnimatorStates& n = animatorStates();
    // Entering buildupFlap, nosedive or skydive keeps the contrails; any other state, or an
    // unrecognised payload with a null name, fades them out.
    if (name != n.buildupFlap && name != n.nosedive && name != n.skydive)
        setContrailAlpha(0.0f);
}

void BirdAnimator::onFlapPressed(void*)
{
    // Acts only while grabbed: each wing restarts its current animation on a flap press.
    if (!m_machine || !m_machine->stateMachine() || !m_machine->stateMachine()->isInState(animatorStates().grabbed, false))
        return;
    for (NodeAnimator* wing : m_wings)
        if (Animation* animation = wing->currentAnimation())
            wing->playAnimation(animation);
}

void BirdAnimator::onHideContrail(void*)
{
    for (ParticleSystem* contrail : m_contrails)
        if (contrail && contrail->owner)
            contrail->owner->setActive(false);
}

void BirdAnimator::onShowContrail(void*)
{
    for (ParticleSystem* contrail : m_contrails) {
        if (!contrail || !contrail->owner)
            continue;
        contrail->owner->setActive(true);
        // Reset on showing so the trail starts fresh.
        contrail->reset();
    }
}

void BirdAnimator::raiseDoTheFlapFinished()
{
    Singleton<EventManager>::instance()->emitEvent(m_doTheFlapFinished, nullptr);
}

bool BirdAnimator::flipped() const
{
    // Negative scale on either axis counts as mirrored.
    return owner && (owner->scale().x < 0.0f || owner->scale().y < 0.0f);
}

void BirdAnimator::setTarget(NodeAnimator* animator, float target)
{
    // Non-finite targets are dropped so no NaN reaches the rig.
    if (!animator || !std::isfinite(target))
        return;
    // Takes the animator into remote control and sets the target on the keyframe it returns, if
    // any.
    if (Animation::Keyframe* keyframe = animator->setRemoteControlled(true, false))
        keyframe->setTarget(target);
}

void BirdAnimator::pose()
{
    const StateMachine* machine = m_machine->stateMachine();
    const AnimatorStates& n = animatorStates();
    // In active flight, d is the steering angle relative to the body, capped at 1 rad. For d = 0.5
    // the head goes to half its upper limit and each leg to half its lower limit; a negative d
    // swaps the limits, and mirroring flips the sign.
    if (machine->isInState(n.activeFlight, true)) {
        const glm::vec2 s = m_pilot->direction();
        const float length = glm::length(s);
        float sign = 0.0f;
        float m = 0.0f;
        if (length > 0.0f) {
            const float d = SteeringAngle::wrap(SteeringAngle::signedAngle(s / length) - owner->rotation());
            sign = d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f;
            if (flipped())
                sign = -sign;
            m = std::min(std::fabs(d), 1.0f);
        }
        if (m_head)
            setTarget(m_head, (sign > 0.0f ? m_head->blendingKeyframe().upperLimit()
                                           : m_head->blendingKeyframe().lowerLimit()) * m);
        for (NodeAnimator* leg : {m_legBack, m_legFront})
            if (leg)
                setTarget(leg, (sign < 0.0f ? leg->blendingKeyframe().upperLimit()
                                            : leg->blendingKeyframe().lowerLimit()) * m);
    } else if (machine->isInState(n.nosedive, true) || machine->isInState(n.skydive, true)) {
        // a is the wrapped turn from straight down to the body's rotation. Pointing straight down
        // gives a = 0, so only the front leg's offset remains; if a = −0.4, the back leg gets 0.2,
        // the front leg 0.3 and the neck −0.2.
        float a = SteeringAngle::wrap(-kPi / 2.0f - owner->rotation());
        if (flipped())
            a = -a;
        setTarget(m_legBack, -a / 2.0f);
        setTarget(m_legFront, -a / 2.0f + kNosediveLegOffset);
        setTarget(m_neck, a / 2.0f);
        // The head shares the bend with the neck when there is one, and takes all of a otherwise.
        setTarget(m_head, m_neck ? a / 2.0f : a);
    }
}

void BirdAnimator::perFrame()
{
    const StateMachine* machine = m_machine->stateMachine();
    const AnimatorStates& n = animatorStates();
    const char* state = machine->currentStateName();

    // Turn the rig round when the bird has turned to fly back, and back again.
    if (state != n.idleGround && state != n.springLocked && state != n.grabbed && m_pilot->isActivelyFlying()) {
        const glm::vec2 s = m_pilot->direction();
        const float length = glm::length(s);
        const float steer = length > 0.0f ? SteeringAngle::signedAngle(s / length) : 0.0f;
        const bool steerBack = steer > kPi / 2.0f || steer < -kPi / 2.0f;
        const float rotation = owner->rotation();
        const bool facingBack = rotation > kPi / 2.0f || rotation < -kPi / 2.0f;
        const bool isFlipped = flipped();
        // Flip when steering and facing are both backward on an unmirrored rig, or both forward on
        // a mirrored one. For example, steering at 2.5 rad and rotation at 2.8 rad, unmirrored,
        // toggles the flip.
        if ((steerBack && facingBack && !isFlipped) || (!steerBack && !facingBack && isFlipped))
            if (AnimationController* controller = owner->getComponent<AnimationController>())
                controller->setFlip(!controller->isFlipped());
    }

    // The phases of a flap end with the back wing's animation.
    if (m_backWing && m_backWing->animationFinished()) {
        EventManager* events = Singleton<EventManager>::instance();
        if (state == n.buildupFlap) {
            events->emitEvent(m_buildupFlapFinished, nullptr);
        } else if (state == n.doTheFlap) {
            TaskManager* tasks = Singleton<TaskManager>::instance();
            // Scheduled only when not already pending, so repeated finished frames do not stack
            // tasks.
            if (m_hasTask && !tasks->isPending(m_finishTask))
                tasks->addTask(m_doTheFlapDelay, m_finishTask, false, false);
        } else if (state == n.finishFlap) {
            events->emitEvent(m_finishFlapFinished, nullptr);
        }
    }

    // The contrails show with speed.
    const b2Body* body = m_body->body();
    // With no b2Body the speed counts as 0 and the contrails fade out.
    const float speed = body ? body->GetLinearVelocity().Length() : 0.0f;
    setContrailAlpha(std::clamp(speed / kContrailFullSpeed, 0.0f, 1.0f));
}

void BirdAnimator::update(UpdateStage stage)
{
    // No stage runs until every component ready() needs is present.
    if (!ready() || !owner)
        return;
    if (stage == UPDATE_2)
        pose();
    else if (stage == UPDATE_128)
        perFrame();
}

} // namespace VarnelGames
