/*
 * Swims a fish by physics and, when diveSpeed is positive, makes it fight a grab. In routine, a
 * turn task flips the node, picks a new slanting direction and strokes, while a fin task emits the
 * fin event whose handler strokes again; strokes are pooled ApplyAcceleration actions re-armed on
 * each fin. When grabbed, OrientToVelocity turns the fish and update pushes it with a constant
 * force whose direction eases toward straight down. Hitting ground leads through zigZagUp to
 * zigZag, where the tasks resume with downward legs; once released, the force points up. The
 * brain's state events call the enter handlers, which switch orientation, activity and timers.
 */
#include "creatures/fish/Swim.h"
#include "components/box2d/ContactEvents.h"
#include "life/LifeEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "creatures/fish/FishCommon.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/actions/BodyActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dUtils.h"
#include "core/GameClock.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/fish/OrientToVelocity.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace VarnelGames {

using namespace FishCommon;

using namespace VRN;

VRN_REGISTER_COMPONENT(Swim, Component, UPDATE_4)

namespace {
// Seconds TurnBodyUpright takes when orientation is switched off.
constexpr float UprightTime = 0.3f;

// Turns the body (not the node, whose pose the body writes every tick) to
// angle 0 over the duration, the short way round.
class TurnBodyUpright : public Actions::Box2dBodyAction {
public:
    TurnBodyUpright(Box2dBody* body, float duration)
        : Box2dBodyAction(body, duration)
    {
    }
    void start() override
    {
        needsStart = false;
        finished = false;
        const b2Body* b = body();
        float a = b ? std::fmod(b->GetAngle(), 2.0f * Pi) : 0.0f;
        if (a > Pi)
            a -= 2.0f * Pi;
        else if (a < -Pi)
            a += 2.0f * Pi;
        // Wrapping into [-pi, pi] makes the turn the short way: a body at 350 degrees starts from
        // -10 degrees and turns 10 degrees, not 350.
        m_from = std::isfinite(a) ? a : 0.0f;
    }
    void step(float t) override
    {
        FiniteTimeAction::step(t);
        if (b2Body* b = body()) {
            // The angle eases linearly from m_from at t = 0 to 0 at t = 1. The angular velocity is
            // zeroed each step so physics does not spin the body on between steps.
            b->SetTransform(b->GetPosition(), m_from * (1.0f - t));
            b->SetAngularVelocity(0.0f);
        }
    }
    void reverse() override {}

private:
    float m_from = 0.0f;
};
} // namespace

void Swim::describe(ComponentRows<Swim>& rows)
{
    rows.settings<&Swim::m_settings>()
        .bind<&Settings::diveSpeed>(PropertyType::f32, "diveSpeed", "step=1 min=0 atLeast=0")
        .bind<&Settings::turnAroundPause>(
            PropertyType::V2f, "turnAroundPause", "atLeast=0 ordered=1")
        .bind<&Settings::finImpulse>(PropertyType::f32, "finImpulse")
        .bind<&Settings::finDuration>(PropertyType::V2f, "finDuration", "atLeast=0 ordered=1")
        .bind<&Settings::finPause>(PropertyType::V2f, "finPause", "atLeast=0 ordered=1")
        .bind<&Settings::interpolationFactor>(PropertyType::f32, "interpolationFactor",
                                              "step=0.001 min=0 max=1")
        .bind<&Settings::zigZagYRange>(
            PropertyType::V2f, "zigZagYRange", "step=0.1 min=0 max=1 atLeast=0 ordered=1")
        .bind<&Settings::zigZagTurnAroundPause>(
            PropertyType::V2f, "zigZagTurnAroundPause", "atLeast=0 ordered=1")
        .bind<&Settings::zigZagFinImpulse>(PropertyType::f32, "zigZagFinImpulse",
                                           "step=10 min=0")
        .bind<&Settings::zigZagFinPause>(PropertyType::V2f, "zigZagFinPause", "atLeast=0 ordered=1");
    // Exposed read-only so the brain row with the hitGround condition on the SwimSelf part can
    // read it.
    rows.objectTable().readOnly<&Swim::hitGround>(PropertyType::boolType, "hitGround", "");
}

