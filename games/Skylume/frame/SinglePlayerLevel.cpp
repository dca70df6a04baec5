/*
 * Runs a one-bird campaign level on top of the shared level. On entry it sets the session to
 * campaign mode and hooks the bird's death, damage and heal events and the pedestal events. It
 * also finds the HUD, drop zones, shards and pedestal nodes. Once the level has started, it places
 * the bird at its arrival node and brings along the shard it carried. A death either schedules a
 * load of the configured pedestal level or restores the bird where it is. A full pedestal starts a
 * merge whose events chain mergeFinished, a gamma flash, areaFinished and a delayed load of the
 * next level.
 */
#include "frame/SinglePlayerLevel.h"
#include "frame/FrameEvents.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"
#include "hud/ShardProgressCircle.h"
#include "life/LevelFlowTriggers.h"
#include "life/SpawnPoint.h"

#include "Varnel.h"
#include "components/actions/NodeActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/ControlCamera.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationController.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/actions/PropertyActions.h"
#include "core/gameManagement/GameEvents.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "graphics/actions/CameraActions.h"
#include "input/InputManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace VarnelGames {

namespace {

// Half a turn in radians: the rotation turnModel gives a model that must face the other way.
constexpr float kHalfTurn = 3.14159265f;

// Turns a whole model about its root to the angle: the bodies below follow
// as parts of the root's node, as a move of the model takes them along.
void turnModel(VRN::Box2dBody& body, float angle)
{
    VRN::Node* root = body.owner;
    // Only a root is turned; a body with no owner, or whose owner has a parent, is left as it is.
    if (!root || root->parent())
        return;
    // The rotation is set only between buildHierarchy and flattenHierarchy, while the bodies hang
    // under the root. The final call writes the bodies' resulting transforms back to their nodes.
    body.buildHierarchy();
    root->setRotation(angle);
    body.adaptToNodeTransformation(true, false);
    body.flattenHierarchy();
    body.updateNodeTransformation();
}

// Emits a global event when a sequence reaches it.
class CampaignEvent : public VRN::Actions::Oneshot {
public:
    // Stores the name pointer, not its characters, so the name must stay valid until the action
    // fires.
    CampaignEvent(const char* name, void* data)
        : m_name(name)
        , m_data(data)
    {
    }
    // Emits the named global event with the stored data at the moment the sequence reaches this
    // step.
    void trigger() override { VRN::Singleton<VRN::EventManager>::instance()->emitEvent(m_name, m_data); }

private:
    const char* m_name;
    void* m_data;
};

// Settles the pedestal's ring once the merge has run, if the ring still exists.
class FinalizeRing : public VRN::Actions::Oneshot {
public:
    // Holds a pool handle rather than a pointer and resolves it only when the action fires. A
    // handle that no longer resolves, such as the 0 passed when no circle was found, skips
    // finalize.
    explicit FinalizeRing(VRN::PoolHandle circle)
        : m_circle(circle)
    {
    }
    void trigger() override
    {
        if (auto* circle = static_cast<ShardProgressCircle*>(
                VRN::Singleton<VRN::ComponentManager>::instance()->resolveHandle(m_circle)))
            circle->finalize();
    }

private:
    VRN::PoolHandle m_circle;
};

VRN::Node* campaignNode(const char* name)
{
    return VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
}

// Finds a direct child by symbol. A null node, or a name that FindSymbol does not know, gives null
// without searching.
VRN::Node* campaignChild(VRN::Node* node, const char* name)
{
    const char* symbol = VRN::FindSymbol(name);
    return node && symbol ? node->getChildBySymbol(symbol, false) : nullptr;
}

// As campaignChild, but the search covers the whole subtree.
VRN::Node* campaignDescendant(VRN::Node* node, const char* name)
{
    const char* symbol = VRN::FindSymbol(name);
    return node && symbol ? node->getChildBySymbol(symbol, true) : nullptr;
}

// Data the campaign needs from its environments: missing, it is logged once
// per entry and its part left out.
VRN::Node* campaignRequired(VRN::Node* node, const char* what)
{
    // Passes the node through unchanged and only logs when it is null, so a lookup can be wrapped
    // inline.
    if (!node)
        VRN_LOG(Warning, "SinglePlayerLevel: no node %s; its part of the campaign is left out", what);
    return node;
}

VRN::ConfigurationManager* campaignConfig()
{
    return VRN::Singleton<VRN::ConfigurationManager>::instance();
}

// Reads a float from the "areaChangeEffects" section of the configuration; the merge timings and
// the next-level delay come from it.
float campaignAreaValue(const char* key)
{
    return campaignConfig()->getValue<float>(key, "areaChangeEffects");
}

SessionManager* campaignSession()
{
    return VRN::Singleton<SessionManager>::instance();
}

// Activates the icon before setting its frame, so an icon that showShardHUD hid earlier shows
// again; a null icon is skipped.
void campaignShowFrame(VRN::Node* icon, uint32_t frame)
{
    if (!icon)
        return;
    icon->setActive(true);
    if (auto* sprite = icon->getComponent<VRN::SpriteRenderer>())
        sprite->setFrame(frame);
}

// Gathers every component with T's type id and casts each down. out is cleared first, so a call
// replaces its contents rather than appending.
template <class T>
void campaignComponents(std::vector<T*>& out)
{
    std::vector<VRN::Component*> found;
    VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(found, T::_info.id);
    out.clear();
    for (VRN::Component* component : found)
        out.push_back(static_cast<T*>(component));
}

} // namespace

