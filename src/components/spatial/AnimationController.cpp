/*
 * Binds the members of an animation bundle to the node animators of the owner and its child nodes,
 * keyed by the states of the owner's AnimationStateMachine, and starts them when that machine
 * changes state. It also mirrors the character's node tree and physics when flipped. init finds
 * the machine at tree build and builds the bindings at level load, connecting stateChanged to each
 * bound state's enter event and to the owner's stateChanged event. stateChanged resolves
 * redirections in redirectStates, which calls playAnimations per state. setFlip walks the nodes in
 * flipNode, which may carry held outside bodies along through carryHeld.
 */
#include "components/spatial/AnimationController.h"

#include "components/box2d/Box2dBody.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "core/EventManager.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dJoint.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "componentsystem/ComponentRows.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/Logger.h"
#include "components/spatial/AnimationEvents.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <vector>

namespace VRN {

VRN_REGISTER_COMPONENT(AnimationController, Component, UPDATE_NONE)

// The mirror axis first: a record that flips mirrors along it.
void AnimationController::describe(ComponentRows<AnimationController>& rows)
{
    rows.settings<&AnimationController::m_settings>()
        .bind<&Settings::bundleName>(PropertyType::symbol, "bundleName")
        .bind<&Settings::flipX>(PropertyType::boolType, "flipX")
        .bind<&Settings::flipBoneRotations>(PropertyType::boolType, "flipBoneRotations");
    // Bound through isFlipped and setFlip rather than as a settings row, so a written true mirrors
    // the hierarchy instead of only setting the flag.
    rows.bind<&Def::flip, &AnimationController::isFlipped, &AnimationController::setFlip>(PropertyType::boolType,
                                                                                           "flip");
    // For level data: a key turns the character round (EventPropertyCallback).
    rows.objectTable().callback<&AnimationController::toggleFlip>("toggleFlip");
}

namespace {

// A redirection leading back to where it came from would recurse for ever.
constexpr int maxRedirections = 16;

// A member without a last state, or with "any", plays on entry from whatever state.
bool isAny(const char* lastState) { return !lastState || std::strcmp(lastState, "any") == 0; }

} // namespace

void AnimationController::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_settings = Settings{};
        m_flipScratch.reserve(16);
        m_machine = nullptr;
        m_machineHandle = 0;
        m_stateAnimations.clear();
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_machine = owner->getComponentThatImplements<AnimationStateMachine>();
        m_machineHandle = m_machine ? m_machine->handle : 0;
    } else if (stage == INIT_LEVEL_LOADED) {
        // Needs m_machine from the tree-built stage; a missing machine, bundle name or loaded
        // bundle leaves the map empty.
        buildStateAnimations();
    }
}

void AnimationController::deInit()
{
    // The event manager may already be gone at shutdown, so it is only asked when it exists.
    if (Singleton<EventManager>::exists())
        Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_stateAnimations.clear();
    m_machine = nullptr;
    m_machineHandle = 0;
    Component::deInit();
}

AnimationStateMachine* AnimationController::stateMachine() const
{
    if (!m_machineHandle)
        return nullptr;
    Component* found = Singleton<ComponentManager>::instance()->resolveHandle(m_machineHandle);
    // The cached pointer is returned only if the handle still resolves to it, the slot is not
    // FREE, and it still belongs to the same owner.
    return found == m_machine && found->state != FREE && found->owner == owner ? m_machine : nullptr;
}

