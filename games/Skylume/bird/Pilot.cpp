#include "bird/Pilot.h"

#include "bird/BirdEvents.h"
#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"

#include <glm/geometric.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Pilot, Component, 0)

void Pilot::describe(ComponentRows<Pilot>& rows)
{
    rows.bind<&Def::betterCorners, &Pilot::betterCorners>(PropertyType::boolType, "betterCorners");
    rows.objectTable().readOnly<&Pilot::normalized>(PropertyType::V2f, "normalized");
    rows.bind<&Def::direction, &Pilot::direction>(PropertyType::V2f, "direction", "precision=4")
        .bind<&Def::directionAlt, &Pilot::directionAlt>(PropertyType::V2f, "directionAlt")
        .bind<&Def::isActivelyFlying, &Pilot::isActivelyFlying>(PropertyType::boolType, "isActivelyFlying")
        .bind<&Def::isFolding, &Pilot::isFolding>(PropertyType::boolType, "isFolding")
        .bind<&Def::isFlapping, &Pilot::isFlapping>(PropertyType::boolType, "isFlapping")
        .bind<&Def::isGrabbing, &Pilot::isGrabbing>(PropertyType::boolType, "isGrabbing")
        .bind<&Def::isDashing, &Pilot::isDashing>(PropertyType::boolType, "isDashing");
}

void Pilot::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        grabEventsEnabled = true;
        isGrabbing = false;
        isActivelyFlying = false;
        isFolding = false;
        for (EventHandle& event : m_events)
            event.reset();
    } else if (stage == INIT_TREE_BUILT) {
        for (EventHandle& event : m_events)
            event.reset();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Resolved once the node has its final path, rather than on the
        // first press while the level runs.
        for (int event = 0; event < EventCount; ++event)
            resolve(static_cast<Event>(event));
    }
}

void Pilot::resolve(Event event)
{
    static const char* const names[EventCount] = {BirdEvents::flapPressed, BirdEvents::flapReleased,
                                                  BirdEvents::grabPressed, BirdEvents::grabReleased};
    if (!m_events[event])
        m_events[event] = Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this), names[event]);
}

void Pilot::raise(Event event)
{
    resolve(event);
    Singleton<EventManager>::instance()->emitEvent(m_events[event], nullptr);
}

void Pilot::setIsFlapping(bool flapping)
{
    if (flapping == isFlapping)
        return;
    // Before the change: a listener still reads the old intent.
    raise(flapping ? FlapPressed : FlapReleased);
    isFlapping = flapping;
}

void Pilot::setIsGrabbing(bool grabbing)
{
    if (grabEventsEnabled && grabbing != isGrabbing) {
        raise(grabbing ? GrabPressed : GrabReleased);
    }
    isGrabbing = grabbing;
}

glm::vec2 Pilot::normalized() const
{
    // A zero direction has no heading; the division would give NaN.
    const float length = glm::length(direction);
    return length > 0.0f ? direction / length : glm::vec2(0.0f, 0.0f);
}

} // namespace VarnelGames
