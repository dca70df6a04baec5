/*
 * Makes a fish zig-zag downward while the player's bird grabs it and rise once it is released.
 * Brain rows add a "zigZag" state entered on fishGrabbed and left on fishReleased, or when the
 * hoopoe's pilot stops grabbing, for accomplished, which returns to routine once the fish is in
 * water and within buoyancy depth. Entering zigZag turns on FlyToPosition and picks a target at a
 * slant below on the current side; update replaces the target as it is approached, a timed task
 * and wall contacts flip the side, and targets too near the surface are turned down. In
 * accomplished, update instead steers the pilot's direction up.
 */
#include "creatures/fish/DiveOnGrabbed.h"
#include "components/box2d/ContactEvents.h"
#include "life/LifeEvents.h"
#include "creatures/CreatureEvents.h"
#include "creatures/fish/FishCommon.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/CollisionGrid.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/fish/OrientToVelocity.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "platform/Logger.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace VarnelGames {

using namespace FishCommon;

using namespace VRN;

VRN_REGISTER_COMPONENT(DiveOnGrabbed, Component, UPDATE_4)

void DiveOnGrabbed::describe(ComponentRows<DiveOnGrabbed>& rows)
{
    // The two V2f ranges are checked as ordered, so lerp over them stays between their x and y
    // values.
    rows.settings<&DiveOnGrabbed::m_settings>()
        .bind<&Settings::horizontalDistanceRange>(PropertyType::V2f,
                                                  "horizontalDistanceRange",
                                                  "atLeast=0 ordered=1")
        .bind<&Settings::interpolationFactor>(PropertyType::f32, "interpolationFactor",
                                              "step=0.001 min=0 max=1")
        .bind<&Settings::turnAroundPause>(
            PropertyType::V2f, "turnAroundPause", "atLeast=0 ordered=1")
        .bind<&Settings::newTargetDistance>(
            PropertyType::f32, "newTargetDistance", "atLeast=0")
        .bind<&Settings::lookDownAngle>(PropertyType::f32, "lookDownAngle",
                                        "step=1 min=0 max=90")
        .bind<&Settings::zigZagSpeedFactor>(PropertyType::f32, "zigZagSpeedFactor",
                                            "step=0.33 min=0 max=100")
        .bind<&Settings::groundBuffer>(PropertyType::f32, "groundBuffer",
                                       "step=0.5 min=0 max=100 atLeast=0")
        .bind<&Settings::minDiveDepth>(PropertyType::f32, "minDiveDepth",
                                       "step=0.05 min=0 max=1 atLeast=0");
}

