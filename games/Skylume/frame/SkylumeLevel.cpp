/*
 * Shared base of the game's levels. On entry it clears and starts the session, seats the birds
 * found in the level by the session's participants, sets the cameras' speed-zoom range from the
 * player template's glide speed and fades out the loading screen. The first update calls
 * levelStarted and then measures the world from static environment bodies and exits. Every update
 * then kills birds outside the world through leftTheWorld and drives the speed zoom. A win records
 * the winner, stops the session and starts a self-rescheduling firework task; afterwards gamepad
 * buttons reset or change the level.
 */
#include "frame/SkylumeLevel.h"
#include "components/rendering/CameraEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "life/LevelFlowTriggers.h"

#include "audio/SoundManager.h"
#include "audio/actions/SoundActions.h"
#include "components/actions/NodeActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/MoveTo.h"
#include "components/particlesystems/ColorEnvelopeAffector2.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/properties/PropertyBase.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VarnelGames {

namespace {

// Glide speed used when the "player" template has no flying definition; the cameras then zoom
// between speeds 6 and 30.
constexpr float kDefaultGlideVelocity = 60.0f;
// Starting cutoff of bullet time's lowpass, faded up to kLowpassTo over the effect.
constexpr float kLowpassFrom = 700.0f;
constexpr float kLowpassTo = 44100.0f;

VRN::RenderManager* levelRenderer()
{
    return VRN::Singleton<VRN::RenderManager>::instance();
}

// A uniform draw of the C library generator between the two values.
float levelDraw(float lo, float hi)
{
    // Both ends can be drawn; for example, levelDraw(-20, 20) with rand() at half of RAND_MAX
    // gives about 0.
    return lo + (hi - lo) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

// The flying definition of the template "player", whose top glide speed
// sets the cameras' zoom by speed.
float levelGlideVelocity()
{
    // Matches the component type by interned symbol pointer and returns the first
    // BirdFlyingMovement template that has a def.
    VRN::NodeTemplate* player = VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplate("player");
    const char* type = VRN::FixedSymbolize("BirdFlyingMovement");
    if (player)
        for (const VRN::ComponentTemplate* component : player->componentTemplates)
            if (component->type == type && component->def)
                return static_cast<const BirdFlyingMovement::Def*>(component->def)->maxGlideVelocity;
    VRN_LOG(Warning, "SkylumeLevel: %s; the cameras zoom by a glide speed of %g",
            player ? "the template \"player\" has no BirdFlyingMovement" : "no template \"player\"",
            static_cast<double>(kDefaultGlideVelocity));
    return kDefaultGlideVelocity;
}

VRN::Node* levelChild(VRN::Node* node, const char* name)
{
    const char* symbol = VRN::FindSymbol(name);
    return node && symbol ? node->getChildBySymbol(symbol, false) : nullptr;
}

VRN::SpriteRenderer* levelSprite(VRN::Node* node)
{
    return node ? node->getComponent<VRN::SpriteRenderer>() : nullptr;
}

} // namespace

SkylumeLevel::SkylumeLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
}

SkylumeLevel::~SkylumeLevel()
{
    // The gamepad connection is also dropped on destruction, not only in onExit.
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
}

void SkylumeLevel::onEnter()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // Cleared before anything of the level is set up; startSession runs only after the birds are
    // seated and the events connected.
    session->clear();
    VRN::LevelState::onEnter();

    seatBirds();
    m_started = false;
    m_leaving = false;
    m_hasWorldBounds = false;
    winnerNode = nullptr;
    // Cameras are set up after seating, each jumping to its tracked node.
    setUpCameras();

    won = false;
    loadingScreen = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("loadingScreen");
    if (!loadingScreen)
        VRN_LOG(Warning, "SkylumeLevel: level \"%s\" has no node \"loadingScreen\"; it starts without the fade",
                levelName ? levelName : "");
    // Any firework task from an earlier win is killed and the firework slots emptied, so
    // createWinFirework starts again at slot 0.
    killFireworkTask();
    std::fill(std::begin(fireworkNodes), std::end(fireworkNodes), VRN::PoolHandle(0));
    nextFireworkSlot = 0;
    // Disconnecting before connecting keeps a single gamepad connection when the level is entered
    // again.
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
    VRN::InputEvents::OnGamepadButtonReleased.connectMethod<SkylumeLevel, &SkylumeLevel::onGamepadButtonReleased>(
        this);
    speedZoomEnabled = true;
    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    events->registerEvent(VRN::CameraEvents::disableSpeedZoom)
        ->connectMethod<SkylumeLevel, &SkylumeLevel::onDisableSpeedZoom>(this);
    events->registerEvent(VRN::CameraEvents::enableSpeedZoom)
        ->connectMethod<SkylumeLevel, &SkylumeLevel::onEnableSpeedZoom>(this);
    events->registerEvent(LifeEvents::loadLevel)->connectMethod<SkylumeLevel, &SkylumeLevel::onLoadLevel>(this);

    session->startSession();
    hideLoadingScreen(0.5f);

    // The storm level keeps the birds' glows.
    if (!name || std::strcmp(name, "Campaign.sp_forst_storm") != 0)
        for (PlayableCharacter* bird : m_birds)
            if (bird->owner)
                if (VRN::SpriteRenderer* glow = levelSprite(levelChild(bird->owner, "glow")))
                    glow->setVisible(false);
}

