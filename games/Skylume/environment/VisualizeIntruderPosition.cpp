/*
 * Drives a trigger volume's enter, stay and leave effects, spawned from the owner's Spawner
 * components of the named settings. onEnter and onLeave are connected to the owner's trigger once
 * the level has loaded, and m_stayEffects maps each intruder handle to its stay effect's handle.
 * update moves each stay effect to its intruder, sets its emission rate to the intruder's speed,
 * and starts or stops the owner's SoundEvent by the fastest one. On leave, a particle effect stops
 * emitting and a task destroys it later; an effect without particles is destroyed at once.
 */
#include "environment/VisualizeIntruderPosition.h"

#include "components/NodeEvents.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/logic/Spawner.h"
#include "components/logic/TriggerEvents.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <glm/geometric.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(VisualizeIntruderPosition, Component, UPDATE_8)

namespace {

// The trigger payload is read as a Box2dFixture; a null payload gives no node.
Node* intruderNode(void* fixture)
{
    auto* component = static_cast<Box2dFixture*>(fixture);
    return component ? component->owner : nullptr;
}

// The fading stay effect's end is bound to this, not to the component: it
// must still come when the volume itself is gone.
struct IntruderEffectKiller {
    // It goes through the static killNode, which checks the handle first, so a task that fires
    // after the effect is gone does nothing.
    void kill(PoolHandle node) { VisualizeIntruderPosition::killNode(node); }
};
// One namespace-scope instance serves every task, so it outlives any component that scheduled one.
IntruderEffectKiller intruderEffectKiller;

glm::vec2 intruderVelocity(const Node* node)
{
    const Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
    // A node without a body counts as still, so it never passes a positive threshold.
    return body ? body->velocity() : glm::vec2(0.0f);
}

} // namespace

void VisualizeIntruderPosition::describe(ComponentRows<VisualizeIntruderPosition>& rows)
{
    using V = VisualizeIntruderPosition;
    rows.settings<&V::m_settings>()
        .bind<&Settings::enterSpawnerName>(PropertyType::symbol, "enterSpawnerName")
        .bind<&Settings::velocityThresholdEnter>(PropertyType::f32, "velocityThresholdEnter",
                                                 "step=0.1 min=0 atLeast=0")
        .bind<&Settings::staySpawnerName>(PropertyType::symbol, "staySpawnerName");
    // The categories go through their setter, which turns them into bits.
    rows.bind<&Def::excludeCategoriesStay, &V::excludeCategoriesStay, &V::setExcludeCategoriesStay>(
        PropertyType::symbolArray, "excludeCategoriesStay");
    rows.settings<&V::m_settings>()
        .bind<&Settings::leaveSpawnerName>(PropertyType::symbol, "leaveSpawnerName")
        .bind<&Settings::velocityThresholdLeave>(PropertyType::f32, "velocityThresholdLeave",
                                                 "step=0.1 min=0 atLeast=0")
        .bind<&Settings::useVelocityDependence>(PropertyType::boolType, "useVelocityDependence",
                                                "use velocitiy dependence on/off")
        .bind<&Settings::minVelocity>(PropertyType::f32, "minVelocity", "minimum velocity atLeast=0");
}

void VisualizeIntruderPosition::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Cleared on allocation so that a reused slot holds no mapping left from an earlier level.
        m_stayEffects.clear();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<VisualizeIntruderPosition, &VisualizeIntruderPosition::onEnter>(this, path, TriggerEvents::enter);
        NodeEvents::connect<VisualizeIntruderPosition, &VisualizeIntruderPosition::onLeave>(this, path, TriggerEvents::leave);
    }
}

void VisualizeIntruderPosition::deInit()
{
    NodeEvents::disconnectAll(this);
    m_stayEffects.clear();
    Component::deInit();
}

void VisualizeIntruderPosition::setExcludeCategoriesStay(const std::vector<const char*>& names)
{
    m_settings.excludeCategoriesStay = names;
    // The mask from Box2dManager::collisionCategory is what onEnter tests each entering fixture's
    // category bits against.
    m_excludeCategoryBits = Singleton<Box2dManager>::instance()->collisionCategory(names);
}

PoolHandle VisualizeIntruderPosition::spawnAtPosition(const char* spawnerName, const Node* node)
{
    // Returns 0 when there is no owner, node or name, when the owner has no spawner of that name,
    // or when the spawn yielded no node.
    if (!owner || !node || !spawnerName)
        return 0;
    auto* spawner = static_cast<Spawner*>(owner->getComponentBySymbol(Spawner::_info.id, spawnerName, false));
    if (!spawner)
        return 0;
    // m_spawned is reused as the spawner's output list, so it is cleared before each spawn; only
    // its first node is used.
    m_spawned.clear();
    spawner->spawn(1, &m_spawned);
    if (m_spawned.empty() || !m_spawned.front())
        return 0;
    Node* effect = m_spawned.front();
    effect->setPosition(node->position());
    effect->setDirty();
    // The position is set directly, so the node and its bounding box are marked dirty for the
    // change to take effect.
    effect->setBoundingBoxDirty(true, true);
    return effect->handle;
}

