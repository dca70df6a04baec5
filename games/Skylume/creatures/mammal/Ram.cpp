/*
 * Lets a ground creature charge through its mammal pilot, driven by two tasks it owns: the warning
 * task calls startRamming and the ramming task calls checkTarget. Entering the notice area stores
 * the visitor as target, and setTarget turns the pilot towards it, raises "isRamming" and restarts
 * the warning timer. When the warning ends, startRamming walks towards the stored side and
 * checkTarget then repeats every ramming time while the target stays on that side; otherwise it
 * stops and sets up again. Entering the hit area stuns a node during a charge, and leaving the
 * notice area drops the target and cancels both tasks.
 */
#include "creatures/mammal/Ram.h"
#include "creatures/CreatureEvents.h"
#include "life/LifeEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/mammal/MammalPilot.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <string>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Ram, Component, 0)

void Ram::describe(ComponentRows<Ram>& rows)
{
    rows.settings<&Ram::m_settings>()
        .bind<&Settings::warningDuration>(PropertyType::f32, "warningDuration", "atLeast=0")
        .bind<&Settings::rammingDuration>(PropertyType::f32, "rammingDuration", "atLeast=0");
    // Exposes the target's name to the property table as an object name; it reads null whenever
    // there is no live target.
    rows.objectTable().readOnly<&Ram::currentTarget>(PropertyType::objectName, "currentTarget");
}

// Named: a unity batch joins this file with others of the game.
namespace ramdetail {

// The stun's push is a unit direction times this length, so it always has length 3: a node 4 right
// and 3 above the ram gets the push (2.4, 1.8).
constexpr float kPushLength = 3.0f;

// The trigger events carry the visitor's fixture; a null payload gives a null node, which every
// caller treats as no visitor.
Node* nodeOf(void* fixture)
{
    auto* component = static_cast<Box2dFixture*>(fixture);
    return component ? component->owner : nullptr;
}

} // namespace ramdetail

void Ram::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // A reused pool slot starts with no tasks, no target and no pilot, so none of the last
    // animal's state carries over.
    if (stage == INIT_ALLOCATED) {
        m_warningTask = 0;
        m_rammingTask = 0;
        m_rammingDirection = 1;
        m_target = 0;
        m_hasTarget = false;
        m_pilot = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        // Checks the Def's settings against their row bounds, such as "atLeast=0" on both
        // durations.
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        // Their events are joined by name whether they exist or not.
        if (!owner->getComponentThatImplements(Trigger::_info.id, "hitAreaTrigger"))
            VRN_COMPONENT_LOG(Warning, "%s", "no Trigger \"hitAreaTrigger\" on the node; the ram stuns nobody");
        if (!owner->getComponentThatImplements(Trigger::_info.id, "noticeAreaTrigger"))
            VRN_COMPONENT_LOG(Warning, "%s", "no Trigger \"noticeAreaTrigger\" on the node; the ram notices nobody");
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The tasks are created only once and are reused by every later level load; ownTask ties
        // them to this component.
        if (!m_warningTask)
            m_warningTask = ownTask((new Task0(this, &Ram::startRamming))->handle());
        if (!m_rammingTask)
            m_rammingTask = ownTask((new Task0(this, &Ram::checkTarget))->handle());
        m_hasTarget = false;
        m_target = 0;
        // The pilot is looked up again on every level load. Without one, setTarget and
        // startRamming return at once, so the ram never moves.
        m_pilot = owner->getComponent<MammalPilot>();
        if (!m_pilot)
            VRN_COMPONENT_LOG(Warning, "%s", "no MammalPilot on the node; the ram stands still");
        ownConnections();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Ram, &Ram::onEnterNoticeBorder>(this, path, CreatureEvents::noticeAreaEnter);
        NodeEvents::connect<Ram, &Ram::onLeaveNoticeBorder>(this, path, CreatureEvents::noticeAreaLeave);
        NodeEvents::connect<Ram, &Ram::onEnterRamBorder>(this, path, CreatureEvents::hitAreaEnter);
    }
}

Node* Ram::target() const
{
    // The handle is resolved on every call, and m_hasTarget keeps the zero handle from being
    // looked up.
    return m_hasTarget ? Singleton<NodeManager>::instance()->getNode(m_target) : nullptr;
}

