/*
 * Brings a player's bird back after a death. Death events on the node (burn, offscreen, energy,
 * suicide, and outside the campaign "enterDead") reach scheduleRespawn. It moves the state from
 * Alive to Waiting, raises "respawnStarted" on the node and globally, hides the indicator and
 * schedules the reusable respawn task. That task, startIndicating, moves the state to Indicating
 * and schedules startPositioning indicatingDuration later. While Indicating or Positioning, update
 * places the bird: in multiplayer at a spot near the camera's target that is clear of environment,
 * in single player at a reached checkpoint or the start. respawn then sets the heading, velocity
 * and glow, raises the return events and sets the state back to Alive.
 */
#include "life/Respawn.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "session/SessionManager.h"
#include "session/RespawnTimes.h"
#include "grab/Grabber.h"
#include "life/IndicatePosition.h"
#include "life/SpawnPoint.h"

#include "components/NodeEvents.h"
#include "components/actions/SpriteActions.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "math/Math.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include "platform/Logger.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Respawn, Component, UPDATE_4)

namespace {

// A death within this many game seconds of the last return is a quick re-death: no respawn is
// counted and the short delay applies.
constexpr float kQuickDeath = 2.0f; // game seconds after a return
constexpr float kShortDelay = 0.2f; // after a quick, burn or suicide death, and in sudden death
// Also bounds the offscreen survival added to the last return: only survival times below 1e6
// seconds shift it.
constexpr float kNeverReturned = -1.0e6f;
constexpr float kRespawnZero = Math<float>::ZERO_TOLERANCE;

TaskManager* respawnTasks()
{
    return Singleton<TaskManager>::instance();
}

SessionManager* respawnSession()
{
    return Singleton<SessionManager>::instance();
}

// A level that implements RespawnTimes sets the delay per character; any other level, or no level,
// gives the default.
float levelRespawnDuration(uint32_t characterId)
{
    auto* level = dynamic_cast<RespawnTimes*>(Singleton<GameStateManager>::instance()->currentLevel());
    return level ? level->respawnDuration(characterId) : RespawnTimes::defaultRespawnDuration;
}

// Campaign levels are those whose name starts with "Campaign."; 9 is that prefix's length. With no
// current level the answer is false.
bool inCampaign()
{
    GameStateManager* states = Singleton<GameStateManager>::instance();
    if (!states->currentLevel())
        return false;
    const char* name = states->levelName(states->currentLevelIndex());
    return name && std::strncmp(name, "Campaign.", 9) == 0;
}

// Kills a live task and clears the handle either way, so the member reads invalid afterwards.
void killRespawnTask(PoolHandle& task)
{
    if (respawnTasks()->isValid(task))
        respawnTasks()->kill(task);
    task = TaskManager::invalidHandle;
}

} // namespace

void Respawn::describe(ComponentRows<Respawn>& rows)
{
    rows.settings<&Respawn::m_settings>()
        .bind<&Settings::indicatingDuration>(PropertyType::f32, "indicatingDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::respawnGlowDuration>(
            PropertyType::f32, "respawnGlowDuration", "step=0.3 min=0 max=30 atLeast=0")
        .bind<&Settings::respawnGlowMaxSize>(PropertyType::f32, "respawnGlowMaxSize", "step=1 min=0 max=500 atLeast=0");
    rows.objectTable()
        .readOnly<&Respawn::isWaiting>(PropertyType::boolType, "isWaiting")
        .readOnly<&Respawn::isInGame>(PropertyType::boolType, "isInGame");
}

