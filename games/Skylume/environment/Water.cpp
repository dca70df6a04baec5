/*
 * Relays the owner trigger's enter and leave reports to the entering body's node. onEnter and
 * onLeave are connected once and both go through report, which chooses the water or waterfall
 * event name by isWaterfall. Surface and depth come from the owner's bounding box at
 * INIT_LEVEL_LOADED.
 */
#include "environment/Water.h"
#include "components/logic/TriggerEvents.h"
#include "life/LifeEvents.h"
#include "environment/EnvironmentEvents.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Water, Component, UPDATE_NONE)

void Water::describe(ComponentRows<Water>& rows)
{
    rows.settings<&Water::m_settings>()
        .bind<&Settings::isWaterfall>(PropertyType::boolType, "isWaterfall")
        .bind<&Settings::waterfallForce>(PropertyType::V2f, "waterfallForce");
}

void Water::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_surface = 0.0f;
        m_depth = 0.0f;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // m_connected stops a repeated INIT_LEVEL_LOADED from connecting the handlers twice, while
        // the measurement below is taken again each time.
        if (!m_connected) {
            m_connected = true;
            NodeEvents::connect<Water, &Water::onEnter>(this, NodeEvents::ownerPath(*this), TriggerEvents::enter);
            NodeEvents::connect<Water, &Water::onLeave>(this, NodeEvents::ownerPath(*this), TriggerEvents::leave);
        }
        // A box from y0 = 2 to y1 = 10 gives surface 10 and depth 8. A flat box gives depth 0, and
        // y1 below y0 gives a negative depth; both log the warning.
        const Node::Box& box = owner->boundingBox();
        m_surface = box.y1;
        m_depth = box.y1 - box.y0;
        if (!(m_depth > 0.0f))
            VRN_COMPONENT_LOG(Warning, "the water has no extent (depth %g); depth shares read 0", m_depth);
    }
}

void Water::deInit()
{
    // A component in a reused pool slot has the same address.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    Component::deInit();
}

void Water::onEnter(void* info)
{
    report(info, LifeEvents::waterEntered, EnvironmentEvents::waterfallEntered);
}

void Water::onLeave(void* info)
{
    report(info, LifeEvents::waterLeft, EnvironmentEvents::waterfallLeft);
}

void Water::report(void* info, const char* waterName, const char* waterfallName)
{
    // The trigger's payload is the body's first fixture component.
    const Component* fixture = static_cast<const Component*>(info);
    const Node* node = fixture ? fixture->owner : nullptr;
    // A node without a path name gets no event, because the event is addressed by that name.
    if (!node || !node->pathName())
        return;
    // The component itself is the payload, so receivers can read its surface, depth and settings.
    Singleton<EventManager>::instance()->emitEvent(node->pathName(), m_settings.isWaterfall ? waterfallName : waterName,
                                                   this);
}

} // namespace VarnelGames
