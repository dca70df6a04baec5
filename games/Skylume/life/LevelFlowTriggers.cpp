/*
 * Level-flow components driven by trigger events. LoadLevel schedules a delayed level load when a
 * playable bird enters. It first records in the session the shard the bird carries, the arrival
 * trigger's name and the bird's height. LoadLevelCamera keeps the active cameras, apart from the
 * director's, on one side of a "cameraBorder" child. SkydiveTrigger writes a bird's
 * "isAboveClouds" property on entry or leave. Teleporter moves a player bird, and any shard it
 * holds, to a point or to a named node's position. It checks that destination once at level load,
 * refusing its own node and chains that lead back to it.
 */
#include "life/LevelFlowTriggers.h"
#include "components/logic/TriggerEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "bird/PlayerInput.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/Shard.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(LoadLevel, Component, 0)
VRN_REGISTER_COMPONENT(LoadLevelCamera, Component, UPDATE_128)
VRN_REGISTER_COMPONENT(SkydiveTrigger, Component, 0)
VRN_REGISTER_COMPONENT(Teleporter, Component, 0)

namespace {

// Seconds between a bird's entry into a LoadLevel trigger and the load itself.
constexpr float kLoadDelay = 0.6f;

TaskManager* flowTasks()
{
    return Singleton<TaskManager>::instance();
}

// A player's bird: a node with a player input, looked up by the type's
// fixed name.
bool isPlayerBird(const Node* node)
{
    // The component is looked up by its fixed symbol, so a node with a player input component
    // counts as a player's bird.
    return node && node->getComponentBySymbol(FixedSymbolize("PlayerInput"));
}

} // namespace

// Every trigger handler here receives a Box2dFixture and works on the node that owns it.
Node* triggeringNode(void* fixture)
{
    return fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
}

// ---- LoadLevel ----

void LoadLevel::describe(ComponentRows<LoadLevel>& rows)
{
    rows.settings<&LoadLevel::m_settings>()
        .bind<&Settings::levelName>(PropertyType::string, "levelName")
        .bind<&Settings::targetTriggerName>(PropertyType::string, "targetTriggerName");
}

void LoadLevel::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_joined = nullptr;
        // The handle is reset so that the level-loaded stage creates the task only once.
        m_loadTask = TaskManager::invalidHandle;
    } else if (stage == INIT_TREE_BUILT) {
        // rejoin records the connection in m_joined; deInit passes nullptr to undo it.
        NodeEvents::rejoin<LoadLevel, &LoadLevel::onEnter>(this, m_joined, TriggerEvents::enter);
    } else if (stage == INIT_LEVEL_LOADED && m_loadTask == TaskManager::invalidHandle) {
        // The task is only created here; onEnter schedules it, and deInit kills it.
        m_loadTask = (new Task0(this, &LoadLevel::load))->handle();
    }
}

void LoadLevel::deInit()
{
    NodeEvents::rejoin<LoadLevel, &LoadLevel::onEnter>(this, m_joined, nullptr);
    if (flowTasks()->isValid(m_loadTask))
        flowTasks()->kill(m_loadTask);
    m_loadTask = TaskManager::invalidHandle;
    Component::deInit();
}