void Respawn::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_state = State::Alive;
        m_character = nullptr;
        m_body = nullptr;
        m_effect = nullptr;
        m_glow = nullptr;
        m_sound = nullptr;
        m_respawnTask = TaskManager::invalidHandle;
        m_positionTask = TaskManager::invalidHandle;
        m_glowTask = TaskManager::invalidHandle;
        m_environment = 0;
        // Long before any return: the first death is never a quick re-death,
        // however soon after the level's start it comes.
        m_lastRespawnTime = kNeverReturned;
        m_suddenDeath = false;
        m_recentlyRespawned = false;
        m_rayFree = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_character = owner->getComponent<PlayableCharacter>();
        if (m_character)
            m_character->setRespawn(this);
        else
            VRN_COMPONENT_LOG(Warning, "no PlayableCharacter on the node; the bird never comes back");
        m_body = owner->getComponent<Box2dBody>();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The three tasks are made once and reused: the invalid check stops a repeated
        // level-loaded stage from making more, and each later schedule reuses the same handle
        // through addTask.
        if (m_respawnTask == TaskManager::invalidHandle)
            m_respawnTask = (new Task0(this, &Respawn::startIndicating))->handle();
        if (m_positionTask == TaskManager::invalidHandle)
            m_positionTask = (new Task0(this, &Respawn::startPositioning))->handle();
        if (m_glowTask == TaskManager::invalidHandle)
            m_glowTask = (new Task0(this, &Respawn::hideGlow))->handle();
        // The effect stays off until positioning switches it on in the bird's colour.
        Node* effect = owner->getChildBySymbol(Symbolize("respawnEffect"), false);
        m_effect = effect ? effect->getComponentThatImplements<ParticleSystem>() : nullptr;
        if (m_effect)
            m_effect->setEnabled(false);
        m_glow = static_cast<SpriteRenderer*>(
            owner->getComponentBySymbol(SpriteRenderer::_info.id, Symbolize("respawnGlow"), false));
        m_sound = static_cast<SoundEvent*>(owner->getComponentBySymbol(SoundEvent::_info.id, Symbolize("respawn"),
                                                                       false));
        // These category bits are what ReportFixture treats as blocking the spawn search.
        m_environment = Singleton<Box2dManager>::instance()->collisionCategory("environment");
        m_suddenDeath = false;
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Respawn, &Respawn::onFireDeath>(this, path, BirdEvents::burnDeath);
        NodeEvents::connect<Respawn, &Respawn::onOffscreenDeath>(this, path, BirdEvents::offscreenDeath);
        NodeEvents::connect<Respawn, &Respawn::onEnergyDeath>(this, path, LifeEvents::energyDeath);
        NodeEvents::connect<Respawn, &Respawn::onSuicideDeath>(this, path, BirdEvents::suicideDeath);
        NodeEvents::connectGlobal<Respawn, &Respawn::onSuddenDeath>(this, LifeEvents::suddenDeath);
        // Outside the campaign the bird's "enterDead" counts as an energy death; in the campaign
        // it schedules nothing.
        if (!inCampaign())
            NodeEvents::connect<Respawn, &Respawn::onEnergyDeath>(this, path, BirdEvents::enterDead);
        NodeEvents::connect<Respawn, &Respawn::revive>(this, path, BirdEvents::revive);
        // In Ruridur mode the component is switched off, and setActive refuses to switch it on
        // again. Energy and suicide deaths then schedule nothing, while fire and offscreen deaths
        // still reach their handlers.
        if (respawnSession()->ruridurMode)
            setActive(false);
    }
}

void Respawn::deInit()
{
    if (m_character && m_character->respawn() == this)
        m_character->setRespawn(nullptr);
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    killRespawnTask(m_respawnTask);
    killRespawnTask(m_positionTask);
    killRespawnTask(m_glowTask);
    Component::deInit();
}

void Respawn::setActive(bool on)
{
    if (on == active())
        return;
    // Refused in Ruridur mode, so the component stays off for as long as that mode lasts.
    if (on && respawnSession()->ruridurMode)
        return;
    Component::setActive(on);
}

bool Respawn::respawnPending() const
{
    // True only while the respawn task is valid and still waiting to run.
    return respawnTasks()->isValid(m_respawnTask) && respawnTasks()->isPending(m_respawnTask);
}

void Respawn::cancelRespawn()
{
    // The handle is kept after the cancel: onSuddenDeath schedules the same task again right away.
    if (respawnPending())
        respawnTasks()->cancel(m_respawnTask, false);
}

void Respawn::onFireDeath(void*)
{
    // A moment of slow motion, in real time so that it is not slowed itself.
    auto* slow = new Actions::EaseIn(new Actions::ChangeTimeScale(0.3f, 0.3f, 1.0f), 2.0f);
    Singleton<ActionManager>::instance()->runRealtimeAction(slow);
    // A burn death returns after the short delay rather than the level's duration.
    scheduleRespawn(true);
}

