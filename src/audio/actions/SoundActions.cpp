/*
 * Applies sound-effect switches and timed fades to the sound manager, reached through a local
 * helper that returns the SoundManager singleton. Each fade subclass supplies only where its start
 * value comes from (startValue) and where each interpolated value goes (apply). SoundFade::start
 * samples the start value, and step writes from + t × delta.
 */
#include "audio/actions/SoundActions.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/Singleton.h"

#include <utility>

namespace VRN::Actions {

VRN_REGISTER_ACTION(ActivateLowpass)
VRN_REGISTER_ACTION(ActivatePitchShift)
VRN_REGISTER_ACTION(SoundFade)
VRN_REGISTER_ACTION(FadeLowpassCutoff)
VRN_REGISTER_ACTION(FadeMasterVolume)
VRN_REGISTER_ACTION(FadePitchShift)
VRN_REGISTER_ACTION(FadeSoundVolume)

namespace {

SoundManager* sound()
{
    return Singleton<SoundManager>::instance();
}

} // namespace

ActivateLowpass::ActivateLowpass(bool active)
    : m_active(active)
{
}

void ActivateLowpass::trigger()
{
    sound()->setLowpassActive(m_active);
}

ActivatePitchShift::ActivatePitchShift(bool active)
    : m_active(active)
{
}

void ActivatePitchShift::trigger()
{
    sound()->setPitchshiftActive(m_active);
}

SoundFade::SoundFade(float duration, float from, float to)
    : FiniteTimeAction(duration)
    , m_to(to)
    , m_from(from)
{
}

void SoundFade::start()
{
    FiniteTimeAction::start();
    // The start value is sampled here, not in the constructor, so a fade that begins later starts
    // from the value current at that moment. A cutoff fade built with (2, 500), starting when the
    // cutoff is 8000, gets m_delta −7500.
    m_from = startValue();
    m_delta = m_to - m_from;
}

void SoundFade::step(float t)
{
    FiniteTimeAction::step(t);
    apply(m_from + t * m_delta);
}

void SoundFade::reverse()
{
    reversed = !reversed;
    // The delta is not touched here; start recomputes it. A subclass whose startValue ignores
    // m_from still fades back to the value it sampled at its last start, which is now m_to.
    std::swap(m_from, m_to);
}

FadeLowpassCutoff::FadeLowpassCutoff(float duration, float to)
    : SoundFade(duration, -1.0f, to)
{
}

FadeLowpassCutoff::FadeLowpassCutoff(float duration, float from, float to)
    : SoundFade(duration, from, to)
{
}

float FadeLowpassCutoff::startValue() const
{
    // Any negative from means the current cutoff, not only the −1 passed by the two-argument
    // constructor.
    return m_from < 0.0f ? sound()->getLowpassCutoff() : m_from;
}

void FadeLowpassCutoff::apply(float value)
{
    sound()->setLowpassCutoff(value);
}

FadeMasterVolume::FadeMasterVolume(float duration, float to)
    : SoundFade(duration, 0.0f, to)
{
}

float FadeMasterVolume::startValue() const
{
    return sound()->getVolume();
}

void FadeMasterVolume::apply(float value)
{
    sound()->setVolume(value);
}

FadePitchShift::FadePitchShift(float duration, float from, float to)
    : SoundFade(duration, from, to)
{
}

void FadePitchShift::apply(float value)
{
    sound()->setPitchshiftPitch(value);
}

FadeSoundVolume::FadeSoundVolume(SoundChannel& channel, float duration, float to)
    : SoundFade(duration, 0.0f, to)
    , m_channel(channel)
{
}

float FadeSoundVolume::startValue() const
{
    return m_channel.getVolume();
}

void FadeSoundVolume::apply(float value)
{
    m_channel.setVolume(value);
}

} // namespace VRN::Actions
