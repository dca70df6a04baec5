/*
 * Drowns a bird that is a root node of its level: staying under water runs a real-time sequence on
 * its ring, the clock and the sound that ends in "drowned" and a lost point. Water entry records
 * the time, cancels any earlier dying and fade-out, muffles the sound and starts that sequence
 * after a grace delay. "stopDeath" comes from leaving the water, from a release or from the
 * drowned sequence's last step. It cancels the dying and then just hides the ring, puts everything
 * away at once, or fades it all back, depending on m_dying and m_phasesBegin. The fade-out ends
 * with "hideOverlay", which puts the ring away. The death director asks holdsOverlay before it
 * restores them.
 */
#include "life/Drownable.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"

#include "life/DeathDirector.h"

#include "audio/SoundManager.h"
#include "audio/actions/SoundActions.h"
#include "components/NodeEvents.h"
#include "components/actions/NodeActions.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/actions/CoreActions.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VarnelGames {

using namespace VRN;
using namespace VRN::Actions;

VRN_REGISTER_COMPONENT(Drownable, Component, 0)

namespace {

constexpr std::size_t kRingNameCapacity = 256; // 255 characters and the end
// Low-pass cutoffs: set on diving in, reached at the end of the blinking, and restored when the
// ring fades back.
constexpr float kDiveCutoff = 700.0f;
constexpr float kDeepCutoff = 233.33333f;
constexpr float kOpenCutoff = 44100.0f;
constexpr float kDrownedVolume = 0.2f;
const glm::vec2 kRingOpenScale{6.0f, 6.0f};

ActionManager* drownActions() { return Singleton<ActionManager>::instance(); }

float drownSeconds(float seconds) { return std::max(0.0f, seconds); }

// Water entry and exit are timed on the game clock; the dying phases, which run as real-time
// actions, are timed in real time.
float drownGameNow() { return GameClock::get()->currentTime(); }

double drownRealNow() { return GameClock::get()->realTime(); }

SoundManager* drownSound() { return Singleton<SoundManager>::exists() ? Singleton<SoundManager>::instance() : nullptr; }

} // namespace

void Drownable::describe(ComponentRows<Drownable>& rows)
{
    rows.settings<&Drownable::m_settings>()
        .bind<&Settings::surviveDuration>(PropertyType::f32, "surviveDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::fadeInDuration>(PropertyType::f32, "fadeInDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::blinkDuration>(PropertyType::f32, "blinkDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::dyingTimeScale>(PropertyType::f32, "dyingTimeScale", "step=0.1 min=0 max=0.3 above=0");
}

void Drownable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_overlay = nullptr;
        m_dying = false;
        m_everLeft = false;
        m_waterEnteredTime = 0.0f;
        m_waterLeftTime = 0.0f;
        m_phasesBegin = 0.0;
        // Assigned only here, so the fade-out and the quick-return window stay at 1 second.
        m_fadeOutDuration = 1.0f;
        m_dyingAction = ActionHandle();
        m_drownedAction = ActionHandle();
        m_fadeOutAction = ActionHandle();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        findOverlay();
    }
}

void Drownable::deInit()
{
    // The sequences carry this component and the overlay: none may outlive it.
    if (Singleton<ActionManager>::exists()) {
        // The handles may be empty or finished already; all three are removed whenever the action
        // manager still exists.
        drownActions()->removeAction(m_dyingAction);
        drownActions()->removeAction(m_drownedAction);
        drownActions()->removeAction(m_fadeOutAction);
    }
    m_dyingAction = m_drownedAction = m_fadeOutAction = ActionHandle();
    NodeEvents::disconnectAll(this);
    m_overlay = nullptr;
    m_dying = false;
    Component::deInit();
}

void Drownable::findOverlay()
{
    const char* birdName = owner->givenName();
    const char* path = owner->pathName();
    // The sequences' events go out under the bird's name; only for a root
    // node is that the scope its handlers hear.
    if (!birdName || !path || std::strcmp(birdName, path) != 0) {
        VRN_COMPONENT_LOG(Warning, "the bird \"%s\" is not a root node of the level; it does not drown",
                          path ? path : "");
        return;
    }
    char name[kRingNameCapacity];
    const int length = std::snprintf(name, sizeof name, "dyingOverlay_%s", birdName);
    // A cut name would be another node's name.
    Node* overlay = (length > 0 && std::size_t(length) < sizeof name) ? Node::get(name) : nullptr;
    if (!overlay) {
        VRN_COMPONENT_LOG(Warning, "no overlay node \"dyingOverlay_%s\"; the bird does not drown", birdName);
        return;
    }
    m_overlay = overlay;
    overlay->setScale(kRingOpenScale);
    // The node and its bounding box are marked dirty after the new scale.
    overlay->setDirty();
    overlay->setBoundingBoxDirty(true, true);
    overlay->setActive(false);
    NodeEvents::connect<Drownable, &Drownable::onWaterEntered>(this, path, LifeEvents::waterEntered);
    NodeEvents::connect<Drownable, &Drownable::onWaterLeft>(this, path, LifeEvents::waterLeft);
    NodeEvents::connect<Drownable, &Drownable::onTargetReleased>(this, path, GrabEvents::targetReleased);
    NodeEvents::connect<Drownable, &Drownable::onStopDeath>(this, path, LifeEvents::stopDeath);
    NodeEvents::connect<Drownable, &Drownable::onDrowned>(this, path, LifeEvents::drowned);
    NodeEvents::connect<Drownable, &Drownable::onHideOverlay>(this, path, LifeEvents::hideOverlay);
}

