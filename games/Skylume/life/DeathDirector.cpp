/*
 * Stages the hit and the death of a node with Health on its overlay ring, the game clock and the
 * default camera. Health is looked up once the tree is built. At level load the overlay is found
 * by name, its notches are set from the maximum health, and the handlers for damaged, healed and
 * both end events are connected. A damage picks a hit or a death, and each runs as a real-time
 * action whose last step sends an end event back to the owner. The handler for that event clears
 * the action's handle and calls endSequence, which restores the camera, the overlay and the sound
 * unless a Drownable holds them, then sends "recover" or "die".
 */
#include "life/DeathDirector.h"
#include "components/rendering/CameraEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "components/actions/BodyActions.h"
#include "components/actions/NodeActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/rendering/ProgressCircle.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/actions/CoreActions.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "graphics/actions/CameraActions.h"
#include "grab/Grabber.h"
#include "life/Drownable.h"
#include "life/Health.h"

#include <algorithm>
#include <cstdio>

namespace VarnelGames {

using namespace VRN;
using namespace VRN::Actions;

VRN_REGISTER_COMPONENT(DeathDirector, Component, 0)

namespace {

constexpr std::size_t kOverlayNameCapacity = 256; // 255 characters and the end

// Null when no RenderManager exists, and every camera step below is then skipped.
Camera2D* directorCamera()
{
    return Singleton<RenderManager>::exists() ? Singleton<RenderManager>::instance()->defaultCam() : nullptr;
}

float nonNegative(float seconds) { return std::max(0.0f, seconds); }

} // namespace

void DeathDirector::describe(ComponentRows<DeathDirector>& rows)
{
    // The hint strings give each setting's range for the editor; dyingTimeScale must stay above 0.
    rows.settings<&DeathDirector::m_settings>()
        .bind<&Settings::flashDuration>(PropertyType::f32, "flashDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::timeScaleFadeDuration>(
            PropertyType::V2f, "timeScaleFadeDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::dyingTimeScale>(PropertyType::f32, "dyingTimeScale", "step=0.1 min=0 max=0.3 above=0")
        .bind<&Settings::totalHitDuration>(PropertyType::f32, "totalHitDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::totalDyingDuration>(PropertyType::f32, "totalDyingDuration",
                                             "step=0.1 min=0 max=10 atLeast=0");
}

void DeathDirector::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_health = nullptr;
        m_overlayNode = nullptr;
        m_overlayCircle = nullptr;
        m_overlaySprite = nullptr;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_damageSequence = ActionHandle();
        m_deathSequence = ActionHandle();
        m_health = owner->getComponent<Health>();
        if (!m_health)
            VRN_COMPONENT_LOG(Warning, "the node has no Health; the director stages nothing");
    } else if (stage == INIT_LEVEL_LOADED && owner && m_health) {
        findOverlay();
    }
}

void DeathDirector::deInit()
{
    // The sequences belong to the action manager and run out by themselves;
    // their end events reach nobody once the connections are gone.
    NodeEvents::disconnectAll(this);
    m_overlayNode = nullptr;
    m_overlayCircle = nullptr;
    m_overlaySprite = nullptr;
    Component::deInit();
}

