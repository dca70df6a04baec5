/*
 * Supplies the EventAction base with an ApplyAcceleration action on the owner's Box2dBody, built
 * from the acceleration and duration properties; duration is bound with min=0.
 */
#include "components/logic/AccelerateOnEvent.h"

#include "components/actions/BodyActions.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

namespace VRN {

VRN_REGISTER_COMPONENT(AccelerateOnEvent, EventAction, UPDATE_NONE)

void AccelerateOnEvent::describe(ComponentRows<AccelerateOnEvent>& rows)
{
    rows.bind<&Def::acceleration, &AccelerateOnEvent::acceleration>(PropertyType::V2f, "acceleration")
        .bind<&Def::duration, &AccelerateOnEvent::duration>(PropertyType::f32, "duration", "min=0");
}

Actions::ActionBase* AccelerateOnEvent::makeAction()
{
    Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr;
    // With no owner or no body, no action is built, and the warning is logged on each call.
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "%s", "no body on the node; nothing is pushed");
        return nullptr;
    }
    return new Actions::ApplyAcceleration(body, duration, acceleration);
}

} // namespace VRN