bool Drownable::holdsOverlay() const
{
    const ActionManager* manager = Singleton<ActionManager>::instance();
    // contains tells whether each handle's action is still live, so finished sequences stop
    // counting.
    return m_dying || manager->contains(m_dyingAction) || manager->contains(m_drownedAction) ||
           manager->contains(m_fadeOutAction);
}

bool Drownable::directorBusy() const
{
    const DeathDirector* director = owner ? owner->getComponent<DeathDirector>() : nullptr;
    return director && (director->hitRunning() || director->deathRunning());
}

void Drownable::onWaterEntered(void*)
{
    if (!m_overlay)
        return;
    const float now = drownGameNow();
    m_waterEnteredTime = now;
    // Coming back within the fade-out window skips the grace: after leaving at game time 10.0,
    // entering at 10.6 starts at once, but entering at 11.5 waits surviveDuration.
    const bool quickReturn = m_everLeft && now - m_waterLeftTime < m_fadeOutDuration;
    const float graceDelay = quickReturn ? 0.0f : drownSeconds(m_settings.surviveDuration);
    m_dying = true;
    // The drowned sequence is left running; only the dying and the fade-out restart.
    drownActions()->removeAction(m_dyingAction);
    drownActions()->removeAction(m_fadeOutAction);
    m_dyingAction = m_fadeOutAction = ActionHandle();
    GameClock::get()->setTimeScaleFactor(1.0f);
    if (SoundManager* manager = drownSound()) {
        manager->setLowpassCutoff(kDiveCutoff);
        manager->setLowpassActive(true);
    }
    m_overlay->setActive(true);
    startDying(graceDelay);
}

void Drownable::startDying(float graceDelay)
{
    const float fadeIn = drownSeconds(m_settings.fadeInDuration);
    const float blink = drownSeconds(m_settings.blinkDuration);
    // With blinkDuration 1.4 each step is 0.14, and the eight blink steps make 1.12, which is 0.8
    // of the blink and matches the deepen ramps.
    const float tenth = blink / 10.0f;
    Node* ring = m_overlay;
    // The time-scale ramps run from their first value to their second.
    auto* closeIn = new Parallel(new ScaleNodeTo(ring, 0.1f, {2.0f, 2.0f}),
                                 new FadeNodeTo(ring, fadeIn, {0.2f, 0.0f, 0.0f, 0.5f}),
                                 new ChangeTimeScale(fadeIn, 1.0f, 3.0f * m_settings.dyingTimeScale), nullptr);
    static const glm::vec4 kBlink[8] = {{0.4f, 0.0f, 0.0f, 0.6f}, {0.4f, 0.0f, 0.0f, 0.7f}, {0.4f, 0.0f, 0.0f, 0.6f},
                                        {0.4f, 0.0f, 0.0f, 0.8f}, {0.5f, 0.0f, 0.0f, 0.7f}, {0.5f, 0.0f, 0.0f, 0.8f},
                                        {0.6f, 0.0f, 0.0f, 0.7f}, {0.6f, 0.0f, 0.0f, 0.9f}};
    auto* blinking = new Sequence(new FadeNodeTo(ring, tenth, kBlink[0]), new FadeNodeTo(ring, tenth, kBlink[1]),
                                  new FadeNodeTo(ring, tenth, kBlink[2]), new FadeNodeTo(ring, tenth, kBlink[3]),
                                  new FadeNodeTo(ring, tenth, kBlink[4]), new FadeNodeTo(ring, tenth, kBlink[5]),
                                  new FadeNodeTo(ring, tenth, kBlink[6]), new FadeNodeTo(ring, tenth, kBlink[7]),
                                  nullptr);
    auto* deepen = new Parallel(new FadeLowpassCutoff(0.8f * blink, kDiveCutoff, kDeepCutoff),
                                new ChangeTimeScale(0.8f * blink, 1.0f, m_settings.dyingTimeScale), blinking, nullptr);
    // Time holds at dyingTimeScale while the ring shrinks to 1.8 and turns opaque black.
    auto* last = new Parallel(new ChangeTimeScale(tenth, m_settings.dyingTimeScale, m_settings.dyingTimeScale),
                              new ScaleNodeTo(ring, tenth, {1.8f, 1.8f}),
                              new FadeNodeTo(ring, tenth, {0.0f, 0.0f, 0.0f, 1.0f}), nullptr);
    // With defaults it runs 3 + 2 + 1.12 + 0.14 + 0.14 = 6.4 seconds of real time before
    // "drowned".
    auto* sequence = new Sequence(new Delay(graceDelay), closeIn, deepen, last, new Delay(tenth),
                                  new SendEvent(owner, LifeEvents::drowned, this), nullptr);
    // Recorded in real time so onStopDeath can tell a stop during the grace from one after the
    // ring began to close.
    m_phasesBegin = drownRealNow() + graceDelay;
    m_dyingAction = ActionHandle(drownActions()->runRealtimeAction(sequence));
}

