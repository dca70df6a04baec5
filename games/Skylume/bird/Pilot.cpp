/*
 * Keeps one flyer's control intent and turns changes of its flap and grab intent into node events.
 * describe exposes the settings and the derived unit direction as properties. init clears the
 * intent of a reused slot, drops cached event handles whenever the tree is built, and resolves all
 * four handles once the level is loaded. The setters go through raise, which resolves a handle on
 * demand and emits it with no payload, so a handle still empty after level load is looked up at
 * the first send.
 */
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
    rows.settings<&Pilot::m_settings>().bind<&Settings::betterCorners>(PropertyType::boolType, "betterCorners");
    rows.objectTable().readOnly<&Pilot::normalized>(PropertyType::V2f, "normalized");
    rows.settings<&Pilot::m_settings>()
        .bind<&Settings::direction>(PropertyType::V2f, "direction", "precision=4")
        .bind<&Settings::directionAlt>(PropertyType::V2f, "directionAlt")
        .bind<&Settings::isActivelyFlying>(PropertyType::boolType, "isActivelyFlying")
        .bind<&Settings::isFolding>(PropertyType::boolType, "isFolding")
        .bind<&Settings::isFlapping>(PropertyType::boolType, "isFlapping")
        .bind<&Settings::isGrabbing>(PropertyType::boolType, "isGrabbing")
        .bind<&Settings::isDashing>(PropertyType::boolType, "isDashing");
}

void Pilot::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        // A reused pool slot must not hand its old intent to a new flyer.
        m_grabEventsEnabled = true;
        m_settings.isGrabbing = false;
        m_settings.isActivelyFlying = false;
        m_settings.isFolding = false;
        // A handle left from the slot's previous owner would emit on the wrong node; an empty
        // handle makes resolve look it up again.
        for (EventHandle& event : m_events)
            event.reset();
    } else if (stage == INIT_TREE_BUILT) {
        // A built tree can give the owner a new path, so cached handles are dropped and looked up
        // again at level load or at the first send.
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
    // Only an empty handle is looked up, so each event costs one lookup; the names table follows
    // the Event enum order, and the two must stay in step.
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
    // Setting the same value twice raises nothing the second time: true, true gives a single
    // FlapPressed.
    if (flapping == m_settings.isFlapping)
        return;
    // Before the change: a listener still reads the old intent.
    raise(flapping ? FlapPressed : FlapReleased);
    m_settings.isFlapping = flapping;
}

void Pilot::setIsGrabbing(bool grabbing)
{
    // Unlike the flap setter, the value is stored even when no event is raised.
    if (m_grabEventsEnabled && grabbing != m_settings.isGrabbing) {
        raise(grabbing ? GrabPressed : GrabReleased);
    }
    m_settings.isGrabbing = grabbing;
}

glm::vec2 Pilot::normalized() const
{
    // A zero direction has no heading; the division would give NaN.
    const float length = glm::length(m_settings.direction);
    // For example (3, 4) has length 5 and gives (0.6, 0.8); the default (0.0001, 0) gives (1, 0).
    return length > 0.0f ? m_settings.direction / length : glm::vec2(0.0f, 0.0f);
}

} // namespace VarnelGames