SinglePlayerLevel::SinglePlayerLevel(const std::vector<const char*>& environments)
    : SkylumeLevel(environments)
{
    // The "Campaign" group is what onDeath checks the pedestal level against and what
    // loadPedestalLevel loads within.
    group = VRN::FixedSymbolize("Campaign");
}

// Wraps a member function as a task and records its handle so onExit can kill it. The task is only
// scheduled later, by addTask.
VRN::PoolHandle SinglePlayerLevel::makeTask(void (SinglePlayerLevel::*method)())
{
    VRN::PoolHandle task = (new VRN::Task0(this, method))->handle();
    m_tasks.push_back(task);
    return task;
}

VRN::Node* SinglePlayerLevel::birdNode() const
{
    // The campaign bird is whatever the session has registered as character 0; null when there is
    // none.
    PlayableCharacter* bird = campaignSession()->getPlayableCharacter(0);
    return bird ? bird->owner : nullptr;
}

void SinglePlayerLevel::onEnter()
{
    VRN::Singleton<VRN::InputManager>::instance()->registerGamepad();
    SessionManager* s = campaignSession();
    // These campaign settings are written before SkylumeLevel::onEnter, which clears the session,
    // seats the birds from participants and starts the session.
    s->isMultiplayer = false;
    s->maxPlayers = 1;
    s->ruridurMode = false;
    s->mode = SessionManager::Campaign;
    s->participants[0] = 0;
    lost = false;
    m_merging = false;
    // The clock is reset to normal speed on entry, since onLoose and bullet time change the time
    // scale.
    if (auto* engine = dynamic_cast<VRN::Varnel*>(VRN::GameClock::get()))
        engine->setTimeScale(1.0f);

    SkylumeLevel::onEnter();

    // Both tasks are made once per entry and scheduled only on demand; onExit kills whichever are
    // still valid.
    m_pedestalTask = makeTask(&SinglePlayerLevel::loadPedestalLevel);
    m_nextLevelTask = makeTask(&SinglePlayerLevel::loadNextLevel);

    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    events->registerEvent(VRN::GameEvents::jumpToNext)->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::jumpToNextSpawnPoint>(this);
    events->registerEvent(VRN::GameEvents::jumpToPrevious)
        ->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::jumpToPreviousSpawnPoint>(this);
    // Death, damage and heal events are connected on the bird's own path, so only this bird's
    // events reach these handlers.
    VRN::Node* bird = birdNode();
    if (bird) {
        const char* path = bird->pathName();
        events->registerEvent(path, BirdEvents::enterDead)
            ->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onDeath>(this);
        events->registerEvent(path,
                LifeEvents::damaged)->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onDamaged>(this);
        events->registerEvent(path,
                              LifeEvents::healed)->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onHealed>(this);
    } else {
        VRN_LOG(Warning, "SinglePlayerLevel: level \"%s\" has no bird of character 0; nothing is played",
                name ? name : "");
    }
    // The bird starts with the health the session kept, which onDamaged updates whenever the
    // health changes.
    setBirdHealth(s->stats[0].health);

    VRN::Node* container = campaignRequired(campaignNode("HUDContainer"), "\"HUDContainer\"");
    // A missing "HUDContainer" or "HUD" leaves hudNode null; the heart and shard HUD methods then
    // find no icons and draw nothing.
    hudNode = container ? campaignRequired(campaignChild(container, "HUD"), "\"HUD\" under \"HUDContainer\"") : nullptr;
    VRN::Node* label = container ? campaignChild(container, "HUDDebugLabel") : nullptr;
    debugLabel = label ? label->getComponent<VRN::BitmapFontLabel>() : nullptr;
    if (label)
        label->setActive(false);

    std::vector<ShardDropZone*> dropZones;
    campaignComponents(dropZones);
    // Room is reserved for the whole exit pool once here, so setExitsActive later fills m_exits
    // without allocating.
    if (const VRN::IComponentPool* exits =
            VRN::Singleton<VRN::ComponentManager>::instance()->pool(LoadLevel::_info.id))
        m_exits.reserve(static_cast<std::size_t>(exits->capacity()));
    // Remembered for levelStarted: with a drop zone, placeArrival leaves "player1startPosition"
    // where it is.
    m_hasDropZone = !dropZones.empty();
    campaignComponents(levelShards);
    showHeartHUD();

    daytimeNode = campaignNode("daytime");
    postprocessing = campaignNode("postprocessing");
    // Resolved once per entry; onMergeFinished falls back to a plain delay when this is null.
    m_flashGamma = postprocessing ? VRN::Singleton<VRN::PropertyReferenceManager>::instance()->get(
                                        postprocessing, "Exposure", "gamma", ::Symbols::temp)
                                  : nullptr;
    // The first drop zone's node serves as the pedestal and its "progressCircle" is searched
    // anywhere beneath it. Without a drop zone both stay null, and onPedestalFull then refuses to
    // merge.
    pedestalNode = dropZones.empty() ? nullptr : dropZones.front()->owner;
    progressCircleNode = campaignDescendant(pedestalNode, "progressCircle");
    playerCage = campaignNode("playerCage");
    // The cage starts hidden; onPedestalFull shows it for the merge.
    if (playerCage)
        playerCage->setActive(false);

    // pedestalActive and pedestalInactive are disconnected by name in onExit; the base onExit also
    // drops every connection this level holds.
    events->registerEvent(GrabEvents::pedestalFull)
        ->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onPedestalFull>(this);
    events->registerEvent(FrameEvents::mergeFinished)->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onMergeFinished>(this);
    events->registerEvent(FrameEvents::areaFinished)->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onAreaFinished>(this);
    events->registerEvent(GrabEvents::pedestalActive)
        ->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onPedestalActive>(this);
    events->registerEvent(GrabEvents::pedestalInactive)
        ->connectMethod<SinglePlayerLevel, &SinglePlayerLevel::onPedestalInactive>(this);
}

