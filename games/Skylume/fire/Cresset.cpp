#include "fire/Cresset.h"

#include "bird/PlayableCharacter.h"
#include "fire/Burnable.h"
#include "session/SessionManager.h"
#include "life/SpawnPoint.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Cresset, Torch, UPDATE_512)

void Cresset::describe(ComponentRows<Cresset>&) {}

namespace {

// A match by its flag, or by the mode the menus chose when the arena loads
// before the flag is raised.
bool cressetInMatch()
{
    const SessionManager* session = Singleton<SessionManager>::instance();
    return session->isMultiplayer || session->mode == SessionManager::Match;
}

void writeOwn(Node* node, const char* type, const char* property, const void* value)
{
    if (Component* component = node->getComponent(type, nullptr, true))
        if (PropertyBase* row = component->getProperty(property))
            row->setValue(component, value);
}

} // namespace

void Cresset::init(void* data, InitStage stage)
{
    Torch::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_removeTask = TaskManager::invalidHandle;
    } else if (stage == INIT_DEF_APPLIED) {
        // Whatever the definition says, a cresset starts out.
        setIsBurning(false);
    } else if (stage == INIT_TREE_BUILT && owner) {
        showBurningState();
        if (!cressetInMatch()) {
            const bool no = false;
            const glm::vec2 soon(0.1f, 0.1f);
            writeOwn(owner, "IntervalIgnite", "igniteAtStartup", &no);
            writeOwn(owner, "IntervalIgnite", "timeTillReignitionRange", &soon);
        } else if (auto* spawn = owner->getComponent<SpawnPoint>()) {
            // Off the list now; the component itself goes once the node's
            // components are no longer being walked.
            spawn->withdraw();
            if (m_removeTask == TaskManager::invalidHandle) {
                m_removeTask = (new Task0(this, &Cresset::removeSpawnPoint))->handle();
                Singleton<TaskManager>::instance()->addTask(0.0f, m_removeTask, true, false);
            }
        }
    }
}

void Cresset::deInit()
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    if (tasks->isValid(m_removeTask))
        tasks->kill(m_removeTask);
    m_removeTask = TaskManager::invalidHandle;
    Torch::deInit();
}

void Cresset::removeSpawnPoint()
{
    m_removeTask = TaskManager::invalidHandle;
    if (owner)
        owner->removeComponent("SpawnPoint");
}

void Cresset::objectInFire(void* data)
{
    auto* node = static_cast<Node*>(data);
    const bool match = cressetInMatch();
    // Outside a match the bowl is the player's checkpoint, where the bird
    // rests and comes back; it is no hazard to that bird.
    if (!match && node && owner && owner->getComponent<SpawnPoint>() && node->getComponent<PlayableCharacter>())
        return;
    // In a match the bowl spends its fire on the first thing it lights.
    if (inflameObject(node) && match && owner)
        if (auto* burnable = owner->getComponent<Burnable>())
            burnable->setBurning(false);
}

} // namespace VarnelGames