void AnimationController::buildStateAnimations()
{
    m_stateAnimations.clear();
    AnimationStateMachine* machine = stateMachine();
    if (!owner || !machine || !machine->stateMachine() || !m_settings.bundleName)
        return;
    Animation* bundle = Singleton<AnimationManager>::instance()->getLoadedFor({this, "bundleName"},
                                                                             m_settings.bundleName, "nothing plays");
    if (!bundle)
        return;
    const StateMachine::StateMap& states = machine->stateMachine()->states();
    // Child paths are matched as the owner's path plus '.' plus the member's node name; owner
    // "hero" and node "arm.left", for example, match "hero.arm.left".
    const std::string ownPrefix = std::string(owner->pathName() ? owner->pathName() : "") + '.';
    EventManager* events = Singleton<EventManager>::instance();

    Node* current = nullptr;
    VRN::State* state = nullptr;
    const char* stateName = nullptr;
    std::vector<Component*> candidates;
    // Consecutive members naming the same node share one run with its resolved node, state and
    // remaining animators; any other member starts a new run, and a node that is not found skips
    // the member.
    for (Animation* member : bundle->children) {
        bool continues = false;
        if (current) {
            if (!member->nodeName) {
                continues = current == owner;
            } else if (current != owner && current->pathName()) {
                const char* path = current->pathName();
                continues = std::strncmp(path, ownPrefix.c_str(), ownPrefix.size()) == 0 &&
                            std::strcmp(path + ownPrefix.size(), member->nodeName) == 0;
            }
        }
        if (!continues) {
            Node* node = member->nodeName ? owner->getChildByPath(member->nodeName) : owner;
            // A new run starts from all of the node's animators.
            current = node;
            state = nullptr;
            stateName = nullptr;
            candidates.clear();
            if (!node)
                continue;
        }
        // States are compared by pointer; a state the machine does not have skips the member, and
        // a new state refills the candidates with all of the node's animators.
        if (!state || member->state != stateName) {
            auto found = states.find(member->state);
            if (found == states.end())
                continue;
            state = found->second;
            stateName = member->state;
            candidates.clear();
            current->getComponents(&candidates, static_cast<unsigned>(NodeAnimator::_info.id));
        }
        NodeAnimationPair pair;
        pair.animation = member;
        // The first remaining animator whose target type is Any or the member's type is taken and
        // removed, so within one node and state each animator serves at most one member.
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            auto* animator = static_cast<NodeAnimator*>(*it);
            if (animator->settings().targetType == Animation::Any || animator->settings().targetType == member->type) {
                pair.animator = animator;
                pair.animatorHandle = animator->handle;
                candidates.erase(it);
                break;
            }
        }
        PairList& list = m_stateAnimations[state];
        // The enter event is connected once per state, on its first pair.
        if (list.empty()) {
            if (EventSignal* enter = state->enterEvent())
                enter->connectMethod<AnimationController, &AnimationController::stateChanged>(this);
        }
        list.push_back(pair);
    }
    if (EventSignal* changed = events->getEvent(owner->pathName(), AnimationEvents::stateChanged))
        changed->connectMethod<AnimationController, &AnimationController::stateChanged>(this);
}

void AnimationController::stateChanged(void* previous)
{
    AnimationStateMachine* machine = stateMachine();
    if (!machine)
        return;
    // The node's other machines and components raise events of the same
    // names (a creature's dive re-raises "enterNosedive" with itself as
    // payload): only a change of the own machine plays, and its payload is
    // one of that machine's states or null.
    VRN::State* left = machine->ownState(previous);
    if (previous && !left)
        return;
    redirectStates(left, machine->currentState());
}

void AnimationController::redirectStates(VRN::State* previous, VRN::State* state)
{
    redirectStates(previous, state, 0);
}

void AnimationController::redirectStates(VRN::State* previous, VRN::State* state, int depth)
{
    if (!state)
        return;
    VRN::State* target = state;
    if (auto* animationState = dynamic_cast<AnimationState*>(state)) {
        const AnimationState::Redirections& redirections = animationState->redirections;
        bool matched = false;
        // Every redirection keyed by the left state or any of its ancestors plays only its
        // transition members, from its first state to its second.
        for (VRN::State* from = previous; from; from = from->parent) {
            auto range = redirections.equal_range(from);
            for (auto it = range.first; it != range.second; ++it) {
                playAnimations(it->second.first, it->second.second, true);
                matched = true;
            }
        }
        // When nothing was left or no keyed entry matched, an entry keyed by null at begin()
        // redirects the whole change: the redirected state is handled recursively and becomes the
        // state whose animations play.
        if ((!previous || !matched) && !redirections.empty() && redirections.begin()->first == nullptr) {
            VRN::State* redirected = redirections.begin()->second.second;
            // At the depth limit the loop is logged and nothing more plays for this change.
            if (depth >= maxRedirections) {
                VRN_COMPONENT_LOG(Warning, "the redirections of state \"%s\" run in a circle; stopped",
                                  state->name ? state->name : "");
                return;
            }
            redirectStates(previous, redirected, depth + 1);
            target = redirected;
        }
    }
    playAnimations(previous, target, false);
}

void AnimationController::playAnimations(VRN::State* previous, VRN::State* state, bool transitionsOnly)
{
    const PairList* list = nullptr;
    // A state without its own list uses the nearest ancestor's list.
    for (VRN::State* s = state; s && !list; s = s->parent) {
        auto found = m_stateAnimations.find(s);
        if (found != m_stateAnimations.end())
            list = &found->second;
    }
    if (!list)
        return;
    NodeAnimator* lastStarted = nullptr;
    for (const NodeAnimationPair& pair : *list) {
        const char* lastState = pair.animation->lastState;
        // Members with a last state play only when the left state derives from it, or when nothing
        // was left; "any" members play only on a full entry, not for transitions.
        if (isAny(lastState)) {
            if (transitionsOnly)
                continue;
        } else if (previous && !previous->isDerivedFrom(lastState, true)) {
            continue;
        }
        // The animator's node may have gone while the level runs.
        if (!pair.animator || NodeAnimator::getComponent(pair.animatorHandle) != pair.animator ||
            pair.animator->state == FREE)
            continue;
        // Only the first of adjacent pairs on one animator plays: pairs on animators A, A, B start
        // A once and B once, while A, B, A start A twice.
        if (pair.animator != lastStarted) {
            pair.animator->playAnimation(pair.animation);
            lastStarted = pair.animator;
        }
    }
}