void Drownable::onDrowned(void*)
{
    // 2 seconds less the 1-second fade-out leaves a 1-second fall of the volume to 0.2.
    const float fall = drownSeconds(2.0f - m_fadeOutDuration);
    const float scale = m_settings.dyingTimeScale;
    auto* sequence = new Sequence(new Parallel(new FadeMasterVolume(fall, kDrownedVolume),
                                               new ChangeTimeScale(fall, scale, scale), nullptr),
                                  new SendEvent(owner, LifeEvents::stopDeath, this), nullptr);
    drownActions()->removeAction(m_drownedAction);
    m_drownedAction = ActionHandle(drownActions()->runRealtimeAction(sequence));
    // The point is lost at once, while the volume still falls.
    owner->sendEvent(LifeEvents::damage, nullptr);
}

void Drownable::onWaterLeft(void*)
{
    m_waterLeftTime = drownGameNow();
    m_everLeft = true;
    // m_everLeft lets the next entry test for a quick return.
    owner->sendEvent(LifeEvents::stopDeath, nullptr);
}

void Drownable::onTargetReleased(void*) { owner->sendEvent(LifeEvents::stopDeath, nullptr); }

void Drownable::onStopDeath(void* data)
{
    drownActions()->removeAction(m_dyingAction);
    // A stop from elsewhere also ends the volume's fall after a drowning;
    // the drowned sequence's own stop is its last step anyway.
    if (data != this)
        drownActions()->removeAction(m_drownedAction);
    m_drownedAction = ActionHandle();
    // Three endings: not dying, still in the grace, or past it.
    if (!m_dying) {
        // Not drowning (a release in the air): the ring only, and the sound
        // left to whoever set it.
        if (m_overlay && !drownActions()->contains(m_fadeOutAction) && !directorBusy())
            m_overlay->setActive(false);
        GameClock::get()->setTimeScaleFactor(1.0f);
    } else if (drownRealNow() < m_phasesBegin) {
        // Still in the grace time: nothing has closed in yet.
        putAway();
    } else {
        if (SoundManager* manager = drownSound())
            manager->setVolume(1.0f);
        startFadeOut();
    }
    m_dyingAction = ActionHandle();
    // Cleared last, so the branches above still see whether the bird was dying.
    m_dying = false;
}

void Drownable::startFadeOut()
{
    drownActions()->removeAction(m_fadeOutAction);
    const float fade = m_fadeOutDuration;
    auto* sequence =
        new Sequence(new Parallel(new ScaleNodeTo(m_overlay, fade, kRingOpenScale),
                                  new FadeNodeTo(m_overlay, fade, {0.0f, 0.0f, 0.0f, 0.0f}),
                                  new FadeLowpassCutoff(fade, kOpenCutoff), nullptr),
                     new ActivateLowpass(false), new SendEvent(owner, LifeEvents::hideOverlay, this), nullptr);
    // Unlike the other sequences this fade runs through runAction, not runRealtimeAction.
    m_fadeOutAction = ActionHandle(drownActions()->runAction(sequence));
}

void Drownable::onHideOverlay(void*)
{
    // Cleared before putAway, so holdsOverlay no longer counts the finished fade.
    m_fadeOutAction = ActionHandle();
    putAway();
}

void Drownable::putAway()
{
    // When the director is busy its own endSequence restores the ring and the sound once
    // holdsOverlay reads false.
    if (!m_overlay || directorBusy())
        return;
    m_overlay->setActive(false);
    if (SoundManager* manager = drownSound()) {
        manager->setLowpassActive(false);
        manager->setLowpassCutoff(kOpenCutoff);
    }
}

} // namespace VarnelGames
