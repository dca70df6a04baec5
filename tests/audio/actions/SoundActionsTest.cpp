// Sound actions: the fades start from the value at their start, apply
// start + t × delta, reverse by swapping their ends; the switches.
#include "audio/SoundService.h"

#include "audio/Sound.h"
#include "audio/actions/SoundActions.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

namespace {

using namespace VRN::Actions;
// Reads the pitch-shift ratio straight from the mixer effect's parameter 0.
class SoundActions : public SoundService {
protected:
    float pitchRatio() const { return manager->effect(VRN::SoundManager::PITCHSHIFT)->parameter(0); }
};

TEST_F(SoundActions, FadesFollowTheirStartValuesAndTargets)
{
    // With an explicit start of 700 and a target of 44100 over 2 s, after 1 s the cutoff is 700 +
    // 0.5 × 43400 = 22400.
    FadeLowpassCutoff explicitStart(2.0f, 700.0f, 44100.0f);
    explicitStart.update(1.0f);
    EXPECT_NEAR(manager->getLowpassCutoff(), 22400.0f, 1.0f);

    manager->setLowpassCutoff(22000.0f);
    // No start is given, so the fade starts from the current 22000: at 0.5 of 1 s, 22000 + 0.5 ×
    // (500 − 22000) = 11250.
    FadeLowpassCutoff fromCurrent(1.0f, 500.0f);
    fromCurrent.update(0.5f);
    EXPECT_NEAR(manager->getLowpassCutoff(), 11250.0f, 1.0f);

    manager->setVolume(0.8f);
    FadeMasterVolume volume(3.0f, 0.0f);
    volume.update(1.5f);
    EXPECT_NEAR(manager->getVolume(), 0.4f, 1e-5f);
    volume.update(1.5f);
    EXPECT_NEAR(manager->getVolume(), 0.0f, 1e-5f);

    // reverse swaps the ends so the fade runs from 0.5 to 1.0, and halfway gives 0.75.
    FadePitchShift pitch(1.0f, 1.0f, 0.5f);
    pitch.reverse();
    pitch.update(0.5f);
    EXPECT_NEAR(pitchRatio(), 0.75f, 1e-5f);
    pitch.update(0.5f);
    EXPECT_NEAR(pitchRatio(), 1.0f, 1e-5f);
}

TEST_F(SoundActions, SwitchingTheLowpassOffLeavesTheCutoffTheFadeLeft)
{
    ActivateLowpass on(true);
    on.update(0.0f);
    EXPECT_TRUE(!manager->effect(VRN::SoundManager::LOWPASS)->bypass());
    FadeLowpassCutoff fade(1.0f, 1000.0f, 2000.0f);
    fade.update(1.0f);
    // Turning the lowpass off only sets the bypass; the cutoff stays at the 2000 the fade ended
    // on.
    ActivateLowpass off(false);
    off.update(0.0f);
    EXPECT_FALSE(!manager->effect(VRN::SoundManager::LOWPASS)->bypass());
    EXPECT_NEAR(manager->getLowpassCutoff(), 2000.0f, 1.0f);
}

TEST_F(SoundActions, AVoiceFadeReadsItsStartFromTheVoiceAndAnEndedOneTakesNothing)
{
    VRN::Sound* sound = addSound("hum", std::vector<float>(48000, 0.25f), 48000, true);
    ASSERT_NE(sound, nullptr);
    VRN::SoundChannel voice;
    sound->play(&voice, false);
    voice.setVolume(0.6f);
    // The fade reads its start from the channel's volume, 0.6, so halfway to 0 gives 0.3.
    FadeSoundVolume fade(voice, 1.0f, 0.0f);
    fade.update(0.5f);
    EXPECT_NEAR(voice.getVolume(), 0.3f, 1e-5f);

    VRN::SoundChannel ended;
    // On a channel with no voice the fade reads and writes nothing, and the volume reads 0.
    FadeSoundVolume none(ended, 1.0f, 1.0f);
    none.update(0.5f);
    EXPECT_EQ(ended.getVolume(), 0.0f);
    voice.stop();
}

} // namespace