namespace {

enum SwimPart : unsigned { SwimBuoyancy, SwimSelf };
const StateTable::Part kSwimParts[] = {{"Buoyancy"}, {"Swim"}};
// The rows of a fish that dives when grabbed.
constexpr unsigned kDives = 1u;
// Rows tagged kDives belong to a diving fish; init hands the brain that mask only when diveSpeed
// is positive.
const StateTable::StateRow kSwimStates[] = {
    {"inAir"},
    {"zigZagUp", nullptr, nullptr, nullptr, kDives},
    {"zigZag", nullptr, nullptr, nullptr, kDives},
};
// Grab cycle: routine or accomplished goes to alarm on fishGrabbed. Alarm or zigZag goes to
// zigZagUp on hitting ground. ZigZagUp goes to zigZag on zigZagUpFinished, or to inAir if it
// leaves the water. Alarm or zigZag goes to accomplished on release. Accomplished returns to
// routine only when in the water and above the maximum buoyancy depth.
const StateTable::TransitionRow kSwimTransitions[] = {
    {{"accomplished", "routine"}, nullptr, {{SwimBuoyancy, "isInsideWater", false}}, "inAir"},
    {{"inAir", "accomplished"},
     nullptr,
     {{SwimBuoyancy, "isInsideWater", true}, {SwimBuoyancy, "aboveMaxBuoyancyDepth", true}},
     "routine"},
    {{"alarm", "zigZag"}, nullptr, {{SwimSelf, "hitGround", true}}, "zigZagUp", kDives},
    {{"zigZagUp"}, CreatureEvents::zigZagUpFinished, {}, "zigZag", kDives},
    {{"zigZagUp"}, nullptr, {{SwimBuoyancy, "isInsideWater", false}}, "inAir", kDives},
    {{"routine", "accomplished"}, CreatureEvents::fishGrabbed, {}, "alarm", kDives},
    {{"alarm", "zigZag"}, CreatureEvents::fishReleased, {}, "accomplished", kDives},
    {{"zigZag", "zigZagUp"}, LifeEvents::respawnStarted, {}, "routine", kDives, true},
    {{"inAir"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
};
constexpr StateTable::Table kSwimRows = StateTable::table("Swim", false, kSwimStates, kSwimTransitions, kSwimParts);

} // namespace

void Swim::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_hasHitGround = false;
        m_lastTurnTime = 0.0f;
        m_zigZagStateName = m_zigZagUpStateName = nullptr;
        m_body = m_brain = m_buoyancy = m_orienter = 0;
        m_hasOrienter = m_ready = false;
        m_turnAroundTask = m_finEventTask = 0;
        m_finAction = m_upright = ActionHandle();
        m_onFin = EventHandle();
        m_direction = m_targetDirection = glm::vec2(1.0f, 0.0f);
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        auto* b = owner->getComponent<Box2dBody>();
        auto* buoyancy = owner->getComponent<Buoyancy>();
        auto* orienter = owner->getComponent<OrientToVelocity>();
        auto* creature = owner->getComponent<CreatureBrain>();
        // Without these parts m_ready stays false, so body() and brain() return null and update,
        // turnAround, fin and the collision handler return early.
        if (!b || !buoyancy || !creature || !creature->stateMachine()) {
            VRN_COMPONENT_LOG(Error, "%s", "a fish needs a Box2dBody, a Buoyancy and a CreatureBrain; it stays inert");
            return;
        }
        if (!orienter)
            VRN_COMPONENT_LOG(Warning, "%s", "no OrientToVelocity on the node; the fish is never turned");
        m_body = b->handle;
        m_savedLinearDamping = b->savedLinearDamping();
        m_buoyancy = buoyancy->handle;
        m_hasOrienter = orienter != nullptr;
        m_orienter = orienter ? orienter->handle : 0;
        m_brain = creature->handle;
        // Compared in onCollision: a contact node carrying a component under this symbol is never
        // taken for ground.
        m_grabberType = FixedSymbolize("Grabber");

        const char* path = NodeEvents::ownerPath(*this);
        const bool dives = m_settings.diveSpeed > 0.0f;
        creature->addRows(kSwimRows, BrainPriority::Swim, nullptr, dives ? kDives : 0u);
        if (dives) {
            m_zigZagStateName = FixedSymbolize("zigZag");
            m_zigZagUpStateName = FixedSymbolize("zigZagUp");
        }

        // Two owned tasks: one turns the fish, the other emits the fin event. Each is scheduled
        // again by its own callee.
        m_turnAroundTask = ownTask((new Task0(this, &Swim::turnAround))->handle());
        m_finEventTask = ownTask((new Task0(this, &Swim::raiseFin))->handle());
        m_finAction = ActionHandle();
        m_lastTurnTime = 0.0f;
        m_direction = m_targetDirection = glm::vec2(1.0f, 0.0f);
        m_ready = true;

        ownConnections();
        NodeEvents::connect<Swim, &Swim::enterRoutine>(this, path, EnvironmentEvents::enterRoutine);
        // Handlers for the dive states are connected only for a diving fish, matching the mask
        // given to the brain above.
        if (m_settings.diveSpeed > 0.0f) {
            NodeEvents::connect<Swim, &Swim::enterAlarm>(this, path, CreatureEvents::enterAlarm);
            NodeEvents::connect<Swim, &Swim::enterAccomplished>(this, path, CreatureEvents::enterAccomplished);
            NodeEvents::connect<Swim, &Swim::enterZigZag>(this, path, CreatureEvents::enterZigZag);
            NodeEvents::connect<Swim, &Swim::enterZigZagUp>(this, path, CreatureEvents::enterZigZagUp);
        }
        NodeEvents::connect<Swim, &Swim::enterInAir>(this, path, CreatureEvents::enterInAir);
    } else if (stage == INIT_LEVEL_LOADED && owner && m_ready) {
        const char* path = NodeEvents::ownerPath(*this);
        m_onFin = Singleton<EventManager>::instance()->resolveEvent(path, CreatureEvents::fin);
        NodeEvents::connect<Swim, &Swim::onCollision>(this, path, ContactEvents::collision);
        NodeEvents::connect<Swim, &Swim::onFin>(this, path, CreatureEvents::fin);
        // Runs after tree-built has set m_ready, which body() inside needs.
        makeStrokes();
    }
}