void LoadLevel::onEnter(void* node)
{
    Node* bird = triggeringNode(node);
    // Only an active exit reacts, and only to a node with a PlayableCharacter.
    if (!active() || !bird || !bird->getComponent<PlayableCharacter>() || !owner)
        return;
    // One load per entry: entries while it is pending change nothing.
    if (!flowTasks()->isValid(m_loadTask) || flowTasks()->isPending(m_loadTask))
        return;
    // Checked on entry, so a bad name is logged and nothing is scheduled or written to the
    // session.
    if (!leadsToLevel()) {
        VRN_COMPONENT_LOG(Warning, "\"levelName\" \"%.64s\" is no level of the mode \"%s\"; the exit stays shut",
                          m_settings.levelName.c_str(), currentGroup());
        return;
    }
    SessionManager* session = Singleton<SessionManager>::instance();
    // The shard the bird holds goes with it into the next level; anything
    // else it holds stays here.
    const Shard* carried = nullptr;
    // Only a held Grabable whose owner has a Shard is carried; otherwise the carried shard is set
    // to null.
    if (const Grabber* grabber = bird->getComponent<Grabber>(); grabber && grabber->hasTarget())
        if (const Grabable* held = grabber->target(); held && held->owner)
            carried = held->owner->getComponent<Shard>();
    session->setCarriedShard(carried);
    // A fixed symbol: the name must outlive this level's symbols for the next one.
    const std::string& arrival = m_settings.targetTriggerName;
    // An empty name stores null, which leaves no arrival trigger named.
    session->arrivalNodeName = arrival.empty() ? nullptr : FixedSymbolize(arrival.c_str());
    // The bird's height in the exit's local frame. For example, a bird 2 units above an unrotated,
    // unscaled exit gives 2.
    session->arrivalHeight = owner->globalToLocal(bird->worldPosition()).y;
    flowTasks()->addTask(kLoadDelay, m_loadTask, false, false);
    // Raised at once, before the delayed load runs.
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::loadLevel, this);
}

const char* LoadLevel::currentGroup()
{
    const LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
    // "Campaign" is used when no level is current or the current level has no group.
    return current && current->group ? current->group : "Campaign";
}

bool LoadLevel::leadsToLevel() const
{
    if (m_settings.levelName.empty())
        return false;
    // "<group>.<level>" has room for 127 characters; a longer one is no name.
    const char* group = currentGroup();
    char full[128];
    // snprintf returns the full length it would have written, so 128 or more means
    // "<group>.<level>" was cut off.
    const int length = std::snprintf(full, sizeof full, "%s.%s", group, m_settings.levelName.c_str());
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof full)
        return false;
    const char* name = FindFixedSymbol(m_settings.levelName.c_str());
    const std::vector<const char*>* levels = Singleton<GameStateManager>::instance()->levelsOfGroup(group);
    // std::find compares pointers, so the name matches only as the same fixed symbol that the
    // group's list holds.
    return name && levels && std::find(levels->begin(), levels->end(), name) != levels->end();
}

void LoadLevel::load()
{
    GameStateManager* game = Singleton<GameStateManager>::instance();
    const char* group = currentGroup();
    // An empty name, or a load that reports failure, is logged; nothing else happens.
    if (m_settings.levelName.empty() || !game->loadLevel(group, m_settings.levelName.c_str()))
        VRN_COMPONENT_LOG(Warning, "no level \"%s\" in the mode \"%s\"; the exit leads nowhere",
                          m_settings.levelName.c_str(), group);
}

// ---- LoadLevelCamera ----

void LoadLevelCamera::describe(ComponentRows<LoadLevelCamera>& rows)
{
    rows.settings<&LoadLevelCamera::m_settings>()
        .bind<&Settings::useZoom>(PropertyType::boolType, "useZoom")
        .bind<&Settings::targetZoom>(PropertyType::f32, "targetZoom")
        .bind<&Settings::zoomSpeed>(PropertyType::f32, "zoomSpeed", "atLeast=0");
}

void LoadLevelCamera::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_inside = false;
        m_border = nullptr;
        m_enterJoined = nullptr;
        m_leaveJoined = nullptr;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Only a direct child counts; a deeper node found by the path is dropped.
        m_border = owner->getChildByPath("cameraBorder");
        if (m_border && m_border->parent() != owner)
            m_border = nullptr;
        if (!m_border)
            VRN_COMPONENT_LOG(Warning, "no child \"cameraBorder\"; the cameras are not held at this exit");
        // The border's local x decides the side: negative means the cameras are held to its right.
        m_borderOnLeft = m_border && m_border->position().x < 0.0f;
        NodeEvents::rejoin<LoadLevelCamera, &LoadLevelCamera::onEnter>(this, m_enterJoined, TriggerEvents::enter);
        NodeEvents::rejoin<LoadLevelCamera, &LoadLevelCamera::onLeave>(this, m_leaveJoined, TriggerEvents::leave);
    }
}

