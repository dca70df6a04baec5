#include "components/logic/EventAction.h"

#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/actions/ActionBase.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(EventAction, Component)

namespace {

ActionManager* eventActions() { return Singleton<ActionManager>::instance(); }

} // namespace

void EventAction::describe(ComponentRows<EventAction>& rows)
{
    rows.settings<&EventAction::m_settings>().bind<&Settings::event>(PropertyType::symbol, "event");
}

void EventAction::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_action = nullptr;
        m_running = ActionHandle();
    } else if (stage == INIT_LEVEL_LOADED) {
        if (!m_action) {
            m_action = makeAction();
            // Handed over again and again: the manager must never free it.
            if (m_action)
                m_action->preserve(true);
        }
        if (m_settings.event && *m_settings.event)
            connect(m_settings.event, true);
    }
}

void EventAction::deInit()
{
    if (m_settings.event && *m_settings.event)
        connect(m_settings.event, false);
    dropAction();
    Component::deInit();
}

void EventAction::dropAction()
{
    if (!m_action)
        return;
    // A running action is freed by the manager; one it does not hold (never
    // run, done, or forgotten by killAll) by its owner.
    if (eventActions()->contains(m_running))
        eventActions()->removeAction(m_running);
    else
        delete m_action;
    m_action = nullptr;
    m_running = ActionHandle();
}

void EventAction::connect(const char* name, bool on)
{
    if (!owner)
        return;
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent(owner->pathName() ? owner->pathName() : owner->idText(), name);
    if (on)
        signal->connectMethod<EventAction, &EventAction::onEvent>(this);
    else
        signal->disconnect(this);
}

void EventAction::setEvent(const char* name)
{
    if (m_settings.event && *m_settings.event)
        connect(m_settings.event, false);
    m_settings.event = name;
    if (m_settings.event && *m_settings.event)
        connect(m_settings.event, true);
}

void EventAction::onEvent(void*)
{
    if (!m_action)
        return;
    // From the beginning on every firing; handed over only when not running.
    m_action->reset();
    if (eventActions()->contains(m_running))
        return;
    m_running = ActionHandle(m_action);
    eventActions()->runAction(m_action);
}

} // namespace VRN
