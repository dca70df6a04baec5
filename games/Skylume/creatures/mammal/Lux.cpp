/*
 * Steers a lux by its creature brain's state: in alarm it stalks, crouches and jumps at prey
 * inside its home's trigger, in routine it walks home and lies down, and once it holds prey on the
 * ground it eats it. Companions are stored as handles at tree build and fetched anew on each use,
 * so a removed one makes that call do nothing. Timed moves run as owned tasks for lying, standing
 * up, changing position and biting, started and cancelled by the state events it listens to. Its
 * rows go into the brain and the mammal state machine: the eating states at tree build, their
 * transitions at level load once the parts can be found.
 */
#include "creatures/mammal/Lux.h"
#include "components/logic/TriggerEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"

#include "bird/PlayableCharacter.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/Trigger.h"
#include "components/spatial/AnimationController.h"
#include "core/NodeManager.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/MammalMovement.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Lux, Component, UPDATE_4)

void Lux::describe(ComponentRows<Lux>& rows)
{
    // jumpAngleRestriction is a (minimum, maximum) pair of degrees from straight up that update
    // tests the prey's angle against.
    rows.settings<&Lux::m_settings>()
        .bind<&Settings::duckDistance>(PropertyType::f32, "duckDistance", "atLeast=0")
        .bind<&Settings::jumpDistance>(PropertyType::f32, "jumpDistance", "atLeast=0")
        .bind<&Settings::homeDistance>(PropertyType::f32, "homeDistance", "atLeast=0")
        .bind<&Settings::jumpAngleRestriction>(
            PropertyType::V2f, "jumpAngleRestriction", "ordered=1")
        .bind<&Settings::changePositionDelay>(
            PropertyType::f32, "changePositionDelay", "atLeast=0")
        .bind<&Settings::standupDelay>(PropertyType::f32, "standupDelay", "atLeast=0")
        .bind<&Settings::liedownDelay>(PropertyType::f32, "liedownDelay", "atLeast=0")
        .bind<&Settings::biteDuration>(PropertyType::f32, "biteDuration", "atLeast=0");
    rows.objectTable()
        .readOnly<&Lux::canHunt>(PropertyType::boolType, "canHunt", "")
        .readOnly<&Lux::canEat>(PropertyType::boolType, "canEat", "");
    // home is bound with a setter, so an edit resolves the home node again through setHome.
    rows.bind<&Def::home, &Lux::home, &Lux::setHome>(PropertyType::objectName, "home", "");
}

namespace {

// Each transition row lists source states, an optional event, conditions as (part index, property,
// value), then the target state; part 0 here is the Lux component itself.
const StateTable::Part kLuxParts[] = {{"Lux"}};
// Hunts while it can, eats what it caught.
const StateTable::TransitionRow kLuxTransitions[] = {
    {{"alarm"}, nullptr, {{0, "canEat", true}}, "accomplished"},
    {{"accomplished"}, nullptr, {{0, "canEat", false}}, "routine"},
    {{"routine"}, nullptr, {{0, "canHunt", true}}, "alarm"},
    {{"alarm"}, nullptr, {{0, "canHunt", false}}, "routine"},
};
constexpr StateTable::Table kLuxRows = StateTable::table("Lux", kLuxTransitions, kLuxParts);

// What it adds to its mammal state machine: eating what it holds, and
// biting it now and then, the bite lasting as long as the head's animation.
const StateTable::StateRow kEatingStateRows[] = {
    {"eating"},
    {"biting", "eating"},
};
constexpr StateTable::Table kEatingStates = StateTable::table("Lux", true, kEatingStateRows);

// Indices into kEatingParts, used as the first field of each condition.
enum EatingPart : unsigned { LuxPart, HeadPart };
// The head part is the NodeAnimator at child path body.head; its animationFinished property ends a
// bite.
const StateTable::Part kEatingParts[] = {{"Lux"}, {"NodeAnimator", "body.head"}};
// Eating starts from idle or walk once canEat holds; the bite event from raiseBite enters biting,
// and the head animation finishing returns to eating.
const StateTable::TransitionRow kEatingTransitions[] = {
    {{"idle", "walk"}, nullptr, {{LuxPart, "canEat", true}}, "eating"},
    {{"eating"}, nullptr, {{LuxPart, "canEat", false}}, "idle"},
    {{"eating"}, CreatureEvents::bite, {}, "biting"},
    {{"biting"}, nullptr, {{HeadPart, "animationFinished", true}}, "eating"},
};
constexpr StateTable::Table kEatingRows = StateTable::table("Lux", kEatingTransitions, kEatingParts);

} // namespace

