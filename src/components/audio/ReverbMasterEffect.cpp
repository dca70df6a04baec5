/*
 * Keeps one set of reverb values per component and hands them to the sound manager's single master
 * reverb. setLive counts live components in a static shared by every instance. Switching on raises
 * the count and pushes all seven values; switching off lowers it. The reverb is active whenever
 * the count is not 0. Each setter stores its value and forwards it at once only while the
 * component is live, so edits to an inactive component wait for its next switch-on.
 */
#include "components/audio/ReverbMasterEffect.h"

#include "audio/SoundManager.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(ReverbMasterEffect, Component, UPDATE_NONE)

namespace {

SoundManager* sounds() { return Singleton<SoundManager>::instance(); }

} // namespace

void ReverbMasterEffect::describe(ComponentRows<ReverbMasterEffect>& rows)
{
    using R = ReverbMasterEffect;
    rows.bind<&Def::dryLevel, &R::dryLevel, &R::setDryLevel>(PropertyType::f32, "dryLevel", "min=0 max=1 step=0.1")
        .bind<&Def::wetLevel, &R::wetLevel, &R::setWetLevel>(PropertyType::f32, "wetLevel", "min=0 max=2 step=0.1")
        .bind<&Def::room, &R::room, &R::setRoom>(PropertyType::f32, "room", "min=0 max=1 step=0.05")
        .bind<&Def::decayTime, &R::decayTime, &R::setDecayTime>(PropertyType::f32, "decayTime", "min=0.1 max=20")
        .bind<&Def::delay, &R::delay, &R::setDelay>(PropertyType::f32, "delay", "min=0 max=0.1 step=0.002")
        .bind<&Def::diffusion, &R::diffusion, &R::setDiffusion>(PropertyType::f32, "diffusion",
                                                                 "min=0 max=1 step=0.1")
        .bind<&Def::density, &R::density, &R::setDensity>(PropertyType::f32, "density", "min=0 max=1 step=0.1");
    rows.objectTable().callback<&R::switchOn>("switchOn").callback<&R::switchOff>("switchOff");
}

void ReverbMasterEffect::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Every allocation starts off, so the first switchOn is always counted.
    if (stage == INIT_ALLOCATED)
        m_live = false;
}

void ReverbMasterEffect::deInit()
{
    Component::deInit();
    // A component that is not live returns early in setLive and leaves the count as it is.
    setLive(false);
}

void ReverbMasterEffect::setLive(bool on)
{
    // Repeated calls with the same state are ignored, so one component adds at most one to the
    // count.
    if (on == m_live)
        return;
    m_live = on;
    if (on) {
        ++referenceCount;
        // Pushes this component's values over those of any other live component.
        useParameters();
    } else if (referenceCount > 0) {
        --referenceCount;
    }
    // Two live components give 2; switching one off leaves 1, and the reverb stays active with the
    // values pushed last.
    sounds()->setReverbActive(referenceCount != 0);
}

void ReverbMasterEffect::useParameters()
{
    SoundManager* manager = sounds();
    manager->setReverbDryMix(m_settings.dryLevel);
    manager->setReverbWetMix(m_settings.wetLevel);
    manager->setReverbRoom(m_settings.room);
    manager->setReverbDecayTime(m_settings.decayTime);
    manager->setReverbDelay(m_settings.delay);
    manager->setReverbDiffusion(m_settings.diffusion);
    manager->setReverbDensity(m_settings.density);
}

void ReverbMasterEffect::setDryLevel(float gain)
{
    m_settings.dryLevel = gain;
    // An inactive component only stores the value; useParameters sends it on the next switch-on.
    if (m_live)
        sounds()->setReverbDryMix(gain);
}

void ReverbMasterEffect::setWetLevel(float gain)
{
    m_settings.wetLevel = gain;
    if (m_live)
        sounds()->setReverbWetMix(gain);
}

void ReverbMasterEffect::setRoom(float gain)
{
    m_settings.room = gain;
    if (m_live)
        sounds()->setReverbRoom(gain);
}

void ReverbMasterEffect::setDecayTime(float seconds)
{
    m_settings.decayTime = seconds;
    if (m_live)
        sounds()->setReverbDecayTime(seconds);
}

void ReverbMasterEffect::setDelay(float seconds)
{
    m_settings.delay = seconds;
    if (m_live)
        sounds()->setReverbDelay(seconds);
}

void ReverbMasterEffect::setDiffusion(float fraction)
{
    m_settings.diffusion = fraction;
    if (m_live)
        sounds()->setReverbDiffusion(fraction);
}

void ReverbMasterEffect::setDensity(float fraction)
{
    m_settings.density = fraction;
    if (m_live)
        sounds()->setReverbDensity(fraction);
}

} // namespace VRN
