// The mixer offline at 48 kHz stereo: 8, 64 and 256 looping voices decoded at
// load, and 64 voices streamed from Ogg files, half of them placed around the
// listener, with the low-pass and the reverb on. Reports the mixing thread's
// CPU time per second of audio and its real-time factor (audio time / CPU
// time); for streamed voices also the decoder thread's CPU time, which runs
// between the output's chunks as it would with a device.
#include "platform/sound/Audio.h"
#include "platform/sound/null/NullOutput.h"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace VRN::Audio;

namespace {

std::string writeLoop(const std::filesystem::path& folder, int index, const char* extension)
{
    // A second of a tone per voice, at 44.1 kHz as the game's effects are.
    const unsigned rate = 44100;
    std::vector<int16_t> samples(rate);
    const double hz = 110.0 + 17.0 * index;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * hz * double(i) / rate));
    const std::string path = (folder / ("loop" + std::to_string(index) + "." + extension)).string();
    sf::OutputSoundFile file;
    if (file.openFromFile(path, rate, 1))
        file.write(samples.data(), samples.size());
    return path;
}

double cpuTime(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

void mixVoices(benchmark::State& state, bool streamed)
{
    const unsigned rate = 48000;
    const int voices = int(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("varnel-sound-bench-" + std::to_string(::getpid()));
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

    for (int i = 0; i < voices; ++i) {
        const std::string path = writeLoop(folder, i, streamed ? "ogg" : "wav");
        SoundData* sound = system.createSound(path.c_str(), SoundMode{true, streamed});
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

    // One second at a time, in the output's chunks: a device asks for about
    // 20 ms, and streamed voices get the time between chunks to decode.
    constexpr unsigned CHUNK = 1024;
    std::vector<float> block(size_t(CHUNK) * 2);
    double cpuSeconds = 0.0;
    double processSeconds = 0.0;
    uint64_t frames = 0;
    system.settleStreams();
    for (auto _ : state) {
        const double processBegin = cpuTime(CLOCK_PROCESS_CPUTIME_ID);
        for (unsigned done = 0; done < rate; done += CHUNK) {
            const double begin = cpuTime(CLOCK_THREAD_CPUTIME_ID);
            system.mix(block.data(), CHUNK);
            cpuSeconds += cpuTime(CLOCK_THREAD_CPUTIME_ID) - begin;
            benchmark::DoNotOptimize(block.data());
            // A device asks again some 20 ms later; the decoder has had them.
            system.settleStreams();
        }
        processSeconds += cpuTime(CLOCK_PROCESS_CPUTIME_ID) - processBegin;
        frames += (rate + CHUNK - 1) / CHUNK * CHUNK;
    }
    const double audioSeconds = double(frames) / rate;
    state.counters["voices"] = voices;
    state.counters["cpu_ms_per_audio_s"] = 1000.0 * cpuSeconds / audioSeconds;
    state.counters["realtime_factor"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
    if (streamed)
        state.counters["decode_ms_per_audio_s"] = 1000.0 * std::max(0.0, processSeconds - cpuSeconds) / audioSeconds;
    system.close();
    std::filesystem::remove_all(folder);
}

void MixVoices(benchmark::State& state)
{
    mixVoices(state, false);
}
BENCHMARK(MixVoices)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void MixStreamedOggVoices(benchmark::State& state)
{
    mixVoices(state, true);
}
BENCHMARK(MixStreamedOggVoices)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