void SkylumeLevel::seatBirds()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    std::vector<VRN::Component*> found;
    VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(found, PlayableCharacter::_info.id);
    m_birds.clear();
    // The registered count is reset before every PlayableCharacter found in the level is
    // registered again.
    session->registeredCharacters = 0;
    for (VRN::Component* component : found) {
        auto* bird = static_cast<PlayableCharacter*>(component);
        m_birds.push_back(bird);
        session->registerPlayableCharacter(bird->characterID(), bird);
    }
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    for (PlayableCharacter* bird : m_birds) {
        bool seated = false;
        // A bird is seated at each player whose participant entry names its character. A bird
        // named by no entry has its node deactivated.
        for (uint32_t player = 0; player < SessionManager::characterCount; ++player) {
            if (session->participants[player] != bird->characterID())
                continue;
            seated = true;
            bird->setPlayerID(player);
            bird->acquireStartPosition();
            // A null stats record, which statsOf may return, leaves the player id unrecorded.
            if (SessionManager::CharacterStats* stats = session->statsOf(bird->characterID(), "seat"))
                stats->playerId = player;
            // The race name plus "Indicator" names a HUD node whose sprite is shown for the seated
            // bird.
            const std::string indicator = bird->characterRace() + "Indicator";
            if (VRN::SpriteRenderer* sprite = levelSprite(nodes->getNamedNode(indicator.c_str())))
                sprite->setVisible(true);
        }
        if (!seated && bird->owner)
            bird->owner->setActive(false);
    }
}

void SkylumeLevel::setUpCameras()
{
    const float glide = levelGlideVelocity();
    VRN::RenderManager* render = levelRenderer();
    // "camera1" is preferred, and the render manager's default camera is used otherwise.
    camera = render->getCamera("camera1");
    if (!camera)
        camera = render->defaultCam();
    for (VRN::Camera2D* each : render->activeCameras()) {
        // Every active camera zooms over 10% to 50% of the glide speed; for example, glide 60
        // gives 6 to 30.
        each->setZoomSpeedRange(glm::vec2(0.1f * glide, 0.5f * glide));
        each->jumpToTracknode();
    }
}

void SkylumeLevel::levelStarted()
{
    // The birds took their starts when their components started; the seat
    // given on entry decides which.
    for (PlayableCharacter* bird : m_birds)
        if (bird->owner && bird->owner->active() && bird->playerID() != PlayableCharacter::kNoPlayer)
            bird->acquireStartPosition();
}

namespace {

// Grows the box by the fixtures of the body: every one, or only the solid
// ones of the category.
void growByFixtures(const b2Body& body, uint16_t category, glm::vec2& lo, glm::vec2& hi)
{
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (category && (fixture->IsSensor() || !(fixture->GetFilterData().categoryBits & category)))
            continue;
        const b2Shape* shape = fixture->GetShape();
        // Each child of a shape, such as each segment of a chain, adds its own box at the body's
        // current transform.
        for (int32 child = 0; child < shape->GetChildCount(); ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, body.GetTransform(), child);
            lo = glm::min(lo, glm::vec2(box.lowerBound.x, box.lowerBound.y));
            hi = glm::max(hi, glm::vec2(box.upperBound.x, box.upperBound.y));
        }
    }
}

} // namespace