void LoadLevelCamera::deInit()
{
    NodeEvents::rejoin<LoadLevelCamera, &LoadLevelCamera::onEnter>(this, m_enterJoined, nullptr);
    NodeEvents::rejoin<LoadLevelCamera, &LoadLevelCamera::onLeave>(this, m_leaveJoined, nullptr);
    m_border = nullptr;
    Component::deInit();
}

void LoadLevelCamera::update(UpdateStage)
{
    // Nothing moves until m_inside is set or when there is no border.
    if (!m_inside || !m_border)
        return;
    RenderManager* render = Singleton<RenderManager>::instance();
    const Camera2D* directors = render->directorsCam();
    const float b = m_border->worldPosition().x;
    for (Camera2D* camera : render->activeCameras()) {
        if (!camera || camera == directors)
            continue;
        glm::vec2 centre = camera->position();
        const float h = camera->halfExtent().x;
        // With the border on the left, the centre is kept at b + h or more. For example, b = 10, h
        // = 5 and centre 12 give 15. On the right it is kept at b - h or less, so a centre of 8
        // becomes 5.
        const float x = m_borderOnLeft ? std::max(centre.x, b + h) : std::min(centre.x, b - h);
        // A camera already on the allowed side, or a non-finite result, is left as it is.
        if (x == centre.x || !std::isfinite(x))
            continue;
        centre.x = x;
        camera->setPosition(centre);
    }
}

// ---- SkydiveTrigger ----

void SkydiveTrigger::describe(ComponentRows<SkydiveTrigger>& rows)
{
    rows.settings<&SkydiveTrigger::m_settings>()
        .bind<&Settings::isEnterArea>(PropertyType::boolType, "isEnterArea");
}

void SkydiveTrigger::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_joined = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        // An entry area only sets the flag, an exit area only clears it.
        if (m_settings.isEnterArea)
            NodeEvents::rejoin<SkydiveTrigger, &SkydiveTrigger::onEnter>(this, m_joined, TriggerEvents::enter);
        else
            NodeEvents::rejoin<SkydiveTrigger, &SkydiveTrigger::onLeave>(this, m_joined, TriggerEvents::leave);
    }
}

void SkydiveTrigger::deInit()
{
    NodeEvents::rejoin<SkydiveTrigger, &SkydiveTrigger::onEnter>(this, m_joined, nullptr);
    Component::deInit();
}

void SkydiveTrigger::setAboveClouds(Node* bird, bool above)
{
    if (!bird)
        return;
    // The component and its property are found by name and written through the generic property,
    // so a bird without them is skipped.
    if (Component* fold = bird->getComponent("BirdFoldMovement", nullptr, true))
        if (PropertyBase* property = fold->getProperty("isAboveClouds"))
            property->setValue(fold, &above);
}

void SkydiveTrigger::onEnter(void* node) { setAboveClouds(triggeringNode(node), true); }

void SkydiveTrigger::onLeave(void* node) { setAboveClouds(triggeringNode(node), false); }

// ---- Teleporter ----

void Teleporter::describe(ComponentRows<Teleporter>& rows)
{
    // The destination node is bound by symbol; setting it runs setDestinationNode.
    rows.bind<&Def::destinationNode, &Teleporter::destionationNode, &Teleporter::setDestinationNode>(
            PropertyType::symbol, "destinationNode");
    rows.settings<&Teleporter::m_settings>()
        .bind<&Settings::destination>(PropertyType::V2f, "destination");
}

void Teleporter::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_enterJoined = nullptr;
        m_idle = false;
    } else if (stage == INIT_LEVEL_LOADED) {
        // Every node exists now: the named one wins over the point.
        checkDestination();
        NodeEvents::rejoin<Teleporter, &Teleporter::onEnter>(this, m_enterJoined, TriggerEvents::enter);
    }
}

