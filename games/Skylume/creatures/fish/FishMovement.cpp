/*
 * Drives a fish's body from its Pilot. Each update adds a force that pulls the velocity toward the
 * pilot direction times a speed set by how steeply the fish heads, and a self-rescheduling task
 * gives random impulses along that direction. Tree-built finds the body, pilot, brain and buoyancy
 * and adds the inAir rows. Level-loaded starts the stroke chain and resolves forceTurnAround, and
 * level-started records the x the band is measured from. A fish missing a required part stays
 * inert.
 */
#include "creatures/fish/FishMovement.h"
#include "life/LifeEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "creatures/fish/FishCommon.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "environment/Buoyancy.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace FishCommon;

using namespace VRN;

VRN_REGISTER_COMPONENT(FishMovement, Component, UPDATE_4)

namespace {
} // namespace

void FishMovement::describe(ComponentRows<FishMovement>& rows)
{
    rows.settings<&FishMovement::m_settings>()
        .bind<&Settings::verticalFactor>(PropertyType::V2f, "verticalFactor")
        .bind<&Settings::speed>(PropertyType::f32, "speed", "step=0.5 min=0 atLeast=0")
        .bind<&Settings::finPause>(PropertyType::V2f, "finPause", "atLeast=0 ordered=1")
        .bind<&Settings::finImpulse>(PropertyType::V2f, "finImpulse")
        .bind<&Settings::horizontalLimits>(PropertyType::V2f, "horizontalLimits");
}

namespace {

const StateTable::Part kFishParts[] = {{"Buoyancy"}};
const StateTable::StateRow kFishStates[] = {{"inAir"}};
// Out of the water and back.
const StateTable::TransitionRow kFishTransitions[] = {
    {{"accomplished", "routine"}, nullptr, {{0, "isInsideWater", false}}, "inAir"},
    {{"inAir"}, nullptr, {{0, "isInsideWater", true}}, "routine"},
    {{"inAir"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
};
// Given to the brain at tree-built. Routine or accomplished goes to inAir once out of the water,
// and inAir returns to routine back in the water or when a respawn starts.
constexpr StateTable::Table kFishRows =
    StateTable::table("FishMovement", false, kFishStates, kFishTransitions, kFishParts);

} // namespace

void FishMovement::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_startX = 0.0f;
        m_forceTurnAround = EventHandle();
        m_body = m_pilot = 0;
        m_hasBody = m_hasPilot = false;
        m_inert = true;
        m_finTask = 0;
        m_hasFinTask = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        auto* b = owner->getComponent<Box2dBody>();
        auto* pilot = owner->getComponent<Pilot>();
        auto* brain = owner->getComponent<CreatureBrain>();
        auto* buoyancy = owner->getComponent<Buoyancy>();
        m_hasBody = b != nullptr;
        m_body = b ? b->handle : 0;
        m_hasPilot = pilot != nullptr;
        m_pilot = pilot ? pilot->handle : 0;
        if (!pilot)
            VRN_COMPONENT_LOG(Warning, "%s", "no Pilot on the node; the fish reads a zero direction");
        // The pilot is optional. Without it the direction is zero, so there are no strokes and the
        // update force only brakes. An inert fish skips the remaining stages except level-started.
        m_inert = !b || !brain || !buoyancy || !brain->stateMachine();
        if (m_inert) {
            VRN_COMPONENT_LOG(Error, "%s", "a fish needs a Box2dBody, a CreatureBrain and a Buoyancy; it stays inert");
            return;
        }
        brain->addRows(kFishRows, BrainPriority::FishMovement);
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<FishMovement, &FishMovement::enterRoutine>(this, path, EnvironmentEvents::enterRoutine);
        NodeEvents::connect<FishMovement, &FishMovement::enterInAir>(this, path, CreatureEvents::enterInAir);
    } else if (stage == INIT_LEVEL_LOADED && owner && !m_inert) {
        // Created only once, so a repeated level-loaded stage does not start a second chain.
        if (!m_hasFinTask) {
            auto* task = new Task0(this, &FishMovement::fin);
            m_finTask = ownTask(task->handle());
            m_hasFinTask = true;
        }
        // Starts the chain: fin strokes and then schedules its own next call.
        fin();
        m_forceTurnAround =
            Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this),
                                                              CreatureEvents::forceTurnAround);
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        m_startX = owner->position().x;
    }
}