void SkylumeLevel::findWorldBounds()
{
    m_hasWorldBounds = false;
    VRN::Box2dManager* physics = VRN::Singleton<VRN::Box2dManager>::instance();
    const uint16_t environment = physics->collisionCategory("environment");
    const b2World* world = physics->world();
    // The box starts inverted, at +FLT_MAX and -FLT_MAX, so if no fixture grows it the check below
    // sees lo above hi.
    glm::vec2 lo(FLT_MAX);
    glm::vec2 hi(-FLT_MAX);
    // The landscape: what stands still and stops a bird. Sensors are left
    // out (a storm's bolts wait far below until they strike).
    if (world && environment)
        for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_staticBody && body->IsEnabled())
                growByFixtures(*body, environment, lo, hi);
    if (!(lo.x <= hi.x && lo.y <= hi.y)) {
        VRN_LOG(Warning, "SkylumeLevel: level \"%s\" has no landscape (no static body of the category "
                         "\"environment\"); its birds may fly out of it",
                name ? name : "");
        return;
    }
    // The exits belong to the world wherever they lie: a bird reaches them
    // before it is out.
    std::vector<VRN::Component*> exits;
    VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(exits, LoadLevel::_info.id);
    for (VRN::Component* exit : exits) {
        VRN::Box2dBody* body = exit->owner ? exit->owner->getComponent<VRN::Box2dBody>() : nullptr;
        if (body && body->body())
            growByFixtures(*body->body(), 0, lo, hi);
    }
    // The margin widens every side except the maximum y, which is left unbounded. For example,
    // landscape x 0 to 1000 with margin 100 gives x from -100 to 1100.
    m_worldMin = lo - glm::vec2(worldMargin);
    m_worldMax = glm::vec2(hi.x + worldMargin, FLT_MAX);
    m_hasWorldBounds = true;
}

void SkylumeLevel::keepBirdsInWorld()
{
    // Once an exit has fired the bird flies on out of the level; after a win
    // nobody dies any more.
    if (!m_hasWorldBounds || m_leaving || won)
        return;
    // Through the session's table: a bird whose node is destroyed leaves it.
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    for (uint32_t character = 0; character < SessionManager::characterCount; ++character) {
        PlayableCharacter* bird = session->getPlayableCharacter(character);
        // Inactive, dead or node-less birds are skipped, so a bird already dead is not killed
        // again.
        if (!bird || !bird->owner || !bird->owner->active() || bird->isDead())
            continue;
        const glm::vec2 at = bird->owner->worldPosition();
        if (at.x < m_worldMin.x || at.x > m_worldMax.x || at.y < m_worldMin.y || at.y > m_worldMax.y)
            leftTheWorld(bird);
    }
}

void SkylumeLevel::update()
{
    // levelStarted and findWorldBounds run on the first update rather than in onEnter, after the
    // level's components have started.
    if (!m_started) {
        m_started = true;
        levelStarted();
        findWorldBounds();
    }
    VRN::State::update();
    // The bounds check follows the state update each frame.
    keepBirdsInWorld();
    VRN::RenderManager* render = levelRenderer();
    // Speed zoom pauses while the disableSpeedZoom event has switched it off or while a director's
    // camera is active.
    if (!speedZoomEnabled || render->directorsCamActive())
        return;
    for (VRN::Camera2D* each : render->activeCameras())
        each->setZoomPercent(getSpeedZoom(each));
}

void SkylumeLevel::onExit()
{
    // Running actions are killed first, ending fades, merges and firework sequences before the
    // level's nodes go.
    VRN::Singleton<VRN::ActionManager>::instance()->killAll();
    killFireworkTask();
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
    VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
    for (VRN::SoundChannel& voice : m_fireworkVoices)
        voice.stop();
    m_birds.clear();
    winnerNode = nullptr;
    loadingScreen = nullptr;
    std::fill(std::begin(fireworkNodes), std::end(fireworkNodes), VRN::PoolHandle(0));
    VRN::LevelState::onExit();
}

void SkylumeLevel::killFireworkTask()
{
    // With no task pending, or once the task manager is gone, this only resets the flag and the
    // handle.
    if (hasFireworkTask && VRN::Singleton<VRN::TaskManager>::exists()) {
        VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
        if (tasks->isValid(fireworkTask))
            tasks->kill(fireworkTask);
    }
    hasFireworkTask = false;
    fireworkTask = 0;
}

float SkylumeLevel::getSpeedZoom(VRN::Camera2D* view)
{
    VRN::Node* tracked = view ? view->trackNode() : nullptr;
    VRN::Box2dBody* body = tracked ? tracked->getComponent<VRN::Box2dBody>() : nullptr;
    // Returns 0 when the camera tracks nothing with a body and 1 when the range is empty.
    // Otherwise it returns the speed's place in the range: range 6 to 30 and speed 18 give 0.5.
    if (!body || !body->body())
        return 0.0f;
    const glm::vec2 range = view->zoomSpeedRange();
    if (range.x == range.y)
        return 1.0f;
    const float speed = body->body()->GetLinearVelocity().Length();
    return std::clamp((speed - range.x) / (range.y - range.x), 0.0f, 1.0f);
}