void Swim::makeStrokes()
{
    // As many strokes as can push at once, made now rather than on the
    // first strokes that overlap: a stroke lasts at most finDuration.y and
    // the next follows after the shortest pause, or at a turn.
    Box2dBody* b = body();
    if (!b)
        return;
    float pause = m_settings.finPause.x;
    if (m_settings.diveSpeed > 0.0f)
        pause = std::min(pause, m_settings.zigZagFinPause.x);
    // Example: finPause.x = 2 and finDuration.y = 5 give ceil(2.5) = 3 overlapping strokes, plus
    // 2, so 5 are made. A zero pause takes the cap MaxStrokesAhead.
    const float overlap = pause > 0.0f ? std::ceil(m_settings.finDuration.y / pause) : MaxStrokesAhead;
    const auto count = static_cast<std::size_t>(std::clamp(overlap + 2.0f, 1.0f, MaxStrokesAhead));
    m_strokes.reserve(count);
    while (m_strokes.size() < count) {
        // Made idle, with zero duration and zero push; fin re-arms them before use.
        auto* stroke = new Actions::ApplyAcceleration(b, 0.0f, glm::vec2(0.0f), glm::vec2(0.0f));
        stroke->preserve(true);
        m_strokes.push_back(stroke);
    }
}

void Swim::deInit()
{
    // A stroke or a turn upright still running would act on a body that
    // may be gone with this fish.
    ActionManager* actions = Singleton<ActionManager>::instance();
    dropStrokes();
    if (m_upright)
        actions->removeAction(m_upright);
    // m_finAction pointed into the dropped strokes, so it is only cleared here.
    m_finAction = m_upright = ActionHandle();
    m_ready = false;
    Component::deInit();
}

void Swim::dropStrokes()
{
    // One the manager holds it frees (kept or not); the others are ours.
    ActionManager* actions = Singleton<ActionManager>::instance();
    for (Actions::ApplyAcceleration* stroke : m_strokes) {
        const ActionHandle handle(stroke);
        if (actions->contains(handle))
            actions->removeAction(handle);
        else
            delete stroke;
    }
    m_strokes.clear();
}

Box2dBody* Swim::body() const
{
    return m_ready ? Box2dBody::getComponent(m_body) : nullptr;
}

CreatureBrain* Swim::brain() const
{
    return m_ready ? CreatureBrain::getComponent(m_brain) : nullptr;
}

bool Swim::inState(const char* nameSymbol) const
{
    CreatureBrain* b = brain();
    const VRN::State* current = b ? b->currentState() : nullptr;
    // Matches the state or one derived from it. A null symbol, as on a fish that does not dive,
    // never matches, so zigZag checks are false for it.
    return current && nameSymbol && current->isDerivedFrom(nameSymbol, true);
}

void Swim::raiseFin()
{
    // The stroke goes out as an event on the node; onFin, connected to that event, calls fin.
    Singleton<EventManager>::instance()->emitEvent(m_onFin, nullptr);
}

void Swim::onFin(void*)
{
    fin();
}

