/*
 * Blinks the node's sprite through four timed phases and counts flaps of the first player's bird.
 * An activation from inactive resets the blink to a transparent fade-in and reconnects to that
 * bird's flapPressed event; deactivation and deInit disconnect it. update steps the phase using
 * game-clock time. onFlapPressed counts flaps, and at exactly playerFlapsNeeded it marks the
 * prompt done and sets the session's flapPromptDone, which makes a prompt loaded later start done.
 * A done prompt is held at alpha zero on each update.
 */
#include "hud/FlapButtonHUD.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"

#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(FlapButtonHUD, Component, UPDATE_4)

FlapButtonHUD::Def::Def()
{
    // The default is set here rather than in Settings because it must be a symbol.
    dawName = FixedSymbolize("daw_001");
}

void FlapButtonHUD::describe(ComponentRows<FlapButtonHUD>& rows)
{
    rows.settings<&FlapButtonHUD::m_settings>()
        .bind<&Settings::pauseDuration>(PropertyType::f32, "pauseDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::fadeDuration>(PropertyType::f32, "fadeDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::stayDuration>(PropertyType::f32, "stayDuration", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::playerFlapsNeeded>(PropertyType::u16, "playerFlapsNeeded", "step=1 min=0 max=100")
        .bind<&Settings::dawName>(PropertyType::symbol, "dawName");
}

namespace {
float hudNow()
{
    // Every phase start and elapsed time is measured on this clock.
    return GameClock::get()->currentTime();
}
} // namespace

void FlapButtonHUD::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_phaseStart = 0.0f;
        m_phase = FadeIn;
        m_flapCount = 0;
        m_done = false;
        m_sprite = nullptr;
        m_flapEvent.reset();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED) {
        // A prompt already finished earlier in the session starts done and stays hidden.
        if (Singleton<SessionManager>::instance()->flapPromptDone != 0)
            m_done = true;
        m_sprite = owner ? owner->getComponentThatImplements<SpriteRenderer>() : nullptr;
        if (!m_sprite)
            VRN_COMPONENT_LOG(Warning, "no sprite renderer on the node; the prompt shows nothing");
    } else if (stage == INIT_LEVEL_STARTED) {
        // The first fade-in is timed from level start, not from load.
        m_phaseStart = hudNow();
    }
}

void FlapButtonHUD::deInit()
{
    connectFlaps(false);
    m_sprite = nullptr;
    Component::deInit();
}

void FlapButtonHUD::setAlpha(float alpha)
{
    if (!m_sprite)
        return;
    glm::vec4 colour = m_sprite->blendColor();
    colour.a = alpha;
    m_sprite->setBlendColor(colour);
}

void FlapButtonHUD::connectFlaps(bool on)
{
    // The manager is only used if it already exists.
    EventManager* events = Singleton<EventManager>::exists() ? Singleton<EventManager>::instance() : nullptr;
    if (!on) {
        if (events && m_flapEvent)
            if (EventSignal* signal = events->getEvent(m_flapEvent))
                signal->disconnect(this);
        // The handle is cleared even when nothing was disconnected, so a later connect starts from
        // an empty handle.
        m_flapEvent.reset();
        return;
    }
    // The flaps of the first player's bird, from its pilot.
    PlayableCharacter* bird = Singleton<SessionManager>::instance()->getPlayableCharacter(0);
    // Without the event manager or a bird with a node, nothing is connected and no flaps are
    // counted.
    if (!events || !bird || !bird->owner)
        return;
    m_flapEvent = events->resolveEvent(bird->owner->pathName(), BirdEvents::flapPressed);
    if (EventSignal* signal = events->getEvent(m_flapEvent))
        signal->connectMethod<FlapButtonHUD, &FlapButtonHUD::onFlapPressed>(this);
}

void FlapButtonHUD::setActive(bool active)
{
    if (active && !this->active()) {
        setAlpha(0.0f);
        m_phaseStart = hudNow();
        m_phase = FadeIn;
        // Dropping any earlier connection first leaves the handler connected once.
        connectFlaps(false);
        connectFlaps(true);
    } else if (!active) {
        connectFlaps(false);
    }
    Component::setActive(active);
}

void FlapButtonHUD::update(UpdateStage)
{
    if (m_done) {
        setAlpha(0.0f);
        return;
    }
    const float now = hudNow();
    // t is the share of fadeDuration elapsed in the phase: with 0.1 s and 0.05 s gone, t is 0.5
    // and alpha 0.5; a zero fadeDuration gives 1, so fades jump at once.
    const float t =
        m_settings.fadeDuration > 0.0f ? std::clamp((now - m_phaseStart) / m_settings.fadeDuration, 0.0f, 1.0f) : 1.0f;
    bool leave = false;
    switch (m_phase) {
    case FadeIn:
        setAlpha(t);
        // Without a sprite the fade phases end after one tick.
        leave = !m_sprite || m_sprite->blendColor().a >= 1.0f;
        break;
    case Stay:
        leave = now - m_phaseStart > m_settings.stayDuration;
        break;
    case FadeOut:
        setAlpha(1.0f - t);
        leave = !m_sprite || m_sprite->blendColor().a < 0.000001f;
        break;
    default:
        leave = now - m_phaseStart > m_settings.pauseDuration;
        break;
    }
    if (leave) {
        // Pause (3) wraps to FadeIn (0); the new phase starts at now, so time spent past a limit
        // is dropped.
        m_phase = (m_phase + 1) % 4;
        m_phaseStart = now;
    }
}

void FlapButtonHUD::onFlapPressed(void*)
{
    // Only the exact count triggers, so flaps past playerFlapsNeeded do not trigger again.
    ++m_flapCount;
    // "playerFlapsNeeded" 0 is never reached: the count is 1 at the first flap.
    if (m_flapCount != m_settings.playerFlapsNeeded)
        return;
    SessionManager* session = Singleton<SessionManager>::instance();
    if (session->flapPromptDone == 0)
        session->flapPromptDone = 1;
    m_done = true;
}

// EventOnPilot is registered with no update stage and no properties.
VRN_REGISTER_COMPONENT(EventOnPilot, Component, 0)

void EventOnPilot::describe(ComponentRows<EventOnPilot>&) {}

} // namespace VarnelGames