namespace {

// The accomplished-to-routine row reads isInsideWater and aboveMaxBuoyancyDepth from the Buoyancy
// part, and both must be true before the fish returns to routine.
const StateTable::Part kDiveParts[] = {{"Buoyancy"}};
const StateTable::StateRow kDiveStates[] = {{"zigZag"}};
// Zig-zags down while grabbed, rises once let go.
const StateTable::TransitionRow kDiveTransitions[] = {
    {{"zigZag"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
    {{"routine", "accomplished"}, CreatureEvents::fishGrabbed, {}, "zigZag"},
    {{"zigZag"}, CreatureEvents::fishReleased, {}, "accomplished"},
    {{"accomplished"}, nullptr, {{0, "isInsideWater", true}, {0, "aboveMaxBuoyancyDepth", true}}, "routine"},
};
constexpr StateTable::Table kDiveRows =
    StateTable::table("DiveOnGrabbed", false, kDiveStates, kDiveTransitions, kDiveParts);

const StateTable::Part kLetGoParts[] = {{"Pilot"}};
// This row reads isGrabbing from the hoopoe's Pilot, which is passed in as the part's component
// when it is added, and ends the dive as soon as the player stops grabbing, even if no
// fishReleased event arrives.
const StateTable::TransitionRow kLetGoTransitions[] = {
    {{"zigZag"}, nullptr, {{0, "isGrabbing", false}}, "accomplished"},
};
constexpr StateTable::Table kLetGoRows = StateTable::table("DiveOnGrabbed", kLetGoTransitions, kLetGoParts);

} // namespace

void DiveOnGrabbed::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_targetDirection = glm::vec2(0.0f, -1.0f);
        m_hasBrain = m_ready = false;
        m_brain = 0;
        m_side = 1;
        m_lastTurnTime = 0.0f;
        m_riseInterpolationFactor = 0.5f;
        m_reachedMinDiveDepth = false;
        m_rejected = m_saidBothSides = m_saidNoGround = m_saidNoWater = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Parts are stored by handle and looked up again on each use, so any that are destroyed
        // later read as null and the handlers return early.
        auto* b = owner->getComponent<Box2dBody>();
        auto* pilot = owner->getComponent<Pilot>();
        auto* fly = owner->getComponent<FlyToPosition>();
        auto* pathfinder = owner->getComponent<Pathfinder>();
        auto* buoyancy = owner->getComponent<Buoyancy>();
        auto* orienter = owner->getComponent<OrientToVelocity>();
        auto* creature = owner->getComponent<CreatureBrain>();
        if (!b || !pilot || !fly || !pathfinder || !buoyancy || !orienter || !creature || !creature->stateMachine()) {
            VRN_COMPONENT_LOG(Error, "%s",
                              "a diving fish needs a Box2dBody, a Pilot, a FlyToPosition, a Pathfinder, a Buoyancy, "
                              "an OrientToVelocity and a CreatureBrain; it stays inert");
            // Returning leaves m_ready false, which skips the later init stages and makes every
            // handler and update do nothing.
            return;
        }
        m_body = b->handle;
        m_pilot = pilot->handle;
        m_flyToPosition = fly->handle;
        m_pathfinder = pathfinder->handle;
        m_buoyancy = buoyancy->handle;
        m_orienter = orienter->handle;
        m_brain = creature->handle;
        m_hasBrain = true;
        m_grabberType = FixedSymbolize("Grabber");

        m_zigZagStateName = FixedSymbolize("zigZag");
        creature->addRows(kDiveRows, BrainPriority::DiveOnGrabbed);
        m_ready = true;
    } else if (stage == INIT_LEVEL_LOADED && owner && m_ready) {
        // The turn task is created with false, so timed turns go through the 0.2-second debounce
        // in turnAround.
        m_turnAroundTask = ownTask((new Task1(this, &DiveOnGrabbed::turnAround, false))->handle());
        CreatureBrain* creature = brain();
        if (Node* hoopoe = Singleton<NodeManager>::instance()->getNamedNode("hoopoe"); hoopoe && creature) {
            // Read from the player's bird, not from this node.
            Component* pilot = StateTable::findComponent(hoopoe, "Pilot");
            creature->addRows(kLetGoRows, BrainPriority::DiveLetGo, &pilot);
        } else {
            VRN_COMPONENT_LOG(Warning, "%s",
                              "no node \"hoopoe\" with a Pilot; only \"onFishReleased\" ends the dive");
        }
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::enterAccomplished>(this, path,
                                                                              CreatureEvents::enterAccomplished);
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::exitAccomplished>(this, path,
                                                                             CreatureEvents::exitAccomplished);
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::enterZigZag>(this, path, CreatureEvents::enterZigZag);
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::exitZigZag>(this, path, CreatureEvents::exitZigZag);
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::onBeginContact>(this, path, ContactEvents::beginContact);
        // Begin-contact events are switched on at the fixture; without them onBeginContact would
        // never be called.
        if (auto* fixture = owner->getComponent<Box2dFixture>())
            fixture->setUseBeginContactEvent(true);
        else
            VRN_COMPONENT_LOG(Error, "%s", "no Box2dFixture on the node; the fish never turns at walls");
        NodeEvents::connect<DiveOnGrabbed, &DiveOnGrabbed::onForceTurnAround>(this, path,
                                                                              CreatureEvents::forceTurnAround);
    } else if (stage == INIT_LEVEL_STARTED && m_ready) {
        // The fish starts inactive with FlyToPosition off; enterZigZag switches both on.
        setActive(false);
        if (auto* fly = FlyToPosition::getComponent(m_flyToPosition))
            fly->setActive(false);
    }
}

