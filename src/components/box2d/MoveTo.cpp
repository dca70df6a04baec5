/*
 * Each update sets the node's body velocity to the gap between the target and the node, times
 * "forceFactor". The target starts as the node's own position once the tree is built.
 */
#include "components/box2d/MoveTo.h"

#include "components/box2d/Box2dBody.h"
#include "core/Node.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

namespace VRN {

VRN_REGISTER_COMPONENT(MoveTo, Component, UPDATE_2)

void MoveTo::describe(ComponentRows<MoveTo>& rows)
{
    rows.settings<&MoveTo::m_settings>()
        .bind<&Settings::forceFactor>(PropertyType::f32, "forceFactor")
        .bind<&Settings::target>(PropertyType::V2f, "target");
}

void MoveTo::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_body = 0;
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;
    m_settings.target = owner->position();
    auto* body = owner->getComponent<Box2dBody>();
    m_body = body ? body->handle : 0;
    if (!body)
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; nothing is moved");
}

void MoveTo::update(UpdateStage)
{
    // The body is looked up through its handle every tick, so a freed component or one without a
    // Box2D body makes the update do nothing.
    Box2dBody* component = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    if (!component || component->state == FREE || !component->body())
        return;
    // Box2D leaves static bodies alone and wakes the body only for a speed;
    // the body refuses a velocity without a number.
    component->setVelocity((m_settings.target - owner->position()) * m_settings.forceFactor);
}

} // namespace VRN
