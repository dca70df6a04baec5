/*
 * Builds moves of the owner node as actions of the shared ActionManager and keeps their handles:
 * m_action is the newest and m_moves holds every move not yet seen finished. A move starts at
 * level start, or at each named start event connected at INIT_LEVEL_LOADED. Deactivating removes
 * only the newest move, while deInit disconnects the events and removes every move. Handles of
 * actions the manager no longer contains are pruned at each start.
 */
#include "components/spatial/Move.h"

#include "components/actions/NodeActions.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/actions/CoreActions.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Move, Component, UPDATE_NONE)

namespace {

ActionManager* moveActions() { return Singleton<ActionManager>::instance(); }

} // namespace

void Move::describe(ComponentRows<Move>& rows)
{
    rows.settings<&Move::m_settings>()
        .bind<&Settings::moveBy>(PropertyType::V2f, "moveBy")
        .bind<&Settings::speed>(PropertyType::f32, "speed", "step=0.1 min=0")
        .bind<&Settings::turnAround>(PropertyType::boolType, "turnAround")
        .bind<&Settings::startEventName>(PropertyType::symbol, "startEventName");
}

void Move::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_action = ActionHandle();
        m_moves.clear();
        m_levelStarted = false;
    } else if (stage == INIT_LEVEL_LOADED) {
        // Each event raises one more start, so repeated events stack moves on the node. The older
        // moves keep running until they end or deInit removes them.
        if (m_settings.startEventName && *m_settings.startEventName)
            Singleton<EventManager>::instance()->getEvent(m_settings.startEventName)->connectMethod<Move, &Move::start>(this);
    } else if (stage == INIT_LEVEL_STARTED) {
        m_levelStarted = true;
        // Whatever the active state, as the level data expects.
        if (!(m_settings.startEventName && *m_settings.startEventName))
            start(nullptr);
    }
}

void Move::deInit()
{
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    for (const ActionHandle& move : m_moves)
        moveActions()->removeAction(move);
    m_moves.clear();
    m_action = ActionHandle();
    m_levelStarted = false;
    Component::deInit();
}

void Move::setActive(bool active)
{
    if (!active) {
        moveActions()->removeAction(m_action);
        m_action = ActionHandle();
    } else if (m_levelStarted && !(m_settings.startEventName && *m_settings.startEventName)) {
        start(nullptr);
    }
    Component::setActive(active);
}

void Move::forgetFinished()
{
    ActionManager* actions = moveActions();
    m_moves.erase(std::remove_if(m_moves.begin(), m_moves.end(),
                                 [actions](const ActionHandle& move) { return !actions->contains(move); }),
                  m_moves.end());
}

void Move::start(void*)
{
    if (!owner)
        return;
    // The negated test also rejects NaN, and a speed of 0 would otherwise divide by zero below.
    if (!(m_settings.speed > 0.0f)) {
        VRN_COMPONENT_LOG(Warning, "speed %g moves nothing", static_cast<double>(m_settings.speed));
        return;
    }
    // The duration of one pass. Example: moveBy (3, 4) at speed 10 has length 5, so each pass
    // lasts 0.5.
    const float leg = glm::length(m_settings.moveBy) / m_settings.speed;
    Actions::ActionBase* action = nullptr;
    if (!m_settings.turnAround) {
        action = new Actions::MoveNodeBy(owner, leg, m_settings.moveBy);
    } else {
        // The mirror uses the scale captured when the move starts. Each cycle moves out, flips x
        // within 0.01, moves back along -moveBy, then restores the original scale. Sequence takes
        // its actions as a list ended by nullptr.
        const glm::vec2 scale = owner->scale();
        auto* cycle = new Actions::Sequence(new Actions::MoveNodeBy(owner, leg, m_settings.moveBy),
                                            new Actions::ScaleNodeTo(owner, 0.01f, glm::vec2(-scale.x, scale.y)),
                                            new Actions::MoveNodeBy(owner, leg, -m_settings.moveBy),
                                            new Actions::ScaleNodeTo(owner, 0.01f, scale), nullptr);
        action = new Actions::RepeatForever(cycle);
    }
    // Pruning before the new handle is pushed keeps m_moves from growing with one-shot moves that
    // have already finished.
    forgetFinished();
    m_action = ActionHandle(action);
    m_moves.push_back(m_action);
    moveActions()->runAction(action);
}

bool Move::moving() const
{
    return moveActions()->contains(m_action);
}

std::size_t Move::runningMoves() const
{
    ActionManager* actions = moveActions();
    return static_cast<std::size_t>(
        std::count_if(m_moves.begin(), m_moves.end(), [actions](const ActionHandle& move) { return actions->contains(move); }));
}

} // namespace VRN