void Respawn::onOffscreenDeath(void*)
{
    // Under Ruridur the bird only waits; nothing is scheduled, and the petrifier's revive brings
    // it back.
    if (respawnSession()->ruridurMode) {
        m_state = State::Waiting;
        return;
    }
    if (m_character) {
        m_character->show(false);
        // A campaign bird's survival time is unbounded; it never dies off the screen.
        const float survival = m_character->outsideSurvivalTime();
        // Moves the last return later by the survival time. A return at t = 10 and an offscreen
        // death at t = 13.5 with a survival of 3 s makes the last return 13, 0.5 s before now, so
        // the death counts as quick.
        if (std::isfinite(survival) && survival < -kNeverReturned)
            m_lastRespawnTime += survival;
    }
    scheduleRespawn(false);
}

void Respawn::onEnergyDeath(void*)
{
    // Only an active component respawns on an energy death, so none happens in Ruridur mode.
    if (active())
        scheduleRespawn(false);
}

void Respawn::onSuicideDeath(void*)
{
    if (active())
        scheduleRespawn(true);
}

void Respawn::scheduleRespawn(bool shortDelay)
{
    // Only an Alive bird is scheduled, so a second death event while waiting, indicating or
    // positioning is ignored.
    if (m_state != State::Alive || !m_character || !owner)
        return;
    // Under Ruridur the petrifier revives: a death goes no further than waiting.
    const bool ruridur = respawnSession()->ruridurMode;
    // In sudden death, as under Ruridur, nothing is scheduled and the bird stays waiting. Only a
    // respawn already pending when sudden death began still runs.
    if (!m_suddenDeath && !ruridur) {
        const float now = respawnTasks()->now();
        cancelRespawn();
        // A return at t = 20 and a death at t = 21.2 gives 1.2 < 2: the death is quick, no respawn
        // is counted and the delay is 0.2 s. A death at t = 23 is counted and waits the level's
        // duration, unless the caller asked for the short delay.
        m_recentlyRespawned = now - m_lastRespawnTime < kQuickDeath;
        const uint32_t id = m_character->characterID();
        if (!m_recentlyRespawned)
            respawnSession()->addRespawn(id);
        float delay = kShortDelay;
        if (!m_recentlyRespawned && !shortDelay)
            delay = levelRespawnDuration(id);
        if (respawnTasks()->isValid(m_respawnTask))
            respawnTasks()->addTask(delay, m_respawnTask, false, false);
    }
    m_state = State::Waiting;
    owner->sendEvent(LifeEvents::respawnStarted, this);
    // Creatures reset on the global event; the bird comes from a template,
    // so level data has no place to forward it.
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::respawnStarted, this);
    // The indicator is off while the bird is away; respawn switches it back on.
    showIndicator(false);
}

void Respawn::onSuddenDeath(void*)
{
    m_suddenDeath = true;
    // A respawn already pending is brought forward to the short delay; deaths after this are not
    // scheduled at all.
    if (respawnPending()) {
        cancelRespawn();
        respawnTasks()->addTask(kShortDelay, m_respawnTask, false, false);
    }
}

void Respawn::revive(void*)
{
    // A revive skips indicating and positioning: the bird comes back where it is, with no glow and
    // no "onCharacterRespawn".
    m_state = State::Alive;
    if (owner)
        owner->sendEvent(BirdEvents::respawnFinished, this);
}

void Respawn::startIndicating()
{
    // Runs as the respawn task once the delay has passed.
    if (!owner)
        return;
    m_state = State::Indicating;
    m_rayFree = false;
    Singleton<EventManager>::instance()->emitEvent(BirdEvents::indicatingRespawn, owner);
    if (m_sound)
        m_sound->play(1.0f);
    // The position task follows indicatingDuration game seconds later.
    if (respawnTasks()->isValid(m_positionTask))
        respawnTasks()->addTask(m_settings.indicatingDuration, m_positionTask, false, false);
}

void Respawn::startPositioning()
{
    // Does nothing if the state has changed since indicating, for example after a revive in
    // between.
    if (m_state != State::Indicating)
        return;
    m_state = State::Positioning;
    if (m_effect && m_character) {
        // The effect takes the bird's colour with zero alpha.
        m_effect->setColor(glm::vec4(m_character->color().r, m_character->color().g, m_character->color().b, 0.0f));
        m_effect->setEnabled(true);
    }
}