void AnimationController::setPause(bool pause)
{
    if (!owner)
        return;
    std::vector<Component*> animators;
    owner->getComponentsOfChildren(&animators, static_cast<unsigned>(NodeAnimator::_info.id), true, true);
    for (Component* animator : animators)
        static_cast<NodeAnimator*>(animator)->setPause(pause);
}

const AnimationController::PairList* AnimationController::stateAnimations(const char* name) const
{
    AnimationStateMachine* machine = stateMachine();
    // Looks up the exact state only, with no fallback to its ancestors as playAnimations has.
    VRN::State* state = machine && machine->stateMachine() ? machine->stateMachine()->getState(name) : nullptr;
    auto found = state ? m_stateAnimations.find(state) : m_stateAnimations.end();
    return found == m_stateAnimations.end() ? nullptr : &found->second;
}

NodeAnimator* AnimationController::nodeAnimatorOfAnimation(const char* name) const
{
    // Names loaded with the level are level symbols: both sets count.
    const char* symbol = FindSymbol(name);
    // A name that was never made a symbol cannot equal any member's name, which is compared by
    // pointer.
    if (!symbol)
        return nullptr;
    for (const auto& [state, list] : m_stateAnimations)
        for (const NodeAnimationPair& pair : list)
            if (pair.animation && pair.animation->name == symbol)
                return pair.animator;
    return nullptr;
}

void AnimationController::setFlip(bool flip)
{
    if (flip == m_settings.flip)
        return;
    if (owner) {
        if (auto* body = owner->getComponent<Box2dBody>())
            body->updateNodeTransformation();
        // The mirror line runs through the character along its own up
        // (mirroring in x) or forward (in y) direction.
        const float theta = glm::radians(glm::degrees(owner->rotation()));
        Mirror mirror;
        // At rotation 0 the axis is (0, 1) with flipX, a vertical line, and (1, 0) otherwise.
        mirror.axis = m_settings.flipX ? glm::vec2(-std::sin(theta), std::cos(theta)) : glm::vec2(std::cos(theta), std::sin(theta));
        mirror.origin = owner->worldPosition();
        mirror.rotation = owner->rotation();
        flipNode(owner, false, mirror);
    }
    m_settings.flip = flip;
}

namespace {

// Into [-pi, pi]: the remainder by 2 pi, then one turn either way.
float wrapAngle(float angle)
{
    constexpr float pi = 3.14159265f;
    constexpr float twoPi = 6.28318531f;
    // std::fmod keeps the sign, giving a value in (-2 pi, 2 pi), and one turn brings it into
    // range: 7.0 gives 0.717, and -4.0 gives 2.283.
    float a = std::fmod(angle, twoPi);
    if (a > pi)
        a -= twoPi;
    else if (a < -pi)
        a += twoPi;
    return a;
}

} // namespace

