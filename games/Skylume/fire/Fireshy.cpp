/*
 * Makes a creature shy away from fire. Each update, a burning torch on the node named "beacon"
 * makes it flee for fearFleeTime. Touching the body of any burning Torch makes it flee for
 * fireFleeTime. Fleeing sets the FlyToPosition saved waiting distance to fireDistance. One
 * reusable task then calls unflee, which sets the distance back to 0. While that task is pending,
 * update does not flee again.
 */
#include "fire/Fireshy.h"

#include "components/box2d/ContactEvents.h"
#include "creatures/bird/FlyToPosition.h"
#include "fire/Torch.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dUtils.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <limits>

namespace VarnelGames {

using namespace VRN;

namespace {
// A time below this counts as zero and turns that kind of flee off.
constexpr float epsilon = std::numeric_limits<float>::epsilon();
}

VRN_REGISTER_COMPONENT(Fireshy, Component, UPDATE_1)

void Fireshy::describe(ComponentRows<Fireshy>& rows)
{
    rows.settings<&Fireshy::m_settings>()
        .bind<&Settings::fireDistance>(PropertyType::f32, "fireDistance", "min=0 atLeast=0")
        .bind<&Settings::fearFleeTime>(PropertyType::f32, "fearFleeTime", "min=0 atLeast=0")
        .bind<&Settings::fireFleeTime>(PropertyType::f32, "fireFleeTime", "min=0 atLeast=0");
}

void Fireshy::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Cleared on allocation so a reused slot neither sees the last tenant's task nor its beacon.
    if (stage == INIT_ALLOCATED) {
        m_fleeTask = 0;
        m_hasFleeTask = false;
        m_beaconTorch = 0;
        m_hasBeaconTorch = false;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        Node* beacon = Singleton<NodeManager>::instance()->getNamedNode("beacon");
        m_hasBeaconTorch = beacon && beacon->getComponent<Torch>();
        // A node handle is kept rather than a pointer, so beaconTorch can check it each frame and
        // return null once the beacon is gone.
        m_beaconTorch = m_hasBeaconTorch ? beacon->handle : 0;
        if (!m_hasFleeTask) {
            // One task serves every flee: rescheduling it replaces the flee.
            auto* task = new Task0(this, &Fireshy::unflee);
            // ownTask gives the task to the component base, so deInit only has to clear the flags.
            m_fleeTask = ownTask(task->handle());
            m_hasFleeTask = true;
        }
        ownConnections();
        // Disconnecting first keeps a repeated level-loaded stage from connecting onCollision
        // twice.
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::collision);
        NodeEvents::connect<Fireshy, &Fireshy::onCollision>(this, NodeEvents::ownerPath(*this), ContactEvents::collision);
    }
}

void Fireshy::deInit()
{
    // Nodes die mid-level: the owned task and connection go with the base.
    m_hasFleeTask = false;
    m_hasBeaconTorch = false;
    Component::deInit();
}

Torch* Fireshy::beaconTorch() const
{
    if (!m_hasBeaconTorch)
        return nullptr;
    NodeManager* nodes = Singleton<NodeManager>::instance();
    Node* beacon = nodes->isValid(m_beaconTorch) ? nodes->getNode(m_beaconTorch) : nullptr;
    return beacon ? beacon->getComponent<Torch>() : nullptr;
}

bool Fireshy::isFleeing() const
{
    // Pending means scheduled and not yet run, so the flag alone is not enough.
    return m_hasFleeTask && Singleton<TaskManager>::instance()->isPending(m_fleeTask);
}

void Fireshy::update(UpdateStage)
{
    // While fleeing, nothing is rescheduled, so a fear flee ends on time. With fearFleeTime 2, the
    // creature flees for 2 s. If the beacon still burns when unflee runs, the next update flees
    // again.
    if (m_settings.fearFleeTime < epsilon || isFleeing())
        return;
    Torch* torch = beaconTorch();
    if (torch && torch->isBurning())
        flee(m_settings.fearFleeTime);
}

void Fireshy::onCollision(void* data)
{
    auto* contact = static_cast<b2Contact*>(data);
    if (m_settings.fireFleeTime < epsilon || !contact || !owner)
        return;
    Box2dBody* own = owner->getComponent<Box2dBody>();
    // Without a live body of its own, the contact is ignored. Otherwise otherBody gives the
    // contact's other body.
    Box2dBody* other = own && own->body() ? Box2dUtils::otherBody(own, contact) : nullptr;
    Torch* torch = other && other->owner ? other->owner->getComponent<Torch>() : nullptr;
    if (torch && torch->isBurning())
        flee(m_settings.fireFleeTime);
}

void Fireshy::flee(float duration)
{
    // Cancelling and re-adding restarts the countdown. A collision 1 s into a 3 s flee, with
    // fireFleeTime 2, ends the flee 2 s after the collision.
    if (duration >= epsilon && m_hasFleeTask) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        tasks->cancel(m_fleeTask, false);
        tasks->addTask(duration, m_fleeTask, false, false);
    }
    setWaitingDistance(m_settings.fireDistance);
}

// A distance of 0 ends the flee.
void Fireshy::unflee() { setWaitingDistance(0.0f); }

void Fireshy::setWaitingDistance(float value)
{
    // A node without FlyToPosition keeps its distance unchanged.
    if (FlyToPosition* steering = owner ? owner->getComponent<FlyToPosition>() : nullptr)
        steering->setSavedWaitingDistance(value);
}

} // namespace VarnelGames
