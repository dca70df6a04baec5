/*
 * Spawns template nodes on demand through spawn, or automatically through a repeating action that
 * runs a kept task and then waits interval seconds. Each spawn first prunes the handles of nodes
 * already gone. It then caps the count per step and the count alive, and places each new node at
 * the owner's position. With a lifetime, it also schedules a task on a file-level killer to
 * destroy the node. startSpawning always stops any earlier cycle first, and stopSpawning removes
 * the action before it cancels the task.
 */
#include "components/logic/Spawner.h"

#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/TemplateManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cfloat>

namespace VRN {

VRN_REGISTER_COMPONENT(Spawner, Component, UPDATE_NONE)

namespace {

// Lifetime tasks are bound to this, not to the spawner: they must still
// work, and never reach into a freed component, once the spawner is gone.
struct NodeKiller {
    // Goes by handle, so a node destroyed sooner is simply skipped.
    void kill(PoolHandle node) { Spawner::killNode(node); }
};
NodeKiller nodeKiller;

} // namespace

void Spawner::describe(ComponentRows<Spawner>& rows)
{
    rows.settings<&Spawner::m_settings>()
        .bind<&Settings::templateName>(PropertyType::objectName, "templateName")
        // Objects made at once, each a node of the template.
        .bind<&Settings::amount>(PropertyType::u32, "amount", "atMost=128")
        .bind<&Settings::interval>(PropertyType::f32, "interval")
        .bind<&Settings::lifeTime>(PropertyType::f32, "lifeTime");
}

void Spawner::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_action = ActionHandle();
        m_spawnTask = 0;
        m_hasSpawnTask = false;
        m_warnedStep = false;
        m_warnedAlive = false;
        m_spawned.clear();
    } else if (stage == INIT_DEF_APPLIED) {
        // Checked once the definition has filled the settings, before the level loads and spawning
        // can start.
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED) {
        // Room for all it may keep alive: spawning allocates no list.
        m_spawned.reserve(MaxAlive);
        // The cycle runs its task before its delay, so the first automatic spawn comes at once,
        // then one every interval.
        startSpawning();
    }
}

void Spawner::deInit()
{
    Component::deInit();
    stopSpawning();
}

void Spawner::startSpawning()
{
    stopSpawning();
    // Written as "not greater" so that a NaN interval also turns automatic spawning off, along
    // with 0 and negatives.
    if (!(m_settings.interval > FLT_EPSILON))
        return;
    // The task calls spawn(0, nullptr): amount objects, with no output list.
    auto* task = new Task2(this, &Spawner::spawn, 0u, static_cast<std::vector<Node*>*>(nullptr));
    m_spawnTask = task->handle();
    m_hasSpawnTask = true;
    // The task stays registered after each run: every cycle hands it over again.
    auto* cycle = new Actions::Sequence(new Actions::Task(m_spawnTask, false), new Actions::Delay(m_settings.interval),
                                        nullptr);
    auto* action = new Actions::RepeatForever(cycle);
    m_action = ActionHandle(action);
    Singleton<ActionManager>::instance()->runAction(action);
}

void Spawner::stopSpawning()
{
    // By handle: after killAll the address may already belong to another
    // action.
    Singleton<ActionManager>::instance()->removeAction(m_action);
    m_action = ActionHandle();
    if (m_hasSpawnTask) {
        Singleton<TaskManager>::instance()->cancel(m_spawnTask, true);
        m_hasSpawnTask = false;
        m_spawnTask = 0;
    }
}

void Spawner::spawn(uint32_t count, std::vector<Node*>* list)
{
    const uint32_t wanted = count ? count : m_settings.amount;
    NodeTemplate* nodeTemplate = Singleton<TemplateManager>::instance()->getNodeTemplateFor(
        {this, "templateName"}, m_settings.templateName, "nothing is spawned");
    if (!nodeTemplate)
        return;
    uint32_t n = wanted;
    // Example: asking for 200 gives 128, and only the first such request of this component logs.
    if (n > MaxPerStep) {
        if (!m_warnedStep) {
            m_warnedStep = true;
            VRN_COMPONENT_LOG(Warning, "%u objects asked for at once, more than %u; %u are spawned", wanted,
                              MaxPerStep, MaxPerStep);
        }
        n = MaxPerStep;
    }
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // Drops the handles of destroyed nodes, by lifetime or otherwise, so only living objects count
    // toward MaxAlive.
    m_spawned.erase(std::remove_if(m_spawned.begin(), m_spawned.end(),
                                   [nodes](PoolHandle node) { return !nodes->isValid(node); }),
                    m_spawned.end());
    // The min keeps the unsigned subtraction from wrapping. Example: 250 alive leaves room for 6,
    // so a request for 10 becomes 6.
    const uint32_t room = MaxAlive - std::min<uint32_t>(MaxAlive, static_cast<uint32_t>(m_spawned.size()));
    if (n > room) {
        if (!m_warnedAlive) {
            m_warnedAlive = true;
            VRN_COMPONENT_LOG(Warning, "%u of its objects would be alive at once, more than %u; %u are spawned",
                              static_cast<unsigned>(m_spawned.size()) + n, MaxAlive, room);
        }
        n = room;
    }
    // One reservation for the whole batch.
    if (list)
        list->reserve(list->size() + n);
    // Without an owner, objects appear at the origin.
    const glm::vec2 position = owner ? owner->position() : glm::vec2(0.0f);
    for (uint32_t i = 0; i < n; ++i) {
        Node* node = nodeTemplate->createObject(nullptr, nullptr);
        // A failed create ends the batch; the objects already made stay counted and listed.
        if (!node)
            return;
        // A physics body is moved through its model position. A plain node gets its position set
        // and its transform and bounding box marked dirty.
        if (auto* body = node->getComponent<Box2dBody>()) {
            body->setModelPosition(position);
        } else {
            node->setPosition(position);
            node->setDirty();
            node->setBoundingBoxDirty(true, true);
        }
        m_spawned.push_back(node->handle);
        if (list)
            list->push_back(node);
        if (m_settings.lifeTime > FLT_EPSILON) {
            // Bound to the file-level killer and carrying only the node's handle, so it does not
            // depend on the spawner being alive.
            auto* task = new Task1(&nodeKiller, &NodeKiller::kill, node->handle);
            Singleton<TaskManager>::instance()->addTask(m_settings.lifeTime, task->handle(), true, false);
        }
    }
}

void Spawner::killNode(PoolHandle node)
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    if (nodes->isValid(node))
        nodes->destroy(nodes->getNode(node), false);
}

} // namespace VRN