void Lux::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_ready = false;
        m_changingPosition = false;
        m_target = 0;
        m_targets.clear();
        m_changePositionTask = m_standupTask = m_lieTask = m_biteTask = 0;
        m_bite = EventHandle();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        auto* body = owner->getComponent<Box2dBody>();
        auto* pilot = owner->getComponent<MammalPilot>();
        auto* movement = owner->getComponent<MammalMovement>();
        auto* machine = owner->getComponent<MammalStateMachine>();
        auto* grabber = owner->getComponent<Grabber>();
        auto* brain = owner->getComponent<CreatureBrain>();
        auto* controller = owner->getComponent<AnimationController>();
        if (!body || !pilot || !movement || !machine || !machine->stateMachine() || !grabber || !brain ||
            !brain->stateMachine() || !controller) {
            VRN_COMPONENT_LOG(Error, "%s",
                              "a lux needs a Box2dBody, a MammalPilot, a MammalMovement, a MammalStateMachine, a "
                              "Grabber, a CreatureBrain and an AnimationController; it stays inert");
            return;
        }
        // Kept as handles and resolved per call, so a companion destroyed later makes that call
        // skip.
        m_body = body->handle;
        m_pilot = pilot->handle;
        m_movement = movement->handle;
        m_stateMachine = machine->handle;
        m_grabber = grabber->handle;
        m_brain = brain->handle;
        m_animationController = controller->handle;
        // Symbolized once; update compares these with the brain's and the machine's current state
        // names by pointer.
        m_alarmName = FixedSymbolize("alarm");
        m_routineName = FixedSymbolize("routine");
        m_accomplishedName = FixedSymbolize("accomplished");
        m_buildupJumpName = FixedSymbolize("buildupJump");
        m_jumpName = FixedSymbolize("jump");
        m_fallName = FixedSymbolize("fall");
        m_eatingName = FixedSymbolize("eating");

        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<Lux, &Lux::onEnterRoutine>(this, path, EnvironmentEvents::enterRoutine);
        NodeEvents::connect<Lux, &Lux::onEnterAlarm>(this, path, CreatureEvents::enterAlarm);
        NodeEvents::connect<Lux, &Lux::onExitAlarm>(this, path, CreatureEvents::exitAlarm);
        NodeEvents::connect<Lux, &Lux::onEnterJumping>(this, path, CreatureEvents::enterJump);
        NodeEvents::connect<Lux, &Lux::onExitJumping>(this, path, CreatureEvents::exitJump);
        NodeEvents::connect<Lux, &Lux::onEnterEating>(this, path, CreatureEvents::enterEating);
        NodeEvents::connect<Lux, &Lux::onExitEating>(this, path, CreatureEvents::exitEating);
        NodeEvents::connect<Lux, &Lux::onEnterSleep>(this, path, CreatureEvents::enterLiedown);
        NodeEvents::connect<Lux, &Lux::onExitSleep>(this, path, CreatureEvents::exitStandup);
        NodeEvents::connect<Lux, &Lux::onEnterBiting>(this, path, CreatureEvents::enterBiting);
        NodeEvents::connect<Lux, &Lux::onExitBiting>(this, path, CreatureEvents::exitBiting);

        pilot->setWalkDirection(0);
        pilot->setIsLying(true);
        pilot->setIsDucking(false);

        // Each task is created once here and later only scheduled or cancelled.
        m_changePositionTask = ownTask((new Task0(this, &Lux::changePosition))->handle());
        m_lieTask = ownTask((new Task0(this, &Lux::lie))->handle());
        m_standupTask = ownTask((new Task0(this, &Lux::standup))->handle());
        // Resolved once on the owner's path; raiseBite emits it with this lux as payload.
        m_bite = Singleton<EventManager>::instance()->resolveEvent(path, CreatureEvents::bite);
        m_biteTask = ownTask((new Task0(this, &Lux::raiseBite))->handle());

        // The alarm, routine and accomplished rows join the brain at the Lux priority.
        brain->addRows(kLuxRows, BrainPriority::Lux);

        // Only the eating states are built now; the transitions that need the head part follow at
        // level load.
        StateTable::build(*machine->stateMachine(), kEatingStates, path, nullptr, ~0u);

        m_changingPosition = false;
        m_target = 0;
        m_targets.clear();
        // Room for all its home's trigger holds: rebuilding the candidates
        // allocates nothing.
        m_inside.reserve(Trigger::ContactRoom);
        m_targets.reserve(Trigger::ContactRoom);
        m_ready = true;
    } else if (stage == INIT_LEVEL_LOADED && owner && m_ready) {
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Lux, &Lux::onTargetGrabbed>(this, path, GrabEvents::targetGrabbed);
        NodeEvents::connect<Lux, &Lux::onTargetReleased>(this, path, GrabEvents::targetReleased);

        auto* machine = MammalStateMachine::getComponent(m_stateMachine);
        if (StateMachine* states = machine ? machine->stateMachine() : nullptr)
            StateTable::build(*states, kEatingRows, path, StateTable::findParts(kEatingRows, owner).data(), ~0u);
        // Resolves the home named in the level data, then listens to that node's trigger entries
        // and exits to keep the prey list current.
        setHome(m_settings.home);
        if (m_settings.home) {
            NodeEvents::connect<Lux, &Lux::onEnterTrigger>(this, m_settings.home, TriggerEvents::enter);
            NodeEvents::connect<Lux, &Lux::onExitTrigger>(this, m_settings.home, TriggerEvents::leave);
        }
    }
}

