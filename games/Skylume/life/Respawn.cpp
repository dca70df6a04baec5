#include "life/Respawn.h"

#include "bird/PlayableCharacter.h"
#include "frame/SessionManager.h"
#include "frame/SkylumeLevel.h"
#include "life/IndicatePosition.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Respawn, Component, 0)

namespace {

constexpr float kQuickDeath = 2.0f;   // game seconds after a return
constexpr float kShortDelay = 0.2f;   // after a quick, burn or suicide death, and in sudden death

TaskManager* respawnTasks()
{
    return Singleton<TaskManager>::instance();
}

float levelRespawnDuration(uint32_t characterId)
{
    auto* level = dynamic_cast<SkylumeLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    return level ? level->respawnDuration(characterId) : SkylumeLevel::defaultRespawnDuration;
}

} // namespace

void Respawn::describe(ComponentRows<Respawn>& rows)
{
    rows.bind<&Def::indicatingDuration, &Respawn::indicatingDuration>(PropertyType::f32, "indicatingDuration",
                                                                      "step=0.1 min=0 max=10");
}

void Respawn::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_character = nullptr;
        m_indicateTask = TaskManager::invalidHandle;
        m_respawnTask = TaskManager::invalidHandle;
        m_lastReturn = -1.0e30f;
        m_suddenDeath = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_character = owner->getComponent<PlayableCharacter>();
        if (!m_character)
            VRN_COMPONENT_LOG(Warning, "no PlayableCharacter on the node; the bird never comes back");
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        if (m_indicateTask == TaskManager::invalidHandle)
            m_indicateTask = (new Task0(this, &Respawn::indicate))->handle();
        if (m_respawnTask == TaskManager::invalidHandle)
            m_respawnTask = (new Task0(this, &Respawn::respawn))->handle();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Respawn, &Respawn::onDeath>(this, path, "onDeath");
        NodeEvents::connectGlobal<Respawn, &Respawn::onSuddenDeath>(this, "onSuddenDeath");
    }
}

void Respawn::deInit()
{
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    for (PoolHandle* task : {&m_indicateTask, &m_respawnTask}) {
        if (respawnTasks()->isValid(*task))
            respawnTasks()->kill(*task);
        *task = TaskManager::invalidHandle;
    }
    Component::deInit();
}

bool Respawn::respawnPending() const
{
    return respawnTasks()->isValid(m_respawnTask) && respawnTasks()->isPending(m_respawnTask);
}

void Respawn::cancelRespawn()
{
    for (PoolHandle task : {m_indicateTask, m_respawnTask})
        if (respawnTasks()->isValid(task) && respawnTasks()->isPending(task))
            respawnTasks()->cancel(task, false);
}

void Respawn::onDeath(void*)
{
    // After sudden death the dead stay dead.
    if (!active() || !m_character || m_suddenDeath)
        return;
    const float now = respawnTasks()->now();
    const int32_t cause = m_character->lastDeathCause();
    float quickUntil = m_lastReturn + kQuickDeath;
    if (cause == Death::Offscreen)
        quickUntil += m_character->outsideSurvivalTime;
    const bool quick = now < quickUntil;
    if (!quick)
        Singleton<SessionManager>::instance()->addRespawn(m_character->characterID);
    float delay = levelRespawnDuration(m_character->characterID);
    if (quick || cause == Death::Burn || cause == Death::Suicide)
        delay = kShortDelay;
    if (cause == Death::Offscreen && !Singleton<SessionManager>::instance()->ruridurMode)
        m_character->show(false);
    schedule(delay);
    showIndicator(false);
    if (owner)
        owner->sendEvent("respawnStarted", this);
    // Creatures reset on the global event; the bird comes from a template,
    // so level data has no place to forward it.
    Singleton<EventManager>::instance()->emitEvent("respawnStarted", this);
}

void Respawn::schedule(float delay)
{
    cancelRespawn();
    if (!respawnTasks()->isValid(m_respawnTask))
        return;
    respawnTasks()->addTask(std::max(0.0f, delay - indicatingDuration), m_indicateTask, false, false);
    respawnTasks()->addTask(delay, m_respawnTask, false, false);
}

void Respawn::onSuddenDeath(void*)
{
    m_suddenDeath = true;
    if (respawnPending())
        schedule(kShortDelay);
}

void Respawn::showIndicator(bool show)
{
    // Off while the bird is away: there is nothing to point at.
    if (auto* indicator = owner ? owner->getComponent<IndicatePosition>() : nullptr)
        indicator->setActive(show);
}

void Respawn::indicate()
{
    if (owner)
        Singleton<EventManager>::instance()->emitEvent("onIndicatingRespawn", owner);
}

void Respawn::respawn()
{
    if (!owner || !m_character)
        return;
    m_character->acquireStartPosition();
    m_character->show(true);
    showIndicator(true);
    m_lastReturn = respawnTasks()->now();
    owner->sendEvent("onRevive", this);
    owner->sendEvent("recover", nullptr);
    owner->sendEvent("respawnFinished", this);
    Singleton<EventManager>::instance()->emitEvent("onCharacterRespawn", owner);
}

} // namespace VarnelGames