void DiveOnGrabbed::deInit()
{
    m_ready = m_hasBrain = false;
    Component::deInit();
}

CreatureBrain* DiveOnGrabbed::brain() const
{
    // A null brain makes every state test false, which keeps the component inactive.
    return m_hasBrain ? CreatureBrain::getComponent(m_brain) : nullptr;
}

bool DiveOnGrabbed::inState(const char* nameSymbol) const
{
    CreatureBrain* b = brain();
    const VRN::State* current = b ? b->currentState() : nullptr;
    // isDerivedFrom lets a state derived from zigZag count as zig-zagging too.
    return current && nameSymbol && current->isDerivedFrom(nameSymbol, true);
}

bool DiveOnGrabbed::zigZagging() const
{
    return inState(m_zigZagStateName);
}

void DiveOnGrabbed::setActive(bool on)
{
    CreatureBrain* b = brain();
    const VRN::State* current = b ? b->currentState() : nullptr;
    // Activation is refused outside alarm, accomplished and zigZag, so update never runs in
    // routine.
    const bool allowed = current && (current == b->alarmState() || current == b->accomplishedState() || zigZagging());
    Component::setActive(on && allowed);
}

void DiveOnGrabbed::enterZigZag(void*)
{
    auto* pilot = Pilot::getComponent(m_pilot);
    auto* fly = FlyToPosition::getComponent(m_flyToPosition);
    auto* orienter = OrientToVelocity::getComponent(m_orienter);
    if (!m_ready || !pilot || !fly || !orienter)
        return;
    // The dive starts on the side the pilot is heading: a negative x direction means left (-1),
    // anything else right (1).
    m_side = pilot->direction().x < 0.0f ? -1 : 1;
    m_reachedMinDiveDepth = false;
    fly->setActive(true);
    fly->setSpeedFactor(m_settings.zigZagSpeedFactor);
    orienter->setFlipThreshold(5.0f);
    newTarget();
    // The timed turn runs only when the shortest pause exceeds 0.3 seconds; a smaller minimum
    // disables timed turns, leaving only contacts and newTarget rejections to flip the side.
    if (m_settings.turnAroundPause.x > 0.3f)
        Singleton<TaskManager>::instance()->addTask(lerp(m_settings.turnAroundPause, draw()), m_turnAroundTask, false,
                                                    false);
    setActive(true);
}

void DiveOnGrabbed::exitZigZag(void*)
{
    auto* fly = m_ready ? FlyToPosition::getComponent(m_flyToPosition) : nullptr;
    if (!fly)
        return;
    fly->setActive(false);
    // Leaving zigZag restores FlyToPosition's configured speed factor and cancels any pending
    // timed turn.
    fly->setSpeedFactor(fly->settings().speedFactor);
    Singleton<TaskManager>::instance()->cancel(m_turnAroundTask, false);
}

void DiveOnGrabbed::enterAccomplished(void*)
{
    // Rising blends at twice the configured rate; with interpolationFactor 0.1 each update moves
    // the heading 20% toward straight up.
    m_riseInterpolationFactor = 2.0f * m_settings.interpolationFactor;
    m_targetDirection = glm::vec2(0.0f, 1.0f);
}

void DiveOnGrabbed::exitAccomplished(void*)
{
    if (auto* orienter = m_ready ? OrientToVelocity::getComponent(m_orienter) : nullptr)
        orienter->setFlipThreshold(orienter->settings().flipThreshold);
    setActive(false);
}