void SinglePlayerLevel::levelStarted()
{
    // The level's components have started (and the birds taken their
    // starts): the bird arrives where it left the last level, with what it
    // carried.
    SkylumeLevel::levelStarted();
    // Runs after the base call has moved the birds to their starts, so the arrival place overrides
    // the start position.
    placeArrival(m_hasDropZone);
    // Cameras jump straight to their tracked nodes instead of gliding from the start to the
    // arrival place.
    for (VRN::Camera2D* each : VRN::Singleton<VRN::RenderManager>::instance()->activeCameras())
        each->jumpToTracknode();
    // The hearts and shard icons are redrawn once the carried shard has been brought in.
    bringCarriedShard();
    showHeartHUD();
    showShardHUD();
}

void SinglePlayerLevel::placeArrival(bool hasDropZone)
{
    SessionManager* s = campaignSession();
    // Nothing moves without an arrival name in the session, a node of that name, or a bird.
    VRN::Node* arrival = s->arrivalNodeName ? campaignNode(s->arrivalNodeName) : nullptr;
    VRN::Node* bird = birdNode();
    if (!arrival || !bird)
        return;
    VRN::Node* point = campaignChild(arrival, "verticalOffsetPoint");
    // The offset point's x is the horizontal offset and the session's arrivalHeight the vertical
    // one, both in the arrival node's space. For example, x -40 and height 100 place the bird at
    // (-40, 100) relative to the node.
    const float offset = point ? point->position().x : 0.0f;
    if (!point)
        VRN_LOG(Warning, "SinglePlayerLevel: arrival node \"%s\" has no child \"verticalOffsetPoint\"; the bird "
                         "arrives above it, facing as it stands",
                s->arrivalNodeName);
    const glm::vec2 at = arrival->localToGlobal(glm::vec2(offset, s->arrivalHeight));
    auto* body = bird->getComponent<VRN::Box2dBody>();
    if (body)
        body->setModelPosition(at);
    // It faces into the level, away from the offset point's side, in its
    // flight as in its picture: arriving left of its node it turns its body
    // half round (the flight follows the body's facing) and its rig's turn
    // sets the picture upright again.
    if (point) {
        // A negative offset turns the body by kHalfTurn, sets the heading to (-1, 0) and flips the
        // animation. Zero or positive leaves rotation 0 and heading (1, 0).
        const bool back = offset < 0.0f;
        if (body)
            turnModel(*body, back ? kHalfTurn : 0.0f);
        if (auto* flight = bird->getComponent<BirdFlyingMovement>())
            flight->setHeading(glm::vec2(back ? -1.0f : 1.0f, 0.0f));
        if (back)
            if (auto* controller = bird->getComponent<VRN::AnimationController>())
                controller->setFlip(true);
    }
    // Without a drop zone the start marker is moved to the arrival place, so later reads of the
    // start position find that place.
    if (VRN::Node* start = campaignNode("player1startPosition"); start && !hasDropZone) {
        start->setPosition(at);
        start->setDirty();
    }
}