void DeathDirector::findOverlay()
{
    // A bird with no given name is looked up by its id text instead.
    const char* birdName = owner->givenName() ? owner->givenName() : owner->idText();
    char name[kOverlayNameCapacity];
    const int length = std::snprintf(name, sizeof name, "dyingOverlay_%s", birdName ? birdName : "");
    // A cut name would be another node's name.
    Node* overlay = (length > 0 && std::size_t(length) < sizeof name) ? Node::get(name) : nullptr;
    if (!overlay) {
        VRN_COMPONENT_LOG(Warning,
                          "no overlay node \"dyingOverlay_%s\"; hits and deaths are not staged, and a hurting stun "
                          "then never ends",
                          birdName ? birdName : "");
        return;
    }
    // The ring waits hidden at scale 6 until a sequence shows it.
    overlay->setScale({6.0f, 6.0f});
    overlay->setActive(false);
    m_overlayNode = overlay;
    m_overlayCircle = overlay->getComponent<ProgressCircle>();
    m_overlaySprite = overlay->getComponent<SpriteRenderer>();
    if (!m_overlayCircle || !m_overlaySprite)
        VRN_COMPONENT_LOG(Warning, "the overlay \"%s\" lacks its %s; it is staged without it", name,
                          !m_overlayCircle ? "ProgressCircle" : "SpriteRenderer");
    if (m_overlayCircle)
        m_overlayCircle->setNotches(uint32_t(std::max(0, m_health->healthMax())));
    showNotches();
    // The connections are made only when the overlay was found, so without it damage is never
    // staged.
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::connect<DeathDirector, &DeathDirector::onDamaged>(this, path, LifeEvents::damaged);
    NodeEvents::connect<DeathDirector, &DeathDirector::onHealed>(this, path, LifeEvents::healed);
    NodeEvents::connect<DeathDirector, &DeathDirector::onEndDamageSequence>(this, path, LifeEvents::endDamageSequence);
    NodeEvents::connect<DeathDirector, &DeathDirector::onEndDeathSequence>(this, path, LifeEvents::endDeathSequence);
}

void DeathDirector::showNotches()
{
    if (m_overlayCircle && m_health)
        m_overlayCircle->setActiveNotches(uint32_t(std::max(0, m_health->health())));
}

void DeathDirector::onHealed(void*) { showNotches(); }

void DeathDirector::onDamaged(void*)
{
    showNotches();
    // A health above 0 plays the hit. A health of 0 or less plays the death.
    if (m_health && m_health->health() > 0)
        triggerDamageSequence();
    else
        triggerDeathSequence();
}

ActionBase* DeathDirector::hitPart(ActionBase* extra)
{
    // The x of timeScaleFadeDuration is the ramp down and the y is the ramp back up. Both
    // sequences run the y after this part.
    const float fadeIn = nonNegative(m_settings.timeScaleFadeDuration.x);
    const float fadeOut = nonNegative(m_settings.timeScaleFadeDuration.y);
    const float half = nonNegative(m_settings.flashDuration) * 0.5f;
    // Half the flash fades the ring to opaque dark red and half fades it back out: a flashDuration
    // of 0.1 gives two fades of 0.05.
    auto* flash = new Sequence(new FadeNodeTo(m_overlayNode, half, {0.7f, 0.0f, 0.0f, 1.0f}),
                               new FadeNodeTo(m_overlayNode, half, {0.7f, 0.0f, 0.0f, 0.0f}), nullptr);
    // Defaults of fade-in 0.05, fade-out 0.4 and total 1.0 make the slow-down a 0.05 ramp plus a
    // 0.55 hold. The caller's ramp back of 0.4 then brings the hit to 1.0 in all.
    auto* slowDown = new Sequence(new ChangeTimeScale(fadeIn, 1.0f, m_settings.dyingTimeScale),
                                  new ChangeTimeScale(nonNegative(m_settings.totalHitDuration - (fadeIn + fadeOut)),
                                                      m_settings.dyingTimeScale, m_settings.dyingTimeScale),
                                  nullptr);
    auto* part = new Parallel(flash, slowDown, nullptr);
    if (Camera2D* camera = directorCamera()) {
        part->append(
            new ZoomCameraTo(camera, nonNegative(m_settings.totalHitDuration - fadeOut), camera->zoomRange().x, true));
        // Jumps in 0.01 to where the bird was when the sequence was built, not where it falls
        // later.
        part->append(new MoveCameraTo(camera, 0.01f, owner->worldPosition(), true));
    }
    if (extra)
        part->append(extra);
    return part;
}