void DiveOnGrabbed::update(UpdateStage)
{
    CreatureBrain* b = brain();
    if (!b)
        return;
    if (b->currentState() == b->accomplishedState()) {
        auto* pilot = Pilot::getComponent(m_pilot);
        if (!pilot)
            return;
        glm::vec2 d = pilot->direction();
        const float length = glm::length(d);
        // Normalizing first makes the blend a weighting of two unit vectors; a zero direction is
        // left unscaled rather than divided by zero.
        if (length > 1e-6f)
            d /= length;
        if (glm::length(m_targetDirection - d) > std::numeric_limits<float>::epsilon()) {
            // For example, a heading of (1, 0) with a factor of 0.2 becomes (0.8, 0.2); the blend
            // is skipped once the heading already equals the target direction.
            d = d * (1.0f - m_riseInterpolationFactor) + m_targetDirection * m_riseInterpolationFactor;
            pilot->setDirection(d);
        }
    } else if (zigZagging()) {
        // Reaching minDiveDepth latches for the rest of the dive; from then on newTarget also
        // turns down targets above that depth.
        if (!m_reachedMinDiveDepth)
            if (auto* buoyancy = Buoyancy::getComponent(m_buoyancy))
                m_reachedMinDiveDepth = buoyancy->currentDepthPercent() > m_settings.minDiveDepth;
        auto* fly = FlyToPosition::getComponent(m_flyToPosition);
        // A new target is chosen once the steering point lies closer than newTargetDistance, so
        // the fish keeps moving instead of stopping at each target.
        if (fly && fly->isTargetReachable() && m_settings.newTargetDistance > fly->distanceToSteeringPoint())
            newTarget();
    }
}

bool DiveOnGrabbed::lift(glm::vec2& t)
{
    auto* pathfinder = Pathfinder::getComponent(m_pathfinder);
    if (!pathfinder)
        return false;
    // A target that is already reachable is accepted as it is.
    if (pathfinder->isReachable(t))
        return true;
    AStar* search = pathfinder->gridSearch();
    const CollisionGrid* grid = search ? search->grid() : nullptr;
    // Lifting ends where the grid ends (or where the step no longer moves
    // the point): above it nothing is reachable.
    while (grid && grid->inside(grid->gridPoint(t)) && t.y + m_settings.groundBuffer > t.y) {
        // The point climbs in steps of groundBuffer; once reachable it is raised by one more step
        // to keep clear of the ground. For example, with groundBuffer 1, a target at y = -10
        // inside rock that becomes reachable at -8 ends at -7.
        t.y += m_settings.groundBuffer;
        m_diveTarget = t;
        if (pathfinder->isReachable(t)) {
            t.y += m_settings.groundBuffer;
            m_diveTarget = t;
            return true;
        }
    }
    return false;
}

void DiveOnGrabbed::newTarget()
{
    auto* fly = m_ready ? FlyToPosition::getComponent(m_flyToPosition) : nullptr;
    auto* buoyancy = m_ready ? Buoyancy::getComponent(m_buoyancy) : nullptr;
    if (!fly || !buoyancy || !owner)
        return;
    // The target lies at a distance taken from horizontalDistanceRange, at lookDownAngle degrees
    // below horizontal on side m_side.
    const float distance = lerp(m_settings.horizontalDistanceRange, draw());
    const float angle = m_settings.lookDownAngle * 0.017453292f;
    // For example, with a distance of 10, an angle of 30 degrees and m_side 1, the offset is about
    // (8.66, -5) from the fish.
    glm::vec2 t = owner->position() + distance * glm::vec2(float(m_side) * std::cos(angle), -std::sin(angle));
    m_diveTarget = t;
    if (!lift(t)) {
        // Each warning is logged only once per component, through its m_said flag.
        if (!m_saidNoGround) {
            VRN_COMPONENT_LOG(Warning, "no reachable dive target above (%g, %g) inside the path finder's grid; "
                                       "the current target is kept",
                              double(m_diveTarget.x), double(m_diveTarget.y));
            m_saidNoGround = true;
        }
        return;
    }
    bool rejected = false;
    if (Water* water = buoyancy->rulingVolume()) {
        const float surface = water->surface();
        // A target is too shallow if it lies above the buoyancy depth below the surface, or, once
        // the fish has dived far enough, above minDiveDepth of the water's depth: with a surface
        // at 0, a depth of 20 and minDiveDepth 0.25, anything above y = -5 is turned down.
        rejected = (m_reachedMinDiveDepth && t.y > surface - m_settings.minDiveDepth * water->depth()) ||
                   t.y > surface - buoyancy->settings().maxBuoyancyDepth;
    } else if (!m_saidNoWater) {
        VRN_COMPONENT_LOG(Warning, "%s", "the fish is in no water volume; its dive targets skip the depth tests");
        m_saidNoWater = true;
    }
    if (rejected) {
        if (m_rejected) {
            // The other m_side was turned down as well.
            if (!m_saidBothSides) {
                VRN_COMPONENT_LOG(Warning, "%s",
                                  "the dive targets on both sides lie too near the surface; the current target is kept");
                m_saidBothSides = true;
            }
            return;
        }
        // The first rejection flips to the other side and tries again; m_rejected marks that
        // second attempt, so a rejection there keeps the current target instead of recursing, and
        // the side stays flipped.
        m_rejected = true;
        turnAround(true);
        m_rejected = false;
        return;
    }
    fly->setTarget(t);
}

