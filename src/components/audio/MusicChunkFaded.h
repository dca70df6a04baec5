#pragma once
// A music chunk that fades in when it starts and out when it stops. The fade
// lengths are given in a unit of the tempo ("fadeType": seconds, beats, bars
// or lengths of the first loop) and turned into seconds at initialisation; a
// linear level, advanced once per frame while the component is active,
// multiplies "volume" on both voices.
#include "components/audio/MusicChunk.h"

#include <glm/vec2.hpp>

namespace VRN {

class MusicChunkFaded : public MusicChunk {
    VRN_COMPONENT(MusicChunkFaded)
public:
    enum Direction : uint32_t { FADE_IN = 0, FADE_OUT = 1 };

    struct Settings {
        glm::vec2 fadeDuration{1.0f, 1.0f};
        MusicTiming::Type fadeType = MusicTiming::BAR;
    };
    struct Def : MusicChunk::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // One step of the fade; the component is active only while fading.
    void update(UpdateStage stage);

    void setChannelVolume(SoundChannel& channel, float volume) override;
    bool stopRightAway() const override { return m_fadeLevel <= 0.0f; }
    // The level rises from the bar clock of the loop scheduled next.
    void start() override;
    // Starts the fade-out; the piece runs on until the level reaches 0.
    bool stop() override;

    // The two lengths in seconds for the unit, from "fadeDuration".
    void setFadeType(MusicTiming::Type unit);
    void fadeIn();
    void fadeFinished();

    float fadeLevel() const { return m_fadeLevel; }
    uint32_t fadeDirection() const { return m_fadeDirection; }
    float fadeInSeconds() const { return m_fadeInSeconds; }
    float fadeOutSeconds() const { return m_fadeOutSeconds; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    void setBothChannels();

    float m_fadeInSeconds = 1.0f;
    float m_fadeOutSeconds = 1.0f;
    uint32_t m_fadeDirection = FADE_IN;
    float m_fadeLevel = 0.0f;
    PoolHandle m_fadeInTask = 0;
    bool m_hasFadeTask = false;
};

} // namespace VRN