float SkylumeLevel::getAreaZoom(VRN::Camera2D* view, const std::vector<PlayableCharacter*>& birds)
{
    if (!view)
        return 0.0f;
    glm::vec2 lo(FLT_MAX), hi(-FLT_MAX);
    bool any = false;
    for (PlayableCharacter* bird : birds) {
        if (!bird || bird->isDead() || !bird->owner)
            continue;
        const glm::vec2 at = bird->owner->worldPosition();
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
        any = true;
    }
    if (!any)
        return 0.0f;
    // span is the larger of the horizontal spread and the vertical spread times the aspect ratio.
    // For example, a spread of 200 by 100 at aspect 1.5 gives 200.
    const float span = std::max(hi.x - lo.x, (hi.y - lo.y) * view->aspectRatio());
    const float smallest = std::min(view->zoomRange().x, view->zoomRange().y);
    if (!(smallest > 0.0f))
        return 0.0f;
    // The reference is 80% of the view width at the smallest zoom. For example, size.x 800 and
    // smallest zoom 2 give 320, and a span of 160 then gives 0.5.
    const float reference = 0.8f * (view->size().x / smallest);
    if (!(reference > 0.0f))
        return 0.0f;
    return std::clamp(span / reference, 0.0f, 1.0f);
}

void SkylumeLevel::centerCameraAround(VRN::Camera2D* view, const std::vector<PlayableCharacter*>& birds,
                                      const std::vector<float>& weights)
{
    VRN::Node* tracked = view ? view->trackNode() : nullptr;
    if (!tracked)
        return;
    float total = 0.0f;
    glm::vec2 sum(0.0f);
    // Birds and weights are paired by index up to the shorter list. For example, living birds at x
    // 0 and 100 with weights 1 and 3 give x 75.
    for (std::size_t i = 0; i < birds.size() && i < weights.size(); ++i) {
        PlayableCharacter* bird = birds[i];
        if (!bird || bird->isDead() || !bird->owner)
            continue;
        total += weights[i];
        sum += weights[i] * bird->owner->worldPosition();
    }
    // A total weight near zero leaves the mover's target where it was.
    if (total <= 0.000001f)
        return;
    // By type, not by name: this runs every frame of a match.
    if (auto* mover = tracked->getComponent<VRN::MoveTo>())
        mover->setTarget(sum / total);
}

void SkylumeLevel::onWin(VRN::Node* winner)
{
    won = true;
    winnerNode = winner;
    killFireworkTask();
    // hasFireworkTask is set before the first call, so that call schedules the next firework.
    fireworkTask = (new VRN::Task0(this, &SkylumeLevel::createWinFirework))->handle();
    hasFireworkTask = true;
    createWinFirework();

    // The winner first, so that the summary names it.
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    if (winner)
        if (auto* character = winner->getComponent<PlayableCharacter>())
            session->setWinner(character, character->characterID(), character->characterName().c_str());
    session->stopSession();
    const std::string summary = session->getSummary();
    VRN_LOG(Info, "%s", summary.c_str());
    showPanels(true);
}

void SkylumeLevel::showPanels(bool show)
{
    // Only showing is handled here; showPanels(false), as onLoose calls it, does nothing at this
    // level.
    if (show)
        showEndPanel();
}