void SinglePlayerLevel::bringCarriedShard()
{
    SessionManager* s = campaignSession();
    // Copied by value because the session's record is cleared at the end of this method.
    const SessionManager::ShardLevelInfo carried = s->carriedShard;
    if (carried.nodeName) {
        VRN::Node* shard = nullptr;
        // A shard carried back into its own source level already exists there and is found by
        // name. From any other level it is created from its template under the same node name, and
        // it is skipped if the template is missing.
        if (name && carried.sourceLevel && std::strcmp(carried.sourceLevel, name) == 0) {
            shard = campaignNode(carried.nodeName);
        } else if (carried.templateName) {
            const std::string who = std::string("level \"") + (name ? name : "") + "\"";
            if (VRN::NodeTemplate* shape = VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplateFor(
                    VRN::ResourceAsker::named(who.c_str(), "carried shard"), carried.templateName,
                    "the shard stays behind"))
                shard = shape->createObject(carried.nodeName, nullptr);
        }
        // The shard is set at the bird's head; without a head node it stays where it was found or
        // created.
        VRN::Node* head = campaignDescendant(birdNode(), "head");
        if (shard) {
            VRN::Box2dBody* body = shard->getComponent<VRN::Box2dBody>();
            if (body && head)
                body->setModelPosition(head->worldPosition());
            if (auto* component = shard->getComponent<Shard>())
                component->setSourceLevelName(carried.sourceLevel);
        }
    }
    // The carried record is cleared whether or not a shard was placed, so the next level does not
    // bring it again.
    s->setCarriedShard(static_cast<const Shard*>(nullptr));
}

// Writes through the "Health" component's reflected "health" property. A missing bird, component
// or property leaves the health unchanged.
void SinglePlayerLevel::setBirdHealth(uint32_t health)
{
    VRN::Node* bird = birdNode();
    VRN::Component* component = bird ? bird->getComponent("Health", nullptr, true) : nullptr;
    if (VRN::PropertyBase* property = component ? component->getProperty("health") : nullptr)
        property->setValue(component, &health);
}

void SinglePlayerLevel::update()
{
    SkylumeLevel::update();
}

void SinglePlayerLevel::onExit()
{
    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    // Each event is disconnected only if it exists, so an event that was never registered is not
    // created here.
    if (VRN::EventSignal* event = events->getEvent(GrabEvents::pedestalActive))
        event->disconnect(this);
    if (VRN::EventSignal* event = events->getEvent(GrabEvents::pedestalInactive))
        event->disconnect(this);
    // The task manager may already be gone during shutdown, so its existence is checked before any
    // kill.
    if (VRN::Singleton<VRN::TaskManager>::exists()) {
        VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
        for (VRN::PoolHandle task : m_tasks)
            if (tasks->isValid(task))
                tasks->kill(task);
    }
    m_tasks.clear();
    levelShards.clear();
    hudNode = nullptr;
    debugLabel = nullptr;
    // Node pointers are cleared on exit so none of them outlives the level's nodes.
    daytimeNode = progressCircleNode = playerCage = pedestalNode = sunChargeNode = postprocessing = nullptr;
    m_flashGamma = nullptr;
    SkylumeLevel::onExit();
}