const char* Ram::currentTarget() const
{
    Node* node = target();
    if (!node)
        return nullptr;
    // A node without a given name is shown by its id text, made into a symbol.
    return node->givenName() ? node->givenName() : Symbolize(node->idText());
}

int32_t Ram::sideOf(const Node& node) const
{
    // A node strictly to the right gives 1; a node to the left or at the same x gives -1.
    return node.position().x - owner->position().x > 0.0f ? 1 : -1;
}

void Ram::setTarget()
{
    // Every new setup first stops the walk and lowers the head, so losing the target leaves the
    // ram standing.
    if (!m_pilot)
        return;
    m_pilot->setWalkDirection(0);
    m_pilot->setIsRamming(false);
    Node* node = target();
    if (!node)
        return;
    m_rammingDirection = sideOf(*node);
    const float dx = node->position().x - owner->position().x;
    const bool facingLeft = owner->scale().x < 0.0f;
    // Facing comes from the sign of the x scale, and a turn is forced only when the target is
    // behind: facing right with the target 5 to the left forces -1, facing left with it 5 to the
    // right forces 1, and otherwise 0 lifts any earlier force. A dx of 0 counts as left, as in
    // sideOf.
    if (!facingLeft && dx <= 0.0f)
        m_pilot->setForceOrientation(-1);
    else if (facingLeft && dx > 0.0f)
        m_pilot->setForceOrientation(1);
    else
        m_pilot->setForceOrientation(0);
    m_pilot->setIsRamming(true);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Cancelling before adding restarts the warning at its full length for each new target,
    // instead of keeping an older countdown.
    tasks->cancel(m_warningTask, false);
    tasks->addTask(m_settings.warningDuration, m_warningTask, false, false);
}

void Ram::startRamming()
{
    if (!m_pilot)
        return;
    // Clearing "isRamming" ends the buildupRam state, and the walk direction then starts the
    // charge towards the side stored by setTarget.
    m_pilot->setIsRamming(false);
    m_pilot->setWalkDirection(m_rammingDirection);
    Singleton<TaskManager>::instance()->addTask(m_settings.rammingDuration, m_rammingTask, false, false);
}

void Ram::checkTarget()
{
    Node* node = target();
    // The charge goes on only while the target is alive and on the side being run towards; the
    // task then schedules itself for another ramming time.
    if (node && sideOf(*node) == m_rammingDirection) {
        Singleton<TaskManager>::instance()->addTask(m_settings.rammingDuration, m_rammingTask, false, false);
        return;
    }
    if (m_pilot) {
        m_pilot->setWalkDirection(0);
        m_pilot->setIsRamming(false);
    }
    // With no target this leaves the ram standing; with a target on the other side it turns round
    // and starts a new warning.
    setTarget();
}

void Ram::onEnterNoticeBorder(void* fixture)
{
    Node* node = ramdetail::nodeOf(fixture);
    if (!node)
        return;
    m_target = node->handle;
    m_hasTarget = true;
    setTarget();
}

void Ram::onLeaveNoticeBorder(void*)
{
    // The pilot is left as it is: a running ram runs on.
    m_hasTarget = false;
    m_target = 0;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Both tasks are dropped, so no pending warning or check acts on the target that left.
    tasks->cancel(m_rammingTask, false);
    tasks->cancel(m_warningTask, false);
}

void Ram::onEnterRamBorder(void* fixture)
{
    Node* node = ramdetail::nodeOf(fixture);
    // Any node meeting the head is stunned, not only the target, but only while a target is held
    // and the pilot walks, that is during a charge.
    if (node && target() && m_pilot && m_pilot->walkDirection() != 0) {
        glm::vec2 away = node->position() - owner->position();
        const float length = glm::length(away);
        // On the ram's own spot there is no "away": push along the charge.
        away = length > 0.0f ? away / length : glm::vec2(static_cast<float>(m_rammingDirection), 0.0f);
        glm::vec2 push = away * ramdetail::kPushLength;
        node->sendEvent(LifeEvents::stunByEnvironment, &push);
    }
    // The ramming task is cancelled even when nobody was stunned, so no later check runs for this
    // charge.
    Singleton<TaskManager>::instance()->cancel(m_rammingTask, false);
}

} // namespace VarnelGames
