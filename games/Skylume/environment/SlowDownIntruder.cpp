/*
 * Brakes fast bodies inside the owner's trigger. Once the level has loaded, enter and leave
 * reports from that trigger add and remove node handles in m_intruders. Each update walks the
 * list, drops handles whose node is gone, and applies a braking force to any Box2dBody faster than
 * maxSpeed. The list is emptied both on allocation and in deInit, so a reused slot starts with no
 * intruders.
 */
#include "environment/SlowDownIntruder.h"

#include "bird/Pilot.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/TriggerEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(SlowDownIntruder, Component, UPDATE_2)

void SlowDownIntruder::describe(ComponentRows<SlowDownIntruder>& rows)
{
    // The atLeast=0 hints bound all three settings from below.
    rows.settings<&SlowDownIntruder::m_settings>()
        .bind<&Settings::maxSpeed>(PropertyType::f32, "maxSpeed", "atLeast=0")
        .bind<&Settings::dampFactor>(PropertyType::f32, "dampFactor", "atLeast=0")
        .bind<&Settings::birdDampingMultiplier>(PropertyType::f32, "birdDampingMultiplier", "atLeast=0");
}

void SlowDownIntruder::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_intruders.clear();
    } else if (stage == INIT_LEVEL_LOADED && owner && !m_connected) {
        m_connected = true;
        NodeEvents::connect<SlowDownIntruder, &SlowDownIntruder::onEnter>(this, NodeEvents::ownerPath(*this),
                                                                          TriggerEvents::enter);
        NodeEvents::connect<SlowDownIntruder, &SlowDownIntruder::onLeave>(this, NodeEvents::ownerPath(*this),
                                                                          TriggerEvents::leave);
    }
}

void SlowDownIntruder::deInit()
{
    // A component in a reused pool slot has the same address.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    m_intruders.clear();
    Component::deInit();
}

namespace {
// The node that owns the trigger's payload (a fixture component).
const Node* reportedNode(void* info)
{
    const Component* fixture = static_cast<const Component*>(info);
    return fixture ? fixture->owner : nullptr;
}
} // namespace

// No duplicate check: a node reported twice gets two entries, so it is braked twice per update
// until two leave reports remove both.
void SlowDownIntruder::onEnter(void* info)
{
    if (const Node* node = reportedNode(info))
        m_intruders.push_back(node->handle);
}

void SlowDownIntruder::onLeave(void* info)
{
    const Node* node = reportedNode(info);
    if (!node)
        return;
    // Only the first matching entry is removed, so a node entered twice keeps one entry after a
    // single leave.
    auto at = std::find(m_intruders.begin(), m_intruders.end(), node->handle);
    if (at != m_intruders.end())
        m_intruders.erase(at);
}

void SlowDownIntruder::update(UpdateStage)
{
    // The index advances only when an entry is kept, because erase shifts the next entry into slot
    // i.
    for (std::size_t i = 0; i < m_intruders.size();) {
        Node* node = Node::getNode(m_intruders[i]);
        if (!node) {
            // Destroyed inside: no leave report will come for it.
            m_intruders.erase(m_intruders.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A node without a Box2dBody stays in the list but gets no force.
        if (Box2dBody* body = node->getComponent<Box2dBody>())
            slowDownBody(body);
        ++i;
    }
}

// The force points against the velocity with magnitude (speed - maxSpeed) * dampFactor. With the
// defaults 10 and 10, a velocity of (30, 0) gives speed 30, excess 200 and force (-200, 0). A
// pilot's body gets 1.5 times that, (-300, 0).
void SlowDownIntruder::slowDownBody(Box2dBody* body)
{
    if (!body || !body->body())
        return;
    const glm::vec2 v = body->velocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    // At rest there is no direction to brake against.
    if (!(speed > m_settings.maxSpeed) || !(speed > 0.0f))
        return;
    // To get here, speed must be above both maxSpeed and 0, so v / speed below is a unit vector
    // and never divides by zero.
    const float excess = (speed - m_settings.maxSpeed) * m_settings.dampFactor;
    glm::vec2 force = -(v / speed) * excess;
    if (body->owner && body->owner->getComponent<Pilot>())
        force *= m_settings.birdDampingMultiplier;
    // The Asking object lives to the end of the method, so it spans the applyForceAtCenter call
    // with this component as asker.
    const Box2dBody::Asking asking(body, this);
    body->applyForceAtCenter(force, false);
}

} // namespace VarnelGames