void SinglePlayerLevel::showHeartHUD()
{
    // Three icons, "heart0" to "heart2": heart i shows frame 1 while health exceeds i, and frame 0
    // otherwise. For example, health 2 gives frames 1, 1, 0.
    const uint32_t health = campaignSession()->stats[0].health;
    char heart[16];
    for (uint32_t i = 0; i < 3; ++i) {
        std::snprintf(heart, sizeof heart, "heart%u", i);
        campaignShowFrame(campaignChild(hudNode, heart), health > i ? 1u : 0u);
    }
}

void SinglePlayerLevel::showShardHUD()
{
    SessionManager* s = campaignSession();
    const uint32_t returned = s->numReturnedShards();
    // While a shard is carried one is subtracted from the level's count; for example, 3 shards and
    // a carried one give 2 icons. A count of 0 stays 0.
    uint32_t count = static_cast<uint32_t>(levelShards.size());
    if (s->carriedShard.nodeName && count > 0)
        --count;
    char icon[16];
    for (uint32_t i = 0; i < 3; ++i) {
        std::snprintf(icon, sizeof icon, "shard%u", i);
        VRN::Node* node = campaignChild(hudNode, icon);
        if (!node)
            continue;
        // Icons beyond the count are hidden. The rest show frame 0 once returned exceeds i, and
        // frame 1 otherwise. For example, count 2 and returned 1 give shard0 frame 0, shard1 frame
        // 1 and shard2 hidden.
        if (i >= count)
            node->setActive(false);
        else
            campaignShowFrame(node, returned > i ? 0u : 1u);
    }
    if (!hudNode)
        return;
    VRN::Node* sun = campaignRequired(hudNode->getChildByPath("emblem.darkSun"), "\"emblem.darkSun\" under \"HUD\"");
    if (!sun)
        return;
    // Without shards in the area the sun stays whole.
    const float scale = s->shardsInArea
        ? 1.0f - static_cast<float>(s->returnedShards) / static_cast<float>(s->shardsInArea)
        : 1.0f;
    // The sun shrinks as shards come back: 1 of 4 returned gives scale 0.75, and all 4 give 0.
    sun->setScale(glm::vec2(scale, scale));
    sun->setDirty();
}

// Reads the component's current health back into the session's stats, so the next level and the
// hearts agree with it. The hearts are redrawn even when no property was found.
void SinglePlayerLevel::onDamaged(void*)
{
    VRN::Node* bird = birdNode();
    VRN::Component* health = bird ? bird->getComponent("Health", nullptr, true) : nullptr;
    if (VRN::PropertyBase* property = health ? health->getProperty("health") : nullptr) {
        uint32_t value = 0;
        property->getValue(health, &value);
        campaignSession()->stats[0].health = value;
    }
    showHeartHUD();
}

void SinglePlayerLevel::onHealed(void* data)
{
    // Healing takes the same path as damage, because the new value is read from the component
    // rather than computed.
    onDamaged(data);
}

void SinglePlayerLevel::onDeath(void*)
{
    VRN::ConfigurationManager* settings = campaignConfig();
    const VRN::ConfigurationManager::Entry* entry = settings->getEntry("pedestalLevel");
    // Going back to the pedestal level needs a "pedestalLevel" entry and "dontRespawn" false;
    // otherwise the bird recovers in place.
    if (entry && !settings->getValue<bool>("dontRespawn")) {
        const std::string target = settings->getValue(entry);
        const char* shortName = VRN::FindFixedSymbol(target.c_str());
        const std::vector<const char*>* levels =
            VRN::Singleton<VRN::GameStateManager>::instance()->levelsOfGroup(group);
        // The target counts only if it fits LevelState::maxShortName, is already a fixed symbol
        // and is one of this group's levels.
        const bool known = target.size() <= VRN::LevelState::maxShortName && shortName && levels
            && std::find(levels->begin(), levels->end(), shortName) != levels->end();
        if (known) {
            m_pedestalLevel = target;
            // The screen fades for 0.5 s and the load is scheduled at 0.6 s, after the fade. A
            // task that is already pending is not added again, so repeated deaths load once.
            showLoadingScreen(0.5f);
            VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
            if (tasks->isValid(m_pedestalTask) && !tasks->isPending(m_pedestalTask))
                tasks->addTask(0.6f, m_pedestalTask, false, false);
            return;
        }
        // At most 64 characters of the name are printed, with "..." appended when it was cut.
        VRN_LOG(Warning, "SinglePlayerLevel: \"pedestalLevel\" \"%.64s%s\" is no level of the campaign; the bird "
                         "recovers here",
                target.c_str(), target.size() > 64 ? "..." : "");
    }
    // Recovery in place writes full health to the component and sends recover on the bird's path.
    // onDamaged then copies the health into the session and redraws the hearts.
    setBirdHealth(fullHealth);
    if (VRN::Node* bird = birdNode())
        VRN::Singleton<VRN::EventManager>::instance()->emitEvent(bird->pathName(), BirdEvents::recover, nullptr);
    onDamaged(nullptr);
}