void Lux::deInit()
{
    m_ready = false;
    m_targets.clear();
    m_inside.clear();
    Component::deInit();
}

void Lux::setHome(const char* name)
{
    // A null name clears the home; the node is found by name at this call, so one created later is
    // found only by another setHome.
    m_settings.home = name ? Symbolize(name) : nullptr;
    m_homeNode = 0;
    if (Node* node = m_settings.home ? Node::find(m_settings.home) : nullptr)
        m_homeNode = node->handle;
}

Node* Lux::homeNode() const
{
    return m_homeNode ? Singleton<NodeManager>::instance()->getNode(m_homeNode) : nullptr;
}

Node* Lux::target() const
{
    return m_target ? Singleton<NodeManager>::instance()->getNode(m_target) : nullptr;
}

bool Lux::canEat() const
{
    auto* movement = m_ready ? MammalMovement::getComponent(m_movement) : nullptr;
    auto* grabber = m_ready ? Grabber::getComponent(m_grabber) : nullptr;
    // True only when standing on ground and holding something; the brain and the eating rows read
    // this property.
    return movement && grabber && movement->touchesGround() && grabber->hasTarget();
}

void Lux::raiseBite()
{
    Singleton<EventManager>::instance()->emitEvent(m_bite, this);
}

// Rebuilds the candidates from what is inside the home's trigger: active fish in trigger order
// first, then the player last. With several playable characters inside, only the last one found is
// kept; without a home or trigger the list stays empty.
void Lux::updateTargets()
{
    m_targets.clear();
    Node* homeNode = this->homeNode();
    auto* trigger = homeNode ? homeNode->getComponent<Trigger>() : nullptr;
    if (!trigger)
        return;
    trigger->nodesInside(m_inside);
    Node* player = nullptr;
    for (Node* node : m_inside) {
        if (node->getComponent<PlayableCharacter>())
            player = node;
        auto* fish = node->getComponent<FishMovement>();
        if (fish && fish->active())
            m_targets.push_back(node->handle);
    }
    if (player)
        m_targets.push_back(player->handle);
}

// Returns the front candidate without removing it, so one prey stays the target across ticks;
// candidates that are gone, are the lux itself, are inactive, or are fish no longer active are
// dropped from the front.
Node* Lux::getTarget()
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    while (!m_targets.empty()) {
        Node* node = nodes->getNode(m_targets.front());
        auto* fish = node ? node->getComponent<FishMovement>() : nullptr;
        if (node && node != owner && node->active() && (!fish || fish->active()))
            return node;
        m_targets.erase(m_targets.begin());
    }
    return nullptr;
}

void Lux::scheduleLying()
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Added only when not pending, so calling this every tick at home does not add the task again;
    // a pending stand-up is cancelled.
    if (!tasks->isPending(m_lieTask))
        tasks->addTask(m_settings.liedownDelay, m_lieTask, false, false);
    tasks->cancel(m_standupTask, false);
}

void Lux::lie()
{
    auto* movement = m_ready ? MammalMovement::getComponent(m_movement) : nullptr;
    auto* pilot = m_ready ? MammalPilot::getComponent(m_pilot) : nullptr;
    if (!movement || !pilot)
        return;
    // Not on the ground: it tries again after liedownDelay rather than lying mid-air.
    if (!movement->touchesGround()) {
        scheduleLying();
        return;
    }
    TaskManager* tasks = Singleton<TaskManager>::instance();
    tasks->cancel(m_lieTask, false);
    // Lying schedules the stand-up after standupDelay, so a resting lux gets up on its own; the
    // target is also forgotten.
    if (!tasks->isPending(m_standupTask))
        tasks->addTask(m_settings.standupDelay, m_standupTask, false, false);
    pilot->setIsDucking(false);
    pilot->setIsJumping(false);
    pilot->setWalkDirection(0);
    pilot->setIsLying(true);
    m_target = 0;
}