void Swim::orientToVelocity(bool on)
{
    Box2dBody* b = body();
    if (!b || !b->body())
        return;
    // With orientation off, rotation is fixed, so dynamics no longer spin the body and
    // TurnBodyUpright sets its angle directly. The mass data is recomputed after the change.
    b->body()->SetFixedRotation(!on);
    b->body()->ResetMassData();
    if (OrientToVelocity* orienter = m_hasOrienter ? OrientToVelocity::getComponent(m_orienter) : nullptr)
        orienter->setActive(on);
    if (!on) {
        ActionManager* actions = Singleton<ActionManager>::instance();
        // Any earlier upright turn is removed first, so two never drive the angle at once.
        if (m_upright)
            actions->removeAction(m_upright);
        m_upright = ActionHandle(actions->runAction(new TurnBodyUpright(b, UprightTime)));
    }
}

void Swim::cancelSwimming()
{
    if (!m_ready)
        return;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Both timers stop here; a later turnAround or fin schedules them anew.
    tasks->cancel(m_turnAroundTask, false);
    tasks->cancel(m_finEventTask, false);
    // The stroke stays with this fish for the next one.
    if (m_finAction && Singleton<ActionManager>::instance()->contains(m_finAction))
        m_finAction.action->halt();
    m_finAction = ActionHandle();
}

void Swim::turnAround()
{
    if (!m_ready || !owner)
        return;
    // h points against the current x heading, and an x of 0 gives +1. The node's x scale mirrors
    // to match.
    const float h = m_direction.x > 0.0f ? -1.0f : 1.0f;
    owner->setScale(glm::vec2(h, owner->scale().y));
    float v;
    glm::vec2 pause;
    if (inState(m_zigZagStateName)) {
        // zigZag legs slant down by a draw from zigZagYRange. Routine legs rise by up to 0.3, but
        // sink instead while the buoyancy reports aboveMaxBuoyancyDepth.
        v = -lerp(m_settings.zigZagYRange, draw());
        pause = m_settings.zigZagTurnAroundPause;
    } else {
        v = static_cast<float>(draw() * 0.3f);
        Buoyancy* buoyancy = Buoyancy::getComponent(m_buoyancy);
        if (buoyancy && buoyancy->aboveMaxBuoyancyDepth())
            v = -v;
        pause = m_settings.turnAroundPause;
    }
    // Example: h = -1 and v = 0.5 normalize to about (-0.894, 0.447).
    m_direction = glm::normalize(glm::vec2(h, v));
    // The pause is drawn before fin makes its own draws, which keeps a fixed order of the seeded
    // rand calls.
    const double r = draw();
    fin();
    // The task reschedules itself, so turns repeat until cancelSwimming cancels it.
    Singleton<TaskManager>::instance()->addTask(lerp(pause, r), m_turnAroundTask, false, false);
}

void Swim::fin()
{
    Box2dBody* b = body();
    if (!b)
        return;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Cancelled first, so a fin called from a turn restarts the pause instead of leaving the old
    // one pending.
    tasks->cancel(m_finEventTask, false);
    // zigZagUp strokes use the zig-zag impulse and pause as well.
    const bool zigZagging = inState(m_zigZagStateName) || inState(m_zigZagUpStateName);
    const float a = zigZagging ? m_settings.zigZagFinImpulse : m_settings.finImpulse;
    const glm::vec2 pause = zigZagging ? m_settings.zigZagFinPause : m_settings.finPause;
    const float d = lerp(m_settings.finDuration, draw());
    const glm::vec2 push = m_direction * a;
    if (std::isfinite(d) && std::isfinite(push.x) && std::isfinite(push.y)) {
        // A stroke of ours that has ended (or was never handed over) is
        // armed again; a new one only when all still push.
        ActionManager* actions = Singleton<ActionManager>::instance();
        Actions::ApplyAcceleration* stroke = nullptr;
        bool held = false;
        // held records whether the manager still has the chosen stroke. A held stroke that has
        // finished is re-armed in place; a stroke not held is re-armed and run again. If every
        // stroke still pushes, a new one joins the pool.
        for (Actions::ApplyAcceleration* kept : m_strokes) {
            held = actions->contains(ActionHandle(kept));
            if (!held || kept->isDone()) {
                stroke = kept;
                break;
            }
        }
        if (!stroke) {
            stroke = new Actions::ApplyAcceleration(b, d, push, glm::vec2(0.0f));
            stroke->preserve(true);
            m_strokes.push_back(stroke);
            // Reset because the loop's last pass may have left held true, and the new stroke must
            // be run.
            held = false;
        }
        stroke->rearm(d, push, glm::vec2(0.0f));
        if (!held)
            actions->runAction(stroke);
        m_finAction = ActionHandle(stroke);
    }
    // Scheduled even when no stroke was made, so the chain continues; the timer emits the fin
    // event, which leads back here.
    tasks->addTask(lerp(pause, draw()), m_finEventTask, false, false);
}