void Respawn::update(UpdateStage)
{
    // Active only between startIndicating and the return, and re-places the bird every frame.
    if (m_state != State::Indicating && m_state != State::Positioning)
        return;
    if (respawnSession()->isMultiplayer)
        multiplayerPosition();
    else
        singleplayerPosition();
}

// Takes the body of the "cameraCenter" node if it has one, else the default camera's position and
// target velocity, else the bird's own position at rest.
void Respawn::targetValues(glm::vec2* target, glm::vec2* velocity) const
{
    *target = m_body ? m_body->position() : glm::vec2(0.0f);
    *velocity = glm::vec2(0.0f);
    if (Node* centre = Singleton<NodeManager>::instance()->getNamedNode("cameraCenter")) {
        if (Box2dBody* body = centre->getComponent<Box2dBody>()) {
            *target = body->position();
            *velocity = body->velocity();
            return;
        }
    }
    // The arenas carry no centre body: the view itself leads.
    if (Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam()) {
        *target = camera->position();
        *velocity = camera->targetVelocity();
    }
}

// Tries directions turned 0°, 25°, 50° and so on from the normalised direction. Each ray goes from
// the centre backwards along it, over kSearchDistance + 15, and the first ray that meets no
// environment gives the spot kSearchDistance behind the centre. If every ray is blocked, d stays 0
// and the spot is the centre itself.
glm::vec2 Respawn::searchSpot(glm::vec2 centre, glm::vec2 direction)
{
    const float length = glm::length(direction);
    // A zero or non-finite direction falls back to +x; the first spot is then kSearchDistance to
    // the left of the centre.
    const glm::vec2 n = length > kRespawnZero && std::isfinite(length) ? direction / length : glm::vec2(1.0f, 0.0f);
    b2World* world = Singleton<Box2dManager>::instance()->world();
    glm::vec2 r = n;
    float d = 0.0f;
    for (int i = 0; i < kSearchTries; ++i) {
        const float phi = glm::radians(25.0f * float(i));
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        r = glm::vec2(n.x * c - n.y * s, n.x * s + n.y * c);
        // Assumed free until ReportFixture reports an environment fixture on this ray.
        m_rayFree = true;
        const glm::vec2 end = centre - r * (kSearchDistance + 15.0f);
        if (world)
            world->RayCast(this, b2Vec2(centre.x, centre.y), b2Vec2(end.x, end.y));
        if (m_rayFree) {
            d = kSearchDistance;
            break;
        }
    }
    return centre - r * d;
}

// Box2D ray callback: returning 0 ends the cast at the first environment fixture, and returning -1
// skips any other fixture so the cast goes on.
float Respawn::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float)
{
    if (fixture && (fixture->GetFilterData().categoryBits & m_environment)) {
        m_rayFree = false;
        return 0.0f;
    }
    return -1.0f;
}

void Respawn::multiplayerPosition()
{
    if (!m_body)
        return;
    glm::vec2 target;
    glm::vec2 direction;
    targetValues(&target, &direction);
    // A target at rest takes the line from the bird to the target, scaled by 0.001, as its
    // direction; respawn later gets that small vector as the velocity. A bird already at the
    // target gives zero, which respawn turns into rest facing +x.
    if (glm::length(direction) < kRespawnZero)
        direction = (target - m_body->position()) * 0.001f;
    const glm::vec2 spot = searchSpot(target, direction);
    // While indicating, the body is only moved inside an Asking scope, like every other body
    // change here. At positioning the model position is set and the bird returns with the target's
    // velocity.
    if (m_state == State::Indicating) {
        const Box2dBody::Asking asking(m_body, this);
        m_body->setPosition(spot);
    } else {
        m_body->setModelPosition(spot);
        respawn(direction);
    }
}