void AnimationController::flipNode(Node* node, bool parentMirrored, const Mirror& mirror)
{
    // A negative scale in x or y mirrors the node's drawing; the node and its bounds are marked
    // dirty so they are recomputed.
    glm::vec2 scale = node->scale();
    if (m_settings.flipX)
        scale.x = -scale.x;
    else
        scale.y = -scale.y;
    node->setScale(scale);
    node->setDirty();
    node->setBoundingBoxDirty(true, true);
    // Fixtures are built unmirrored from the world scale; they turn here.
    std::vector<Component*>& fixtures = m_flipScratch;
    fixtures.clear();
    node->getComponentsThatImplement(&fixtures, Box2dFixture::_info.id);
    for (Component* fixture : fixtures)
        static_cast<Box2dFixture*>(fixture)->flip(m_settings.flipX);
    // A jointed limb moves to its mirror place about the character before
    // its joint mirrors its anchors (on the parent's body too when that body
    // is the parent's, mirrored along); the limb would fold otherwise.
    std::vector<Component*>& joints = m_flipScratch;
    joints.clear();
    node->getComponentsThatImplement(&joints, Box2dJoint::_info.id);
    Box2dBody* own = node->getComponent<Box2dBody>();
    for (Component* c : joints) {
        auto* joint = static_cast<Box2dJoint*>(c);
        if (!joint->joint() || !own)
            continue;
        own->updateNodeTransformation();
        const glm::vec2 d = node->position() - mirror.origin;
        // Reflects the node about the mirror line: with origin (0,0), axis (0,1) and position
        // (1,2), d is (1,2), and 2*2*(0,1)-(1,2) gives (-1,2).
        own->setPosition(2.0f * glm::dot(d, mirror.axis) * mirror.axis - d + mirror.origin);
        if (m_settings.flipBoneRotations)
            own->setAngle(wrapAngle(2.0f * mirror.rotation - node->rotation()));
        const Box2dBody* other = joint->otherBody(own);
        const bool otherIsParent = other && node->parent() && other->owner == node->parent();
        // The second argument is true only for a joint to the parent node's body when flipNode
        // reached this node from a mirrored parent; the owner itself passes false.
        joint->flip(m_settings.flipX, parentMirrored && otherIsParent);
        own->updateNodeTransformation();
        // A body held from outside the character (a catch on its grab
        // joint) goes across with the mirrored anchor: left where it was,
        // the joint would open by the character's width at once and tear.
        if (other && other->body() && !isOwnPart(other->owner)) {
            // offset takes the held body's anchor to the character's now-mirrored anchor on the
            // joint.
            const bool otherIsA = joint->jointDef().bodyA == other->body();
            const glm::vec2 ownAnchor = otherIsA ? joint->globalAnchorB() : joint->globalAnchorA();
            const glm::vec2 heldAnchor = otherIsA ? joint->globalAnchorA() : joint->globalAnchorB();
            carryHeld(other->body(), ownAnchor - heldAnchor, own->body(), ownAnchor);
        }
    }
    // Children that follow their parent are mirrored by its scale.
    for (Node* child : node->children()) {
        if (child && !child->useParentTransform())
            flipNode(child, true, mirror);
    }
}

bool AnimationController::isOwnPart(const Node* node) const
{
    for (const Node* at = node; at; at = at->parent())
        if (at == owner)
            return true;
    return false;
}

void AnimationController::carryHeld(b2Body* held, glm::vec2 offset, const b2Body* holder, glm::vec2 anchor)
{
    // Nothing moves without a holder or with an offset that is zero or not finite; a NaN also
    // fails the > 0 test.
    if (!holder || !(glm::dot(offset, offset) > 0.0f) || !std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    // The held body and what hangs on it by joints (a caught bird's limbs,
    // a beacon's chain), up to the character and anything fixed in place.
    std::array<b2Body*, MaxCarried> carried{};
    std::size_t count = 0;
    carried[count++] = held;
    // Breadth-first over joint edges from the held body, skipping static bodies, the character's
    // own bodies and duplicates; bodies found past MaxCarried are left where they are.
    for (std::size_t i = 0; i < count; ++i) {
        for (b2JointEdge* edge = carried[i]->GetJointList(); edge; edge = edge->next) {
            b2Body* next = edge->other;
            if (!next || next->GetType() == b2_staticBody || count == carried.size())
                continue;
            const auto* body = reinterpret_cast<const Box2dBody*>(next->GetUserData().pointer);
            if (body && isOwnPart(body->owner))
                continue;
            if (std::find(carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(count), next) ==
                carried.begin() + static_cast<std::ptrdiff_t>(count))
                carried[count++] = next;
        }
    }
    // They move as the holder's anchor moves there: a turning character's
    // anchor moves the other way on its other side.
    const b2Vec2 at(anchor.x, anchor.y);
    // dv is the holder's anchor velocity less the held body's velocity at its own anchor (anchor -
    // offset); adding it to every carried body matches the two at the joint.
    const b2Vec2 dv = holder->GetLinearVelocityFromWorldPoint(at) -
                      held->GetLinearVelocityFromWorldPoint(at - b2Vec2(offset.x, offset.y));
    for (std::size_t i = 0; i < count; ++i) {
        carried[i]->SetLinearVelocity(carried[i]->GetLinearVelocity() + dv);
        auto* body = reinterpret_cast<Box2dBody*>(carried[i]->GetUserData().pointer);
        const b2Vec2 p = carried[i]->GetPosition();
        // Bodies with a Box2dBody in their user data move through it so the node follows; others
        // are moved in Box2d directly.
        if (body) {
            body->setPosition(glm::vec2(p.x, p.y) + offset);
            body->updateNodeTransformation();
        } else {
            carried[i]->SetTransform(p + b2Vec2(offset.x, offset.y), carried[i]->GetAngle());
        }
    }
}

} // namespace VRN