// Sets m_idle, which onEnter checks. It is true for a node that is the teleporter's own, for a
// chain leading back to it, or for a non-finite point.
void Teleporter::checkDestination()
{
    m_idle = false;
    if (m_settings.destinationNode) {
        const Node* node = Node::find(m_settings.destinationNode);
        if (!node) {
            VRN_COMPONENT_LOG(Warning, "\"destinationNode\" \"%s\" names no node; the point \"destination\" (%g, %g) "
                                       "is used",
                              m_settings.destinationNode, static_cast<double>(m_settings.destination.x),
                              static_cast<double>(m_settings.destination.y));
        } else if (node == owner) {
            // The bird would land in its own trigger again.
            VRN_COMPONENT_LOG(Warning, "\"destinationNode\" \"%s\" is the teleporter's own node; it moves nothing",
                              m_settings.destinationNode);
            m_idle = true;
            return;
        } else {
            // A bird landing on another teleporter is sent on; a ring of them
            // would pass it around in every step.
            const Node* at = node;
            // The chain is followed for at most 64 hops. For example, A to B with B to A is
            // refused at the first hop, while a ring B to C to B that never returns here stops at
            // the cap.
            for (int hops = 0; hops < 64 && at; ++hops) {
                const Teleporter* next = at->getComponent<Teleporter>();
                if (!next || !next->m_settings.destinationNode)
                    break;
                const Node* following = Node::find(next->m_settings.destinationNode);
                if (following == owner) {
                    VRN_COMPONENT_LOG(Warning, "\"destinationNode\" \"%s\" leads back to this teleporter through "
                                               "\"%s\"; it moves nothing",
                                      m_settings.destinationNode, next->m_settings.destinationNode);
                    m_idle = true;
                    return;
                }
                at = following;
            }
            // The named node's position replaces the configured point.
            m_settings.destination = node->position();
        }
    }
    if (!std::isfinite(m_settings.destination.x) || !std::isfinite(m_settings.destination.y)) {
        VRN_COMPONENT_LOG(Warning, "\"destination\" (%g, %g) is not finite; it moves nothing",
                          static_cast<double>(m_settings.destination.x), static_cast<double>(m_settings.destination.y));
        m_idle = true;
    }
}

void Teleporter::deInit()
{
    NodeEvents::rejoin<Teleporter, &Teleporter::onEnter>(this, m_enterJoined, nullptr);
    Component::deInit();
}

void Teleporter::setDestinationNode(const char* name)
{
    // An empty or null name clears the node, so the point is used.
    m_settings.destinationNode = name && *name ? Symbolize(name) : nullptr;
    // Before the level is loaded its nodes may not exist yet: the check
    // waits for them.
    if (initStage >= INIT_LEVEL_LOADED)
        checkDestination();
}

void Teleporter::onEnter(void* fixture)
{
    Node* bird = triggeringNode(fixture);
    // Only a player's bird on a teleporter that is not idle is moved.
    if (m_idle || !isPlayerBird(bird))
        return;
    Grabber* grabber = bird->getComponent<Grabber>();
    Shard* shard = nullptr;
    if (grabber && grabber->hasTarget()) {
        if (const Grabable* held = grabber->target(); held && held->owner)
            shard = held->owner->getComponent<Shard>();
        // The held target is released before the jump; a shard among them is grabbed again at the
        // destination.
        grabber->releaseTarget();
    }
    // The contrail is hidden while the body jumps and shown again afterwards.
    bird->sendEvent(BirdEvents::hideContrail, this);
    if (Box2dBody* body = bird->getComponent<Box2dBody>()) {
        // The bird arrives at rest at the destination.
        body->setVelocity({0.0f, 0.0f});
        body->setModelPosition(m_settings.destination);
    } else {
        VRN_COMPONENT_LOG(Warning, "the bird \"%s\" has no physics body; it is not moved", bird->pathName());
    }
    // The shard is moved to the same point and grabbed again with a zero offset.
    if (shard && grabber) {
        Box2dBody* shardBody = shard->owner->getComponent<Box2dBody>();
        Grabable* grabable = shard->owner->getComponent<Grabable>();
        if (shardBody) {
            shardBody->setVelocity({0.0f, 0.0f});
            shardBody->setModelPosition(m_settings.destination);
        }
        if (grabable)
            grabber->grabTarget(grabable, {0.0f, 0.0f}, false);
    }
    bird->sendEvent(BirdEvents::showContrail, this);
}

} // namespace VarnelGames