void Swim::enterRoutine(void*)
{
    orientToVelocity(false);
    setActive(false);
    // Setting +x before turnAround makes the first routine leg head toward -x.
    m_direction = glm::vec2(1.0f, 0.0f);
    turnAround();
}

void Swim::enterAlarm(void*)
{
    orientToVelocity(true);
    // Activated here and in accomplished, where update applies the dive force; m_direction then
    // eases toward straight down.
    setActive(true);
    m_targetDirection = glm::vec2(0.0f, -1.0f);
    m_hasHitGround = false;
    // Timers stop, so while grabbed the fish is steered by update alone.
    cancelSwimming();
}

void Swim::enterAccomplished(void*)
{
    // Direction and target are both up, so update pushes straight up at once without easing.
    m_targetDirection = m_direction = glm::vec2(0.0f, 1.0f);
    cancelSwimming();
    setActive(true);
}

void Swim::enterZigZag(void*)
{
    orientToVelocity(false);
    setActive(false);
    // As in routine, the first leg heads toward -x, but now slanting down.
    m_direction = glm::vec2(1.0f, 0.0f);
    cancelSwimming();
    turnAround();
}

void Swim::enterZigZagUp(void*)
{
    orientToVelocity(false);
    setActive(false);
    m_hasHitGround = false;
    cancelSwimming();
    const float h = m_direction.x > 0.0f ? -1.0f : 1.0f;
    // A steep upward unit vector whose x points against the current heading. fin strokes along it
    // at once, and zigZagUpFinished, sent after zigZagTurnAroundPause.y, moves the brain to
    // zigZag.
    m_direction = glm::vec2(0.34202015f * h, 0.9396926f);
    if (owner)
        owner->setScale(glm::vec2(h, owner->scale().y));
    fin();
    Singleton<EventManager>::instance()->emitEventIn(NodeEvents::ownerPath(*this), CreatureEvents::zigZagUpFinished,
                                                     this,
                                                     m_settings.zigZagTurnAroundPause.y);
}

void Swim::enterInAir(void*)
{
    orientToVelocity(true);
    cancelSwimming();
    if (Box2dBody* b = body(); b && b->body())
        b->body()->SetLinearDamping(m_savedLinearDamping);
}

void Swim::onCollision(void* data)
{
    auto* contact = static_cast<b2Contact*>(data);
    Box2dBody* b = body();
    CreatureBrain* creature = brain();
    if (!contact || !b || !creature)
        return;
    const VRN::State* current = creature->currentState();
    const bool routine = current == creature->routineState();
    // Only routine and the grabbed states, alarm and zigZag, react; contacts in other states are
    // ignored.
    const bool grabbed = current == creature->alarmState() || inState(m_zigZagStateName);
    if (!routine && !grabbed)
        return;
    Box2dFixture* other = Box2dUtils::otherFixture(b, contact);
    Node* node = other ? other->owner : nullptr;
    if (!node)
        return;
    const float now = GameClock::get()->currentTime();
    // A sensor (a creature's sensing area reaching into the lake) is neither
    // an obstacle nor the bottom.
    if (!(now - m_lastTurnTime > TurnLock) || other->sensor() || node->getComponent<Water>() ||
        !Box2dUtils::overlap(contact))
        return;
    if (routine) {
        cancelSwimming();
        turnAround();
        m_lastTurnTime = now;
    } else if (!node->getComponentBySymbol(m_grabberType) && !partOfHolder(owner, node)) {
        m_hasHitGround = true;
    }
}

void Swim::update(UpdateStage)
{
    Box2dBody* b = body();
    if (!b)
        return;
    // Eases m_direction toward the target each update without renormalizing. With factor 0.01, (1,
    // 0) heading toward (0, -1) becomes (0.99, -0.01) after one step, and the length dips below 1
    // on the way, which weakens the force.
    if (glm::length(m_targetDirection - m_direction) > std::numeric_limits<float>::epsilon())
        m_direction =
            m_direction * (1.0f - m_settings.interpolationFactor) + m_targetDirection * m_settings.interpolationFactor;
    // The force is diveSpeed times m_direction, applied at the centre.
    const glm::vec2 force = m_direction * m_settings.diveSpeed;
    if (std::isfinite(force.x) && std::isfinite(force.y))
        b->applyForceAtCenter(force, false);
}

} // namespace VarnelGames
