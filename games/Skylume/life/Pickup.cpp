/*
 * Registers Pickup's editable rows and its type enumeration, and runs its collect and refresh
 * cycle. At the tree-built stage collect is joined to the trigger's enter event on the node. An
 * entry while uncollected plays the sound and raises the global "onCollect"; with a positive
 * refreshTime it also schedules refresh, which clears the flag and raises "onRefresh". deInit
 * leaves the event and kills a live refresh task, so no scheduled call outlives the component.
 */
#include "life/Pickup.h"
#include "components/logic/TriggerEvents.h"
#include "life/LifeEvents.h"

#include "session/SkylumePropertyTypes.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Pickup, Component, 0)

namespace {

// Refresh times at or below this count as zero: no refresh is scheduled, and the pickup stays
// collected for the rest of the level.
constexpr float kPickupZeroTolerance = 1e-6f;

TaskManager* pickupTasks() { return Singleton<TaskManager>::instance(); }

} // namespace

void Pickup::describe(ComponentRows<Pickup>& rows)
{
    rows.settings<&Pickup::m_settings>()
        .bind<&Settings::type>(PickupType, "type")
        .bind<&Settings::value>(PropertyType::f32, "value")
        .bind<&Settings::refreshTime>(PropertyType::f32, "refreshTime", "atLeast=0");
    // The row reads and writes a name through the text accessors, while the component keeps only
    // the resolved sound.
    rows.bind<&Def::sound, &Pickup::soundText, &Pickup::setSoundText>(PropertyType::string, "sound");
}

// Stays none until registerEnumerations runs; the type list calls that before Pickup's own
// registration, whose rows use this tag.
PropertyType PickupType = PropertyType::none;

void Pickup::registerEnumerations()
{
    PickupType = Enum::add("PickupType", {{energy, "energy"}, {none, "none"}});
}

void Pickup::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Starts uncollected, joined to nothing and with no refresh task.
    if (stage == INIT_ALLOCATED) {
        m_collected = false;
        m_joined = nullptr;
        m_refreshTask = TaskManager::invalidHandle;
    } else if (stage == INIT_TREE_BUILT) {
        // m_joined records what was joined, so deInit can leave it by rejoining with null.
        NodeEvents::rejoin<Pickup, &Pickup::collect>(this, m_joined, TriggerEvents::enter);
    }
}

void Pickup::deInit()
{
    NodeEvents::rejoin<Pickup, &Pickup::collect>(this, m_joined, nullptr);
    if (pickupTasks()->isValid(m_refreshTask))
        pickupTasks()->kill(m_refreshTask);
    m_refreshTask = TaskManager::invalidHandle;
    m_sound = nullptr;
    Component::deInit();
}

const char* Pickup::soundName() const { return m_sound ? m_sound->name : nullptr; }

std::string Pickup::soundText() const
{
    const char* name = soundName();
    return name ? name : "";
}

void Pickup::setSoundName(const char* name)
{
    m_sound = nullptr;
    if (!name || !*name)
        return;
    m_sound = Singleton<SoundManager>::instance()->getFor({this, "sound"}, Symbolize(name));
}

void Pickup::collect(void*)
{
    // Further entries while collected do nothing, so a second body entering before the refresh
    // collects nothing.
    if (m_collected)
        return;
    m_collected = true;
    if (m_sound)
        m_sound->play(nullptr, false);
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::collect, this);
    // Killing an earlier task first keeps at most one refresh pending. With refreshTime 3, a
    // collection at t = 10 becomes collectable again at t = 13.
    if (m_settings.refreshTime > kPickupZeroTolerance) {
        if (pickupTasks()->isValid(m_refreshTask))
            pickupTasks()->kill(m_refreshTask);
        m_refreshTask =
            pickupTasks()->addTask(m_settings.refreshTime, (new Task0(this, &Pickup::refresh))->handle(), true, false);
    }
}

void Pickup::refresh()
{
    m_collected = false;
    // The task has run, so its handle is dropped; deInit then has nothing to kill.
    m_refreshTask = TaskManager::invalidHandle;
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::refresh, this);
}

} // namespace VarnelGames