void Lux::standup()
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    tasks->cancel(m_lieTask, false);
    tasks->cancel(m_standupTask, false);
    if (auto* pilot = m_ready ? MammalPilot::getComponent(m_pilot) : nullptr)
        pilot->setIsLying(false);
}

void Lux::onEnterAlarm(void*)
{
    // standup also cancels the lie task; the prey list is then rebuilt for the hunt.
    standup();
    Singleton<TaskManager>::instance()->cancel(m_lieTask, false);
    updateTargets();
}

void Lux::onExitAlarm(void*)
{
    updateTargets();
}

void Lux::onExitJumping(void*)
{
    if (auto* pilot = m_ready ? MammalPilot::getComponent(m_pilot) : nullptr)
        pilot->setIsDucking(false);
}

void Lux::onEnterEating(void*)
{
    auto* grabber = m_ready ? Grabber::getComponent(m_grabber) : nullptr;
    if (!grabber || !grabber->hasTarget())
        return;
    // With something held, raiseBite fires after biteDuration, and the bite event moves eating to
    // biting.
    Singleton<TaskManager>::instance()->addTask(m_settings.biteDuration, m_biteTask, false, false);
    updateTargets();
}

void Lux::onExitEating(void*)
{
    // Stops the bite timer and resumes the grabbing that onTargetGrabbed stopped.
    Singleton<TaskManager>::instance()->cancel(m_biteTask, false);
    m_target = 0;
    if (auto* grabber = m_ready ? Grabber::getComponent(m_grabber) : nullptr)
        grabber->startGrabbing();
}

void Lux::onEnterSleep(void*)
{
    if (!m_ready)
        return;
    // Through the body component, which defers the change past a running
    // world step.
    if (auto* body = Box2dBody::getComponent(m_body))
        body->setBodyType(b2_staticBody);
    // A sleeping lux grabs nothing and is switched off until the stand-up event.
    if (auto* grabber = Grabber::getComponent(m_grabber))
        grabber->stopGrabbing();
    setActive(false);
}

void Lux::onExitSleep(void*)
{
    if (!m_ready)
        return;
    if (auto* body = Box2dBody::getComponent(m_body))
        body->setBodyType(b2_dynamicBody);
    setActive(true);
    if (auto* grabber = Grabber::getComponent(m_grabber))
        grabber->startGrabbing();
}

void Lux::onExitBiting(void* entered)
{
    auto* grabber = m_ready ? Grabber::getComponent(m_grabber) : nullptr;
    if (!grabber)
        return;
    // Only a state of the Lux's own machine counts; another payload is none.
    const auto* machine = MammalStateMachine::getComponent(m_stateMachine);
    const VRN::State* state = machine ? machine->ownState(entered) : nullptr;
    if (state && state->name == m_eatingName && grabber->hasTarget())
        if (Grabable* prey = grabber->target(); prey && prey->owner)
        {
            // The prey's event by its path without building the name; a prey
            // nobody stuns (no listener) gets no event made for it.
            EventManager* events = Singleton<EventManager>::instance();
            events->emitFound(events->findFixedEvent(prey->owner->pathName(), LifeEvents::stunByAnimal), this);
        }
    // Re-arms the timer even when no event was sent, so the next bite comes biteDuration after
    // this one ends.
    Singleton<TaskManager>::instance()->addTask(m_settings.biteDuration, m_biteTask, false, false);
}

void Lux::onTargetGrabbed(void*)
{
    auto* pilot = m_ready ? MammalPilot::getComponent(m_pilot) : nullptr;
    auto* grabber = m_ready ? Grabber::getComponent(m_grabber) : nullptr;
    if (!pilot || !grabber)
        return;
    // Holding prey, the lux stops moving and stops grabbing so it keeps this one; onExitEating
    // resumes grabbing.
    pilot->setIsDucking(false);
    pilot->setIsJumping(false);
    pilot->setWalkDirection(0);
    grabber->stopGrabbing();
}

void Lux::onEnterTrigger(void*)
{
    // Any node entering or leaving the home's trigger rebuilds the candidate list.
    updateTargets();
}