void VisualizeIntruderPosition::killNode(PoolHandle node)
{
    // Destroys only a handle the NodeManager still reports as valid, so a stale handle is ignored.
    NodeManager* nodes = Singleton<NodeManager>::instance();
    if (nodes->isValid(node))
        nodes->destroy(nodes->getNode(node), false);
}

void VisualizeIntruderPosition::spawnIfFast(const char* spawnerName, float threshold, const Node* node)
{
    if (!spawnerName)
        return;
    // A threshold of 0 or less spawns at any speed; otherwise the speed must exceed it. For
    // example, threshold 5 and velocity (3, 4) give length 5, which is not above, so nothing
    // spawns.
    if (threshold > 0.0f && !(glm::length(intruderVelocity(node)) > threshold))
        return;
    spawnAtPosition(spawnerName, node);
}

void VisualizeIntruderPosition::onEnter(void* fixture)
{
    Node* node = intruderNode(fixture);
    if (!node || !owner)
        return;
    spawnIfFast(m_settings.enterSpawnerName, m_settings.velocityThresholdEnter, node);
    // The enter effect's spawning may have ended the intruder.
    if (!Singleton<NodeManager>::instance()->isValid(node->handle) || !m_settings.staySpawnerName)
        return;
    // A fixture whose category bits share any bit with the exclude mask gets no stay effect; while
    // the mask is 0, as before any categories are set, none is excluded.
    auto* own = static_cast<Box2dFixture*>(fixture);
    if ((own->collisionCategoryBits() & m_excludeCategoryBits) != 0)
        return;
    auto* spawner =
        static_cast<Spawner*>(owner->getComponentBySymbol(Spawner::_info.id, m_settings.staySpawnerName, false));
    if (!spawner)
        return;
    m_spawned.clear();
    // The stay effect is not placed here; update moves it to the intruder each tick.
    spawner->spawn(1, &m_spawned);
    if (m_spawned.empty() || !m_spawned.front())
        return;
    // A second enter of one node replaces nothing: its first effect goes on.
    m_stayEffects.emplace(node->handle, m_spawned.front()->handle);
}

void VisualizeIntruderPosition::onLeave(void* fixture)
{
    Node* node = intruderNode(fixture);
    if (!node || !owner)
        return;
    // The leave effect spawns even for an intruder that has no stay effect, such as one excluded
    // by category.
    spawnIfFast(m_settings.leaveSpawnerName, m_settings.velocityThresholdLeave, node);
    auto entry = m_stayEffects.find(node->handle);
    if (entry == m_stayEffects.end())
        return;
    const PoolHandle effectHandle = entry->second;
    // The entry is erased before the effect is handled, so a second leave for the same node finds
    // nothing.
    m_stayEffects.erase(entry);
    Node* effect = Singleton<NodeManager>::instance()->getNode(effectHandle);
    if (!effect)
        return;
    auto* particles = effect->getComponent<ParticleSystem>();
    if (!particles) {
        killNode(effectHandle);
        return;
    }
    // Disabling stops new particles while the node stays, so the particles already emitted can
    // finish.
    particles->setEnabled(false);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // The delay is lifetime plus lifetimeRange, e.g. 2 + 0.5 gives 2.5. The task is added only if
    // its handle is valid.
    const PoolHandle task = (new Task1(&intruderEffectKiller, &IntruderEffectKiller::kill, effectHandle))->handle();
    if (tasks->isValid(task))
        tasks->addTask(particles->settings().lifetime + particles->settings().lifetimeRange, task, true, false);
}

void VisualizeIntruderPosition::update(UpdateStage)
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    glm::vec2 maxVelocity(0.0f);
    // erase returns the next iterator, so entries with a vanished node are removed during the
    // walk.
    for (auto it = m_stayEffects.begin(); it != m_stayEffects.end();) {
        Node* intruder = nodes->getNode(it->first);
        Node* effect = nodes->getNode(it->second);
        if (!intruder || !effect) {
            // Either went meanwhile: a surviving effect fades out on its own.
            if (effect)
                if (auto* particles = effect->getComponent<ParticleSystem>())
                    particles->setEnabled(false);
            it = m_stayEffects.erase(it);
            continue;
        }
        effect->setPosition(intruder->position());
        effect->setDirty();
        const glm::vec2 v = intruderVelocity(intruder);
        const float speed = glm::length(v);
        // maxVelocity keeps the vector of the fastest intruder; only its length is used after the
        // loop.
        if (speed > glm::length(maxVelocity))
            maxVelocity = v;
        if (m_settings.useVelocityDependence)
            if (auto* particles = effect->getComponent<ParticleSystem>())
                particles->setEmissionRate(speed);
        ++it;
    }
    // With no stay effects, maxVelocity stays 0, so the sound is stopped whenever minVelocity is
    // above 0.
    if (!m_settings.useVelocityDependence || !owner)
        return;
    if (auto* sound = owner->getComponent<SoundEvent>()) {
        // With minVelocity 5, a fastest speed of 4 stops the sound; a speed of 5 or more starts
        // it, and only if it is not already playing.
        if (m_settings.minVelocity > glm::length(maxVelocity)) {
            if (sound->isPlaying())
                sound->stop();
        } else if (!sound->isPlaying()) {
            sound->play(1.0f);
        }
    }
}

} // namespace VarnelGames
