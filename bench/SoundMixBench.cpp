// The mixer offline at 48 kHz stereo: 64 looping voices, half of them placed
// around the listener, with the low-pass and the reverb on. Reports the CPU
// time per second of audio and the real-time factor (audio time / CPU time).
#include "platform/sound/Audio.h"
#include "platform/sound/null/NullOutput.h"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace VRN::Audio;

namespace {

std::string writeLoop(const std::filesystem::path& folder, int index)
{
    // A second of a tone per voice, at 44.1 kHz as the game's effects are.
    const unsigned rate = 44100;
    std::vector<int16_t> samples(rate);
    const double hz = 110.0 + 17.0 * index;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * hz * double(i) / rate));
    const std::string path = (folder / ("loop" + std::to_string(index) + ".wav")).string();
    sf::OutputSoundFile file;
    if (file.openFromFile(path, rate, 1))
        file.write(samples.data(), samples.size());
    return path;
}

void MixSixtyFourVoices(benchmark::State& state)
{
    const unsigned rate = 48000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "varnel-sound-bench";
    std::filesystem::create_directories(folder);

    System system;
    system.setOutput(std::make_unique<NullOutput>(NullOutput::Mode::Offline, rate));
    system.init(1000);
    Effect* lowPass = system.createEffect(EffectType::LowPass);
    Effect* reverb = system.createEffect(EffectType::Reverb);
    system.addMasterEffect(lowPass);
    system.addMasterEffect(reverb);
    lowPass->setParameter(0, 2000.0f);
    reverb->setParameter(REVERB_ROOM, -1000.0f);
    reverb->setParameter(REVERB_DECAY, 2.0f);
    system.setListenerPosition({0.0f, 0.0f, 10.0f});

    for (int i = 0; i < 64; ++i) {
        SoundData* sound = system.createSound(writeLoop(folder, i).c_str(), SoundMode{true, false});
        Voice voice = system.play(sound, true);
        voice.setLoopCount(-1);
        voice.setVolume(0.2f);
        if (i % 2) {
            voice.set3DPosition({float(i * 4 - 128), 0.0f, 0.0f});
            voice.setDistances(5.0f, 150.0f);
        } else {
            voice.setPositional(false);
        }
        voice.setPaused(false);
    }

    std::vector<float> block(size_t(rate) * 2); // one second
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const std::clock_t begin = std::clock();
        system.mix(block.data(), rate);
        cpuSeconds += double(std::clock() - begin) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(block.data());
    }
    const double audioSeconds = double(state.iterations());
    state.counters["cpu_ms_per_audio_s"] = 1000.0 * cpuSeconds / audioSeconds;
    state.counters["realtime_factor"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
    system.close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(MixSixtyFourVoices)->Unit(benchmark::kMillisecond);

} // namespace
