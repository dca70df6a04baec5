#pragma once

#include "platform/sound/Audio.h"

#include <SFML/Audio/SoundStream.hpp>

#include <vector>

namespace VRN::Audio {

// The sound device through an SFML stream: SFML's streaming thread asks for
// the next chunk and this mixes it.
class SfmlOutput final : public Output, private sf::SoundStream {
public:
    explicit SfmlOutput(unsigned rate = System::DEFAULT_RATE);
    ~SfmlOutput() override;

    const char* name() const override { return "sfml"; }
    unsigned sampleRate() const override { return m_rate; }
    bool start(System& system) override;
    void stop() override;

private:
    bool onGetData(Chunk& data) override;
    void onSeek(sf::Time) override {}

    unsigned m_rate;
    System* m_system = nullptr;
    std::vector<float> m_mix;
    std::vector<sf::Int16> m_samples;
};

} // namespace VRN::Audio