void Respawn::singleplayerPosition()
{
    // In single player the bird is not moved while indicating; it is placed once, at positioning.
    if (m_state != State::Positioning)
        return;
    // A checkpoint the bird has reached comes before the level's start.
    if (Node* checkpoint = SpawnPoint::reached()) {
        // The bird appears birdHeight above the checkpoint node.
        if (m_body)
            m_body->setModelPosition(checkpoint->worldPosition() + glm::vec2(0.0f, SpawnPoint::birdHeight));
    } else if (Node* start = Singleton<NodeManager>::instance()->getNamedNode("player1startPosition")) {
        if (m_body)
            m_body->setModelPosition(start->worldPosition());
    } else if (m_character) {
        // No start node: the bird's own rule, the current spawn point.
        m_character->acquireStartPosition();
    }
    // A single-player bird always returns at rest, facing +x.
    respawn(glm::vec2(0.0f));
}

void Respawn::respawn(glm::vec2 velocity)
{
    if (!owner || !m_character)
        return;
    // scheduleRespawn measures quick re-deaths from this time.
    m_lastRespawnTime = respawnTasks()->now();
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::characterRespawn, owner);
    const float length = glm::length(velocity);
    const glm::vec2 n = length > kRespawnZero && std::isfinite(length) ? velocity / length : glm::vec2(1.0f, 0.0f);
    // A zero or non-finite velocity means rest, with the heading +x.
    if (!(length > kRespawnZero) || !std::isfinite(length))
        velocity = glm::vec2(0.0f);
    // Rounding can push the component past 1, and acos would give NaN.
    float angle = std::acos(std::clamp(n.x, -1.0f, 1.0f));
    // acos alone gives 0 to π, so a heading below the x axis is caught by the sine mismatch and
    // the angle negated. For n = (0, −1), acos gives π/2, whose sine is 1 rather than −1, so the
    // angle becomes −π/2.
    if (std::fabs(std::cos(angle) - n.x) > 0.01f || std::fabs(std::sin(angle) - n.y) > 0.01f)
        angle = -angle;
    if (m_body) {
        const Box2dBody::Asking asking(m_body, this);
        m_body->setAngle(angle);
        // Velocity is set only on a body that exists and is not static.
        if (m_body->body() && m_body->body()->GetType() != b2_staticBody) {
            const Box2dBody::Asking asking(m_body, this);
            // The bird keeps 80% of the target's velocity, with no spin.
            m_body->setVelocity(velocity * 0.8f);
            m_body->body()->SetAngularVelocity(0.0f);
        }
    }
    if (auto* pilot = owner->getComponent<Pilot>())
        pilot->setDirection(n);
    m_character->show(true);
    showIndicator(true);
    // The glow starts at size zero, grows to respawnGlowMaxSize while fading to transparent over
    // respawnGlowDuration, and is then hidden by the glow task.
    if (m_glow) {
        m_glow->setVisible(true);
        m_glow->setSize(glm::vec2(0.0f));
        const glm::vec4 colour = m_character->color();
        m_glow->setBlendColor(colour);
        using namespace Actions;
        const float glowTime = m_settings.respawnGlowDuration;
        auto* grow = new Parallel(new Fade(m_glow->handle, glowTime, glm::vec4(glm::vec3(colour), 0.0f)),
                                  new EaseOut(new Scale(m_glow->handle, glowTime,
                                                        glm::vec2(m_settings.respawnGlowMaxSize)),
                                              1.0f),
                                  nullptr);
        // The Task action runs m_glowTask once the grow has finished, so hideGlow comes after the
        // fade.
        Singleton<ActionManager>::instance()->runAction(new Sequence(grow, new Task(m_glowTask, false), nullptr));
    }
    m_state = State::Alive;
    owner->sendEvent(BirdEvents::respawnFinished, this);
    // A death through health left the state machine in "dead".
    owner->sendEvent(BirdEvents::recover, nullptr);
    // Whatever the grabber held at the death is let go on the return.
    if (auto* grabber = owner->getComponent<Grabber>())
        if (grabber->hasTarget())
            grabber->releaseTarget();
}

void Respawn::showIndicator(bool on)
{
    // Does nothing when the node has no IndicatePosition or the component has no owner.
    if (auto* indicator = owner ? owner->getComponent<IndicatePosition>() : nullptr)
        indicator->setActive(on);
}

void Respawn::hideGlow()
{
    if (!m_glow)
        return;
    m_glow->setSize(glm::vec2(0.0f));
    m_glow->setVisible(false);
}

} // namespace VarnelGames