void SinglePlayerLevel::loadPedestalLevel()
{
    // Loads m_pedestalLevel within the campaign group; onDeath sets the name before it schedules
    // this task.
    VRN::Singleton<VRN::GameStateManager>::instance()->loadLevel(group, m_pedestalLevel.c_str());
}

void SinglePlayerLevel::loadNextLevel()
{
    VRN::Singleton<VRN::GameStateManager>::instance()->loadNextLevel();
}

void SinglePlayerLevel::jumpToNextSpawnPoint(void*)
{
    // The current spawn point moves first, and then the bird is killed with Death::Suicide.
    SpawnPoint::jumpToNext();
    if (PlayableCharacter* bird = campaignSession()->getPlayableCharacter(0))
        bird->kill(Death::Suicide);
}

void SinglePlayerLevel::jumpToPreviousSpawnPoint(void*)
{
    SpawnPoint::jumpToPrevious();
    if (PlayableCharacter* bird = campaignSession()->getPlayableCharacter(0))
        bird->kill(Death::Suicide);
}

void SinglePlayerLevel::leftTheWorld(PlayableCharacter* bird)
{
    // Out-of-world handling in the campaign only kills the bird; the base calls this from
    // keepBirdsInWorld.
    bird->kill(Death::Suicide);
}

void SinglePlayerLevel::onWin(VRN::Node*)
{
    // The argument is ignored: the winner passed on is character 0's bird node, which may be null.
    SkylumeLevel::onWin(birdNode());
}

void SinglePlayerLevel::onLoose(void*)
{
    // Runs once per entry, since onEnter resets lost.
    if (lost)
        return;
    lost = true;
    using namespace VRN::Actions;
    // Run in real time: after 1.2 s, ChangeTimeScale takes duration 0.5 and scales 0.3 to 0.1, the
    // order activateBullettime uses.
    VRN::Singleton<VRN::ActionManager>::instance()->runRealtimeAction(
        new Sequence(new Delay(1.2f), new ChangeTimeScale(0.5f, 0.3f, 0.1f), nullptr));
    showPanels(false);
}

void SinglePlayerLevel::pedestalCamera(bool takeControl)
{
    // A level without a pedestal, or a pedestal without a ControlCamera, is left alone.
    auto* control = pedestalNode ? pedestalNode->getComponent<VRN::ControlCamera>() : nullptr;
    if (!control)
        return;
    // Taking control disables the component, and handing control back enables it again.
    if (takeControl) {
        control->takeControl();
        control->setEnabled(false);
    } else {
        control->submitControl();
        control->setEnabled(true);
    }
}

void SinglePlayerLevel::setExitsActive(bool active)
{
    // Into a list sized at the start for the whole pool: the pedestal's
    // turns allocate nothing.
    m_exits.clear();
    // Fills the list sized in onEnter with the exits that currently exist.
    VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(m_exits, LoadLevel::_info.id);
    for (VRN::Component* exit : m_exits)
        exit->setActive(active);
}

void SinglePlayerLevel::onPedestalActive(void*)
{
    // While the pedestal is active the exits are off and the pedestal holds the camera;
    // onPedestalInactive reverses both.
    setExitsActive(false);
    pedestalCamera(true);
}

void SinglePlayerLevel::onPedestalInactive(void*)
{
    setExitsActive(true);
    pedestalCamera(false);
}

