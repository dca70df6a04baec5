/*
 * Plays a sound event when the node's physics body reports a solved contact. At tree build it
 * stores the sound event and body as handles and resolves the body's post-solve event into a
 * handle. While the component is active, setConnected keeps it joined to that event.
 * onPostSolveCollision turns the first normal impulse divided by the body's mass into a volume
 * through volumeOf. playSound deactivates the component, which disconnects it, then schedules a
 * reused task that reactivates it after minInterval. deInit undoes both the connection and the
 * task.
 */
#include "components/audio/CollisionSound.h"

#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_world_callbacks.h>

#include <limits>

namespace VRN {

VRN_REGISTER_COMPONENT(CollisionSound, Component, UPDATE_NONE)

void CollisionSound::describe(ComponentRows<CollisionSound>& rows)
{
    rows.bind<&Def::soundEventName, &CollisionSound::soundEventName, &CollisionSound::setSoundEventName>(
            PropertyType::symbol, "soundEventName");
    rows.settings<&CollisionSound::m_settings>()
        .bind<&Settings::impactRange>(PropertyType::V2f, "impactRange")
        .bind<&Settings::minVolume>(PropertyType::f32, "minVolume")
        .bind<&Settings::minInterval>(PropertyType::f32, "minInterval");
}

void CollisionSound::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // The allocation stage resets every field before any settings are applied.
    if (stage == INIT_ALLOCATED) {
        m_settings.soundEventName = nullptr;
        m_soundEvent = 0;
        m_body = 0;
        m_rearmTask = 0;
        m_signal.reset();
        m_connected = false;
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;
    // Sibling components listed after this one exist from now on.
    setSoundEventName(m_settings.soundEventName);
    auto* body = owner->getComponent<Box2dBody>();
    m_body = body ? body->handle : 0;
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no Box2dBody; it stays silent");
        return;
    }
    // Disconnecting before m_signal is replaced drops a link to an earlier event. Otherwise
    // m_connected would stay true and the new event would never be joined.
    setConnected(false);
    // The event the body emits: a body resolves it when its settings are
    // applied, which for a child node is before the node has its final path.
    EventManager* events = Singleton<EventManager>::instance();
    if (body->postSolveEvent()) {
        events->resolveInto(m_signal, body->postSolveEvent().name());
    } else {
        VRN_COMPONENT_LOG(Warning, "its Box2dBody has \"usePostSolveEvent\" off; it stays silent until that is on");
        // Without the body's event, the name is resolved under the node's path, or under its id
        // text when the node has no path.
        const char* scope = owner->pathName() ? owner->pathName() : owner->idText();
        events->resolveInto(m_signal, scope, ContactEvents::postSolveCollision);
    }
    if (active())
        setConnected(true);
}

void CollisionSound::deInit()
{
    Component::deInit();
    setConnected(false);
    m_signal.reset();
    if (m_rearmTask && Singleton<TaskManager>::exists())
        Singleton<TaskManager>::instance()->kill(m_rearmTask);
    m_rearmTask = 0;
    m_soundEvent = 0;
    m_body = 0;
}

void CollisionSound::setActive(bool on)
{
    // Returning on no change keeps connect and disconnect from running twice for the same state.
    if (on == active())
        return;
    Component::setActive(on);
    setConnected(on);
}

void CollisionSound::setConnected(bool connected)
{
    if (connected == m_connected || !m_signal)
        return;
    EventManager* events = Singleton<EventManager>::instance();
    if (connected)
        events->getEvent(m_signal)->connectMethod<CollisionSound, &CollisionSound::onPostSolveCollision>(this);
    else
        events->disconnectReceiver(this); // the event joined may be gone; its successor has no such link
    m_connected = connected;
}

// Example with range (10,100): x = 55 gives 0.5, x ≤ 10 gives 0, and x ≥ 100 gives 1. A falling
// range (100,10) also works: x = 55 gives (55-100)/(10-100) = 0.5, and x ≥ 100 gives 0. Equal ends
// always give 1.
float CollisionSound::volumeOf(float x, glm::vec2 range)
{
    const float lo = range.x;
    const float hi = range.y;
    if (lo == hi)
        return 1.0f;
    if (lo < hi) {
        if (x <= lo)
            return 0.0f;
        if (x >= hi)
            return 1.0f;
    } else {
        if (x >= lo)
            return 0.0f;
        if (x <= hi)
            return 1.0f;
    }
    return (x - lo) / (hi - lo);
}

void CollisionSound::onPostSolveCollision(void* data)
{
    if (!active() || !data)
        return;
    // Only the first contact point's normal impulse counts. Contacts with no points are ignored.
    const b2ContactImpulse* impulse = static_cast<const ContactInfo*>(data)->impulse;
    if (!impulse || impulse->count <= 0)
        return;
    auto* body = Box2dBody::getComponent(m_body);
    if (!body || !body->body())
        return;
    const float normal = impulse->normalImpulses[0];
    const float mass = body->body()->GetMass();
    // A static body (mass 0) hears every push at full strength.
    float x = 0.0f;
    // For a zero mass, a positive push becomes infinity. That gives volume 1 for a rising range
    // and 0 for a falling one. A non-positive push leaves x at 0.
    if (mass > 0.0f)
        x = normal / mass;
    else if (normal > 0.0f)
        x = std::numeric_limits<float>::infinity();
    const float volume = volumeOf(x, m_settings.impactRange);
    if (volume >= m_settings.minVolume)
        playSound(volume);
}

void CollisionSound::playSound(float volume)
{
    // Going inactive disconnects from the event, so impacts during minInterval are not heard. The
    // task calls setActive(true) afterwards.
    setActive(false);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Made once per component; a task killed with all others is made again.
    if (!tasks->isValid(m_rearmTask))
        m_rearmTask = (new Task1(this, &CollisionSound::setActive, true))->handle();
    tasks->addTask(m_settings.minInterval, m_rearmTask, false, false);
    if (SoundEvent* event = soundEvent())
        event->play(volume);
}

void CollisionSound::setSoundEventName(const char* name)
{
    m_settings.soundEventName = name;
    m_soundEvent = 0;
    if (!owner)
        return;
    const unsigned type = static_cast<unsigned>(SoundEvent::_info.id);
    // Without a name, the first component implementing SoundEvent is taken. A multiplexer that
    // derives from it also qualifies.
    Component* event = name ? owner->getComponentThatImplements(type, name) : owner->getComponentThatImplements(type);
    m_soundEvent = event ? event->handle : 0;
}

SoundEvent* CollisionSound::soundEvent() const
{
    // The handle is resolved on every call, and a zero handle returns null without asking the
    // manager. The cast relies on the type check done in setSoundEventName.
    Component* event = m_soundEvent ? Singleton<ComponentManager>::instance()->resolveHandle(m_soundEvent) : nullptr;
    return static_cast<SoundEvent*>(event);
}

} // namespace VRN
