/*
 * Turns a pilot-driven fish around on entering its routine, on a forced turn, on a qualifying
 * collision and whenever its repeating pause task fires. Each turn flips the pilot's horizontal
 * heading, adds a small random vertical slope whose sign the buoyancy depth picks, reschedules the
 * pause task and emits the turn event. Level load resolves the body, pilot, buoyancy and brain; if
 * any is missing, every handler and turnAround return at once through m_ready. Collisions are
 * listened to only between the routine's enter and exit events.
 */
#include "creatures/fish/SwimBackAndForth.h"
#include "components/box2d/ContactEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "creatures/fish/FishCommon.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dUtils.h"
#include "core/GameClock.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cstdlib>

namespace VarnelGames {

using namespace FishCommon;

using namespace VRN;

VRN_REGISTER_COMPONENT(SwimBackAndForth, Component, 0)

namespace {
} // namespace

void SwimBackAndForth::describe(ComponentRows<SwimBackAndForth>& rows)
{
    rows.settings<&SwimBackAndForth::m_settings>()
        .bind<&Settings::turnAroundPause>(
            PropertyType::V2f, "turnAroundPause", "atLeast=0 ordered=1");
}

void SwimBackAndForth::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Resets every field the later stages test, so no task handle, readiness flag or event handle
    // is taken over from before.
    if (stage == INIT_ALLOCATED) {
        m_lastTurnTime = 0.0f;
        m_turnAroundTask = 0;
        m_hasTask = m_ready = m_hasPilot = false;
        m_onTurnAround = EventHandle();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        auto* body = owner->getComponent<Box2dBody>();
        auto* pilot = owner->getComponent<Pilot>();
        auto* buoyancy = owner->getComponent<Buoyancy>();
        auto* brain = owner->getComponent<CreatureBrain>();
        // m_ready stays false unless all four components exist, and every entry point checks it
        // before touching the handles.
        m_ready = body && pilot && buoyancy && brain;
        if (!m_ready) {
            VRN_COMPONENT_LOG(Error, "%s",
                              "a roaming fish needs a Box2dBody, a Pilot, a Buoyancy and a CreatureBrain; it stays inert");
            return;
        }
        // Only handles are kept; each use looks the component up again and gives up if it is gone.
        m_body = body->handle;
        m_pilot = pilot->handle;
        m_buoyancy = buoyancy->handle;
        m_brain = brain->handle;
        m_grabberType = FixedSymbolize("Grabber");
        // One task object serves every turn: turnAround re-adds it by this handle rather than
        // making a new one, and m_hasTask stops a second one being built.
        if (!m_hasTask) {
            auto* task = new Task0(this, &SwimBackAndForth::turnAround);
            m_turnAroundTask = ownTask(task->handle());
            m_hasTask = true;
        }
        m_lastTurnTime = 0.0f;
        const char* path = NodeEvents::ownerPath(*this);
        // Resolved once here so turnAround can emit by handle on every turn.
        m_onTurnAround = Singleton<EventManager>::instance()->resolveEvent(path, CreatureEvents::swimTurnAround);
        ownConnections();
        NodeEvents::connect<SwimBackAndForth, &SwimBackAndForth::enterRoutine>(this, path,
                                                                               EnvironmentEvents::enterRoutine);
        NodeEvents::connect<SwimBackAndForth, &SwimBackAndForth::exitRoutine>(this, path, CreatureEvents::exitRoutine);
        NodeEvents::connect<SwimBackAndForth, &SwimBackAndForth::onForceTurnAround>(this, path,
                                                                                    CreatureEvents::forceTurnAround);
    } else if (stage == INIT_LEVEL_STARTED && m_ready) {
        // The routine joins "onCollision" on each entry and leaves it on each
        // exit: its connection is made ahead, once the level's own are made.
        if (EventSignal* collision = Singleton<EventManager>::instance()->getEvent(NodeEvents::ownerPath(*this),
                                                                                   ContactEvents::collision))
            collision->reserve(1);
    }
}

void SwimBackAndForth::deInit()
{
    m_hasTask = false;
    m_ready = false;
    Component::deInit();
}

void SwimBackAndForth::enterRoutine(void*)
{
    if (!m_ready)
        return;
    // Cancels the pending pause first, so the turn restarts the timer instead of the old one
    // firing soon after.
    Singleton<TaskManager>::instance()->cancel(m_turnAroundTask, false);
    turnAround();
    NodeEvents::connect<SwimBackAndForth, &SwimBackAndForth::onCollision>(this, NodeEvents::ownerPath(*this),
                                                                          ContactEvents::collision);
}

void SwimBackAndForth::exitRoutine(void*)
{
    if (!m_ready)
        return;
    Singleton<TaskManager>::instance()->cancel(m_turnAroundTask, false);
    // Outside the routine the fish neither turns on a timer nor on contact, since both the task
    // and the collision listener are removed.
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::collision);
}

void SwimBackAndForth::onForceTurnAround(void*)
{
    if (!m_ready)
        return;
    Singleton<TaskManager>::instance()->cancel(m_turnAroundTask, false);
    turnAround();
}

void SwimBackAndForth::turnAround()
{
    Pilot* pilot = m_ready ? Pilot::getComponent(m_pilot) : nullptr;
    Buoyancy* buoyancy = m_ready ? Buoyancy::getComponent(m_buoyancy) : nullptr;
    if (!pilot || !buoyancy)
        return;
    // Reverses the horizontal heading: any x above zero becomes -1; zero or negative becomes +1.
    const float h = pilot->direction().x > 0.0f ? -1.0f : 1.0f;
    // A draw of 0.5 gives v = 0.15; with h = -1 the normalized direction is about (-0.989, 0.148).
    float v = static_cast<float>(draw() * 0.3f);
    if (buoyancy->aboveMaxBuoyancyDepth())
        v = -v;
    pilot->setDirection(glm::normalize(glm::vec2(h, v)));
    // The next turn comes after a pause interpolated in turnAroundPause; with the default {3, 5} a
    // draw of 0.5 gives 4.
    Singleton<TaskManager>::instance()->addTask(lerp(m_settings.turnAroundPause, draw()), m_turnAroundTask, false,
                                                false);
    Singleton<EventManager>::instance()->emitEvent(m_onTurnAround, this);
}

void SwimBackAndForth::onCollision(void* data)
{
    CreatureBrain* brain = m_ready ? CreatureBrain::getComponent(m_brain) : nullptr;
    Box2dBody* body = m_ready ? Box2dBody::getComponent(m_body) : nullptr;
    auto* contact = static_cast<b2Contact*>(data);
    if (!brain || !body || !contact)
        return;
    // Contacts in any other brain state never cause a turn.
    const VRN::State* current = brain->currentState();
    if (current != brain->alarmState() && current != brain->routineState())
        return;
    Box2dFixture* other = Box2dUtils::otherFixture(body, contact);
    Node* node = other ? other->owner : nullptr;
    if (!node)
        return;
    const float now = GameClock::get()->currentTime();
    // TurnLock spaces only collision turns, since only this branch sets m_lastTurnTime; water and
    // grabbers never turn the fish, and the contact must really overlap.
    if (now - m_lastTurnTime > TurnLock && !node->getComponent<Water>() && !node->getComponentBySymbol(m_grabberType) &&
        Box2dUtils::overlap(contact)) {
        Singleton<TaskManager>::instance()->cancel(m_turnAroundTask, false);
        turnAround();
        m_lastTurnTime = now;
    }
}

} // namespace VarnelGames