void DiveOnGrabbed::turnAround(bool force)
{
    if (!m_ready)
        return;
    // Unforced turns within 0.2 seconds of the last one are ignored, so a contact and the timed
    // task cannot flip the side twice in a row; forced turns neither check nor update that time.
    if (!force) {
        const float now = GameClock::get()->currentTime();
        if (now - m_lastTurnTime < 0.2f)
            return;
        m_lastTurnTime = now;
    }
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // The pending timed turn is cancelled and re-added below, so the pause always counts from the
    // latest turn.
    tasks->cancel(m_turnAroundTask, false);
    m_side = -m_side;
    newTarget();
    if (m_settings.turnAroundPause.x > 0.3f)
        tasks->addTask(lerp(m_settings.turnAroundPause, draw()), m_turnAroundTask, false, false);
}

void DiveOnGrabbed::onBeginContact(void* data)
{
    auto* info = static_cast<ContactInfo*>(data);
    auto* b = m_ready ? Box2dBody::getComponent(m_body) : nullptr;
    if (!info || !info->contact || !b || !b->body() || !zigZagging())
        return;
    Node* other = info->otherFixture ? info->otherFixture->owner : nullptr;
    // Contacts with water and with grabbers are not walls.
    if (other && (other->getComponent<Water>() || other->getComponentBySymbol(m_grabberType)))
        return;
    b2Contact* contact = info->contact;
    // A sensor's contact has no points and so no normal: it is no wall.
    if (contact->GetManifold()->pointCount == 0)
        return;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* c = contact->GetFixtureB();
    b2WorldManifold manifold;
    manifold.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                        c->GetBody()->GetTransform(), c->GetShape()->m_radius);
    glm::vec2 n(manifold.normal.x, manifold.normal.y);
    // Box2D's world normal points from fixture A to B; flipping it when the fish is A makes n
    // always point from the other body toward the fish.
    if (a->GetBody() == b->body())
        n = -n;
    // A surface facing mostly upward (the fish is on ground) only calls for a new target, without
    // turning.
    if (n.y > 0.6f) {
        newTarget();
        return;
    }
    auto* orienter = OrientToVelocity::getComponent(m_orienter);
    const float k = orienter && orienter->isFlipped() ? -1.0f : 1.0f;
    // Flipping the orientation inverts the test: for a ceiling contact with n = (0, -1), an
    // unflipped fish turns (-1 < 0.5) while a flipped one does not (1 is not below 0.5).
    if (n.y * k < 0.5f)
        turnAround(false);
}

void DiveOnGrabbed::onForceTurnAround(void*)
{
    // Forced-turn events are ignored outside zigZag, and they still go through the debounce.
    if (zigZagging())
        turnAround(false);
}

} // namespace VarnelGames
