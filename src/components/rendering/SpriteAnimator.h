#pragma once
// Plays a flip-book on the sprite of its node: steps through a list of frame
// numbers of the sprite's texture at a fixed rate, once or in a loop, and
// hands each frame reached to the node's SpriteRenderer.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace VRN {

class SpriteRenderer;

class SpriteAnimator : public Component {
    VRN_COMPONENT(SpriteAnimator)
public:
    struct Settings {
        bool loop = false;
        bool autoStart = false;
        std::vector<uint8_t> frames;
    };
    // The rate is kept as the duration of a frame: only the record holds
    // it as a field.
    struct Def : Component::Def, Settings {
        float frameRate = 1.0f;
    };

    // Stage 2: finds the node's SpriteRenderer and, with autoStart, starts
    // from the first frame.
    void init(void* data, InitStage stage) override;
    void deInit() override;

    // Shows frames[position] and plays from there. Without frames or a
    // sprite the animator stays stopped (logged); a position past the list
    // starts from the first frame.
    void start(bool loop, uint32_t position);
    // The sprite keeps the frame it shows.
    void stop() { m_playing = false; }
    // Stage 128: advances by the engine's frame step.
    void update(UpdateStage stage);
    // Advances by dt seconds; only the frame reached is handed over.
    void advance(float dt);

    // Frames per second, kept as the duration of a frame; 0 (or less) holds
    // the first frame.
    float frameRate() const { return 1.0f / m_duration; }
    void setFrameRate(float rate) { m_duration = durationOf(rate); }
    bool loop() const { return m_settings.loop; }
    void setLoop(bool loop) { m_settings.loop = loop; }
    bool autoStart() const { return m_settings.autoStart; }
    void setAutoStart(bool autoStart) { m_settings.autoStart = autoStart; }
    const std::vector<uint8_t>& frames() const { return m_settings.frames; }
    void setFrames(const std::vector<uint8_t>& frames) { m_settings.frames = frames; }
    const Settings& settings() const { return m_settings; }

    bool playing() const { return m_playing; }
    // Position in the frame list of the frame shown.
    uint32_t position() const { return m_position; }
    float elapsed() const { return m_elapsed; }
    // The sprite found at stage 2, or null (none, or it is gone).
    SpriteRenderer* renderer() const;

private:
    void show(uint8_t frame);
    // A rate of 0 holds the first frame for good; so do negative rates and
    // NaN, which would otherwise count frames backwards.
    static float durationOf(float rate) { return rate > 0.0f ? 1.0f / rate : std::numeric_limits<float>::infinity(); }

    Settings m_settings;
    float m_duration = durationOf(Def().frameRate);
    float m_elapsed = 0.0f;
    uint32_t m_position = 0;
    bool m_playing = false;
    // By handle: a sprite removed from the node reads as none.
    PoolHandle m_renderer = 0;
};

} // namespace VRN