void DeathDirector::triggerDamageSequence()
{
    // A live handle means a hit is already playing, so a second damage during it is not staged
    // again.
    if (m_damageSequence || !m_overlayNode)
        return;
    // Speed zoom and velocity following stay off for the length of the hit; endSequence turns both
    // back on.
    Singleton<EventManager>::instance()->emitEvent(CameraEvents::disableSpeedZoom, this);
    if (Camera2D* camera = directorCamera())
        camera->setFollowVelocity(false);
    m_overlayNode->setActive(true);
    const float fadeBack = nonNegative(m_settings.timeScaleFadeDuration.y);
    auto* sequence = new Sequence(hitPart(nullptr), new ChangeTimeScale(fadeBack, m_settings.dyingTimeScale, 1.0f),
                                  new SendEvent(owner, LifeEvents::endDamageSequence, this), nullptr);
    // Run in real time, so the slowed game clock does not stretch the sequence it slows.
    m_damageSequence = ActionHandle(Singleton<ActionManager>::instance()->runRealtimeAction(sequence));
}

void DeathDirector::triggerDeathSequence()
{
    // Only its own handle is checked, so a death can start while a hit still plays.
    if (m_deathSequence || !m_overlayNode)
        return;
    m_overlayNode->setActive(true);
    if (Camera2D* camera = directorCamera())
        camera->setFollowVelocity(false);
    if (Grabber* grabber = owner->getComponent<Grabber>())
        grabber->releaseTarget();
    const float fadeOut = nonNegative(m_settings.timeScaleFadeDuration.y);
    Box2dBody* body = owner->getComponent<Box2dBody>();
    if (!body)
        VRN_COMPONENT_LOG(Warning, "the dying bird has no physics body; its fall is not slowed");
    const float fallTime = nonNegative(m_settings.totalHitDuration - fadeOut);
    // The fall's damping change rides in hitPart as its extra and spans the same 0.6 as the zoom.
    ActionBase* falling = body ? new ChangeLinearDamping(body, fallTime, 0.1f) : nullptr;
    auto* back = new Parallel(new ChangeTimeScale(fadeOut, m_settings.dyingTimeScale, 1.0f), nullptr);
    if (body)
        back->append(new ChangeAngularDamping(body, fadeOut, 0.8f));
    // With defaults 4.0 less 1.0, a 3.0 pause follows the 0.6 hit part and the 0.4 ramp back, so
    // "die" comes 4.0 seconds after the blow.
    const float dyingRest = nonNegative(m_settings.totalDyingDuration - m_settings.totalHitDuration);
    auto* sequence = new Sequence(hitPart(falling), back, new Delay(dyingRest),
                                  new SendEvent(owner, LifeEvents::endDeathSequence, this), nullptr);
    m_deathSequence = ActionHandle(Singleton<ActionManager>::instance()->runRealtimeAction(sequence));
}

void DeathDirector::onEndDamageSequence(void*)
{
    // Cleared before endSequence, so hitRunning() already reads false for whoever handles the
    // event it sends.
    m_damageSequence = ActionHandle();
    endSequence(BirdEvents::recover);
}

void DeathDirector::onEndDeathSequence(void*)
{
    m_deathSequence = ActionHandle();
    endSequence(BirdEvents::die);
}

void DeathDirector::endSequence(const char* event)
{
    // Undoes the camera changes made when the sequence started.
    Singleton<EventManager>::instance()->emitEvent(CameraEvents::enableSpeedZoom, this);
    if (Camera2D* camera = directorCamera())
        camera->setFollowVelocity(true);
    // A drowning that holds the ring and the master sound puts them back
    // itself when it ends.
    if (const Drownable* drowning = owner->getComponent<Drownable>(); drowning && drowning->holdsOverlay()) {
        owner->sendEvent(event, nullptr);
        return;
    }
    if (m_overlayCircle)
        m_overlayCircle->setBlendColor({1.0f, 1.0f, 1.0f, 0.0f});
    if (m_overlaySprite)
        m_overlaySprite->setBlendColor({0.0f, 0.0f, 0.0f, 0.0f});
    if (m_overlayNode)
        m_overlayNode->setActive(false);
    // The low-pass is switched off, its cutoff opened and the master volume set to 1, whatever set
    // them before.
    if (Singleton<SoundManager>::exists()) {
        SoundManager* sound = Singleton<SoundManager>::instance();
        sound->setLowpassActive(false);
        sound->setLowpassCutoff(44100.0f);
        sound->setVolume(1.0f);
    }
    // Sent only after everything is restored.
    owner->sendEvent(event, nullptr);
}

} // namespace VarnelGames