void Lux::onExitTrigger(void*)
{
    updateTargets();
}

void Lux::update(UpdateStage)
{
    auto* brain = m_ready ? CreatureBrain::getComponent(m_brain) : nullptr;
    auto* pilot = m_ready ? MammalPilot::getComponent(m_pilot) : nullptr;
    auto* machine = m_ready ? MammalStateMachine::getComponent(m_stateMachine) : nullptr;
    // Runs only when ready and the brain, pilot and machine still exist.
    if (!brain || !pilot || !machine || !owner)
        return;
    // Compared by pointer with the symbolized names.
    const char* state = brain->currentStateName();
    if (state == m_alarmName) {
        if (m_targets.empty()) {
            m_target = 0;
            return;
        }
        Node* prey = getTarget();
        m_target = prey ? prey->handle : 0;
        if (!prey)
            return;
        // a is the prey's angle from straight up on either side, 0 to 180 degrees; toward is the
        // walking sign. Example: offset (3, 4) gives dist 5, a ≈ 36.9 and toward 1.
        const glm::vec2 d = prey->position() - owner->position();
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        const float a = std::fabs(std::atan2(d.x, d.y)) * 57.295776f;
        const int32_t toward = d.x < 0.0f ? -1 : 1;
        // While changing position, prey at or beyond the maximum angle is walked toward; otherwise
        // the lux keeps walking, picking a random side if it stood still. It ends once more than
        // duckDistance + 5 away.
        if (m_changingPosition) {
            if (a >= m_settings.jumpAngleRestriction.y)
                pilot->setWalkDirection(toward);
            else if (pilot->walkDirection() == 0)
                pilot->setWalkDirection(static_cast<double>(std::rand()) / 2147483647.0 > 0.5 ? 1 : -1);
            pilot->setIsDucking(false);
            pilot->setIsJumping(false);
            if (dist > m_settings.duckDistance + 5.0f)
                m_changingPosition = false;
            return;
        }
        const char* mammalState = machine->currentStateName();
        // Close and not airborne: from the jump build-up it jumps when the prey is in reach and
        // the angle lies strictly inside the window; otherwise it crouches facing the prey.
        if (dist < m_settings.duckDistance && mammalState != m_jumpName && mammalState != m_fallName) {
            if (mammalState == m_buildupJumpName && dist < m_settings.jumpDistance) {
                if (m_settings.jumpAngleRestriction.x < a && a < m_settings.jumpAngleRestriction.y) {
                    // The aim is raised by 3 before normalizing: offset (3, 4) becomes (3, 7),
                    // about (0.39, 0.92). The pending position change is cancelled.
                    pilot->setJumpDirection(glm::normalize(glm::vec2(d.x, d.y + 3.0f)));
                    pilot->setWalkDirection(0);
                    pilot->setIsJumping(true);
                    Singleton<TaskManager>::instance()->cancel(m_changePositionTask, false);
                }
                // In build-up but out of reach or out of the window: nothing changes this tick.
                return;
            }
            pilot->setWalkDirection(0);
            pilot->setIsDucking(true);
            pilot->setIsJumping(false);
            if (auto* controller = AnimationController::getComponent(m_animationController))
                controller->setFlip(d.x < 0.0f);
            TaskManager* tasks = Singleton<TaskManager>::instance();
            // Scheduled only when not pending, so crouching every tick does not add the position
            // change again.
            if (!tasks->isPending(m_changePositionTask))
                tasks->addTask(m_settings.changePositionDelay, m_changePositionTask, false, false);
            return;
        }
        // Prey farther than duckDistance, or the lux is in the air: it walks toward the prey
        // upright.
        pilot->setWalkDirection(toward);
        pilot->setIsDucking(false);
        pilot->setIsJumping(false);
    } else if (state == m_routineName) {
        Node* homeNode = this->homeNode();
        if (!homeNode)
            return;
        const float hx = homeNode->position().x - owner->position().x;
        // Only horizontal distance counts; within homeDistance it stops and schedules lying down.
        if (std::fabs(hx) > m_settings.homeDistance) {
            pilot->setWalkDirection(hx < 0.0f ? -1 : 1);
        } else {
            pilot->setWalkDirection(0);
            scheduleLying();
        }
    } else if (state == m_accomplishedName) {
        // The catch may come in the tick the alarm branch crouched again:
        // a lux left ducking would stay in its crouch and never eat.
        pilot->setWalkDirection(0);
        pilot->setIsDucking(false);
        pilot->setIsJumping(false);
    }
}

} // namespace VarnelGames