void SkylumeLevel::createWinFirework()
{
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    // Slots form a ring of fireworkRing entries: the node made fireworkRing calls ago is destroyed
    // before its slot is reused.
    VRN::PoolHandle& slot = fireworkNodes[nextFireworkSlot];
    if (slot && nodes->isValid(slot))
        if (VRN::Node* old = nodes->getNode(slot); old && !old->isBeingDestroyed())
            nodes->destroy(old, true);
    slot = 0;

    VRN::NodeTemplate* firework = VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplate("winFireworks");
    VRN::Node* node = firework ? firework->createObject(nullptr, nullptr) : nullptr;
    if (!firework)
        VRN_LOG_ONCE(Warning, "SkylumeLevel: no template \"winFireworks\"; the win has no fireworks");
    // Both draws for every firework, the x offset first.
    const float dx = levelDraw(-20.0f, 20.0f);
    const float dy = levelDraw(-20.0f, 20.0f);
    if (node) {
        PlayableCharacter* winner = winnerNode ? winnerNode->getComponent<PlayableCharacter>() : nullptr;
        if (winner) {
            // The sparks end in the winner's colour.
            const glm::vec4 c = winner->color();
            // The root and all its descendants are searched, and each ColorEnvelopeAffector2 fades
            // to the winner's colour and ends at that colour with alpha 0.
            std::vector<VRN::Node*> all{node};
            node->getDescendants(&all);
            for (VRN::Node* each : all)
                if (auto* envelope = each->getComponent<VRN::ColorEnvelopeAffector2>()) {
                    envelope->setTargetColor(c);
                    envelope->setEndColor(glm::vec4(c.r, c.g, c.b, 0.0f));
                }
        }
        // Without a winner node the firework stays where its template puts it.
        if (winnerNode) {
            node->setPosition(winnerNode->worldPosition() + glm::vec2(dx, dy));
            node->setDirty();
            node->setBoundingBoxDirty(true, true);
        }
        slot = node->handle;
    }
    VRN::SoundChannel& voice = m_fireworkVoices[nextFireworkSlot];
    nextFireworkSlot = (nextFireworkSlot + 1) % fireworkRing;
    // The same slot's channel is stopped before it plays again, so each slot plays one firework
    // sound at a time.
    voice.stop();
    VRN::SoundManager* sounds = VRN::Singleton<VRN::SoundManager>::instance();
    const char* fireworks = VRN::FixedSymbolize("fireworks");
    VRN::Sound* sound = sounds->getIfLoaded(fireworks);
    if (!sound) {
        // Put together only when it is missing: the fireworks go off again and again.
        const std::string who = std::string("level \"") + (name ? name : "") + "\"";
        sound = sounds->getFor(VRN::ResourceAsker::named(who.c_str(), "win firework"), fireworks);
    }
    if (sound)
        sound->play(&voice, false);

    // killFireworkTask clears this flag and ends the chain; until then each firework schedules the
    // next after 0.2 to 2 s.
    if (!hasFireworkTask)
        return;
    using namespace VRN::Actions;
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(
        new Sequence(new Delay(levelDraw(0.2f, 2.0f)), new Task(fireworkTask, false), nullptr));
}

void SkylumeLevel::onGamepadButtonReleased(unsigned, VRN::Joy::Button button)
{
    // Buttons act only after a win: Select resets the level and Start loads another level by
    // index.
    if (!won)
        return;
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    if (button == VRN::Joy::Select)
        states->resetLevel();
    else if (button == VRN::Joy::Start)
        states->loadLevel(levelIndex % (gameLevelCount - 1) + 1);
}

void SkylumeLevel::hideLoadingScreen(float duration)
{
    if (!loadingScreen)
        return;
    loadingScreen->setActive(true);
    std::vector<VRN::Component*> parts;
    // Every 2D renderer is first set to opaque black, and the node then fades to transparent over
    // the duration.
    loadingScreen->getComponentsThatImplement(&parts, static_cast<unsigned>(VRN::RenderBase2D::_info.id));
    for (VRN::Component* part : parts)
        static_cast<VRN::RenderBase2D*>(part)->setBlendColor(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(
        new VRN::Actions::FadeNodeTo(loadingScreen, duration, glm::vec4(0.0f)));
}

void SkylumeLevel::showLoadingScreen(float duration)
{
    if (!loadingScreen)
        return;
    loadingScreen->setActive(true);
    // Fades to opaque black without resetting the colours, starting from wherever the last fade
    // left them.
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(
        new VRN::Actions::FadeNodeTo(loadingScreen, duration, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)));
}

void SkylumeLevel::activateBullettime(float timeScale, float duration, bool lowpass)
{
    // A time scale that is zero, negative or NaN leaves the game untouched.
    if (!(timeScale > 0.0f))
        return;
    VRN::SoundManager* sound = VRN::Singleton<VRN::SoundManager>::instance();
    if (lowpass)
        sound->setLowpassCutoff(kLowpassFrom);
    using namespace VRN::Actions;
    // The scale eases to timeScale over the first 20% of the duration and back to 1 over the rest;
    // for example, duration 2 gives 0.4 s and 1.6 s.
    auto* slowDown = new Sequence(new EaseOut(new ChangeTimeScale(0.2f * duration, 1.0f, timeScale), 2.0f),
                                  new EaseIn(new ChangeTimeScale(0.8f * duration, timeScale, 1.0f), 2.0f), nullptr);
    // Over the whole duration the cutoff fades from kLowpassFrom to kLowpassTo, and the lowpass is
    // switched off at the end.
    auto* muffle = new Sequence(new ActivateLowpass(lowpass),
                                new EaseIn(new FadeLowpassCutoff(duration, kLowpassFrom, kLowpassTo), 2.0f),
                                new ActivateLowpass(false), nullptr);
    // Run in real time so the slowed clock does not stretch the effect's own timing.
    VRN::Singleton<VRN::ActionManager>::instance()->runRealtimeAction(new Parallel(slowDown, muffle, nullptr));
}

} // namespace VarnelGames