void FishMovement::deInit()
{
    m_hasFinTask = false;
    m_inert = true;
    Component::deInit();
}

Box2dBody* FishMovement::body() const
{
    return m_hasBody ? Box2dBody::getComponent(m_body) : nullptr;
}

glm::vec2 FishMovement::pilotDirection() const
{
    Pilot* pilot = m_hasPilot ? Pilot::getComponent(m_pilot) : nullptr;
    return pilot ? pilot->direction() : glm::vec2(0.0f);
}

void FishMovement::fin()
{
    if (m_inert)
        return;
    const glm::vec2 d = pilotDirection();
    const float length = glm::length(d);
    // A zero direction gives no stroke, but the pause is still scheduled, so strokes resume when
    // the pilot steers. The impulse is the unit direction times a draw from finImpulse: 30 + 70 *
    // 0.5 = 65 with the defaults.
    if (length > 1e-6f) {
        const float m = lerp(m_settings.finImpulse, draw());
        if (Box2dBody* b = body(); b && std::isfinite(m))
            b->applyImpulseAtCenter(d / length * m, false);
    }
    const float delay = lerp(m_settings.finPause, draw());
    if (m_hasFinTask)
        Singleton<TaskManager>::instance()->addTask(std::isfinite(delay) ? delay : 0.0f, m_finTask, false, false);
}

void FishMovement::enterRoutine(void*)
{
    setActive(true);
}

void FishMovement::enterInAir(void*)
{
    setActive(false);
    // The saved values: buoyancy changes the live ones under water.
    if (Box2dBody* b = body(); b && b->body()) {
        b->body()->SetLinearDamping(b->savedLinearDamping());
        b->body()->SetGravityScale(b->savedGravityScale());
    }
}

void FishMovement::update(UpdateStage)
{
    if (m_inert || !owner)
        return;
    Box2dBody* b = body();
    if (!b || !b->body())
        return;
    const glm::vec2 d = pilotDirection();
    const float square = glm::dot(d, d);
    const glm::vec2 u = square != 0.0f ? d / std::sqrt(square) : d;
    // A negative left limit turns the band off. Otherwise the event fires on each update the fish
    // is past an edge and not heading back: left of startX - x while not moving right, or right of
    // startX + y while moving right.
    if (m_settings.horizontalLimits.x >= 0.0f) {
        const float x = owner->position().x;
        if ((x < m_startX - m_settings.horizontalLimits.x && u.x < 1e-6f) ||
            (x > m_startX + m_settings.horizontalLimits.y && u.x > 1e-6f))
            Singleton<EventManager>::instance()->emitEvent(m_forceTurnAround, this);
    }
    // Maps the vertical heading from [-1, 1] to [0, 1]: straight down picks verticalFactor.x,
    // straight up picks verticalFactor.y. With the defaults {1, 0.1} and speed 10, a level heading
    // gives t = 0.5 and k = (1 - 0.9 * 0.5) * 10 = 5.5.
    const float t = u.y <= -1.0f ? 0.0f : (u.y >= 1.0f ? 1.0f : (u.y + 1.0f) / 2.0f);
    const glm::vec2 f = m_settings.verticalFactor;
    const float k = (f.x + (f.y - f.x) * t) * m_settings.speed;
    const b2Vec2 v = b->body()->GetLinearVelocity();
    // The force is the target velocity d * k minus the current velocity, so a fast fish is braked
    // and a slow one pushed. d is the raw pilot direction, not the unit heading, so its length
    // scales the target speed.
    const glm::vec2 force = d * k - glm::vec2(v.x, v.y);
    if (std::isfinite(force.x) && std::isfinite(force.y))
        b->applyForceAtCenter(force, true);
}

} // namespace VarnelGames