void SinglePlayerLevel::onPedestalFull(void*)
{
    // m_merging stops a second pedestalFull from starting another merge; it is reset only in
    // onEnter.
    if (m_merging)
        return;
    if (!pedestalNode || !progressCircleNode) {
        VRN_LOG(Warning, "SinglePlayerLevel: \"pedestalFull\" in a level without a pedestal ring; no merge");
        return;
    }
    m_merging = true;
    const float delay = campaignAreaValue("mergeDelay");
    // duration is kept non-negative and the zoom is clamped into [0, duration], so duration -
    // zoomDuration below is never negative. For example, duration 2 and zoom 3 give zoomDuration
    // 2.
    const float duration = std::max(0.0f, campaignAreaValue("mergeDuration"));
    const float zoomDuration = std::clamp(campaignAreaValue("mergeZoomDuration"), 0.0f, duration);
    const float zoomFactor = campaignAreaValue("mergeZoomFactor");
    const float scale = campaignAreaValue("mergeScale");

    if (playerCage)
        playerCage->setActive(true);
    if (auto* control = pedestalNode->getComponent<VRN::ControlCamera>())
        control->setEnabled(false);
    auto* circle = progressCircleNode->getComponent<ShardProgressCircle>();
    if (circle)
        circle->setAllTrianglesState("merge");
    VRN::Node* dropMarker =
        campaignRequired(campaignChild(pedestalNode, "dropMarker"), "\"dropMarker\" under the pedestal");

    using namespace VRN::Actions;
    // Every element of the ring moves into its centre together; the camera
    // shakes and frames the pedestal once for all of them.
    auto* merge = new Parallel(new Delay(std::max(delay, duration)), nullptr);
    // Each child of the ring moves to position (0, 0) and scales to mergeScale over duration, both
    // easing in with factor 2.
    for (VRN::Node* element : progressCircleNode->children())
        merge->append(new Parallel(new EaseIn(new MoveNodeTo(element, duration, glm::vec2(0.0f)), 2.0f),
                                   new EaseIn(new ScaleNodeTo(element, duration, glm::vec2(scale, scale)), 2.0f),
                                   nullptr));
    // Without a camera the merge runs without shake or framing.
    if (camera) {
        merge->append(new ShakeCamera(camera, duration, 0.3f));
        const auto& box = pedestalNode->boundingBox();
        // The framing size is the pedestal's bounding box times mergeZoomFactor; for example, a
        // 100 by 60 box with factor 2 gives 200 by 120.
        auto* framing = new Parallel(new FrameZoomCameraTo(camera, zoomDuration,
                                                           glm::vec2(box.width() * zoomFactor, box.height() * zoomFactor)),
                                     nullptr);
        if (playerCage)
            framing->append(new ScaleNodeTo(playerCage, zoomDuration, glm::vec2(1.0f, 1.0f)));
        // The framing waits duration - zoomDuration and then zooms for zoomDuration, so it ends
        // with the moves. For example, duration 2 and zoom 0.5 start it at 1.5 s.
        merge->append(new Sequence(new Delay(duration - zoomDuration), framing, nullptr));
    }
    // One "mergeFinished" for the whole ring, after the last element has merged.
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(
        new Sequence(merge, dropMarker ? static_cast<ActionBase*>(new SetNodeActive(dropMarker, false)) : new Delay(0.0f),
                     new FinalizeRing(circle ? circle->handle : 0), new CampaignEvent(FrameEvents::mergeFinished, this), nullptr));
}

void SinglePlayerLevel::onMergeFinished(void*)
{
    using namespace VRN::Actions;
    ActionBase* flash = nullptr;
    if (m_flashGamma)
        flash = new FloatPropertyLerp(m_flashGamma, 1.0f, 1.0f, 10.0f);
    // A one-second delay stands in when no gamma reference was found, so areaFinished still
    // follows.
    if (!flash)
        flash = new Delay(1.0f);
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(
        new Sequence(flash, new CampaignEvent(FrameEvents::areaFinished, this), nullptr));
}

void SinglePlayerLevel::onAreaFinished(void*)
{
    VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
    // Schedules the next level after "loadLevelDelay" seconds, raised to 0 if negative; a task
    // that is already pending is not added twice.
    if (tasks->isValid(m_nextLevelTask) && !tasks->isPending(m_nextLevelTask))
        tasks->addTask(std::max(0.0f, campaignAreaValue("loadLevelDelay")), m_nextLevelTask, false, false);
}

} // namespace VarnelGames
