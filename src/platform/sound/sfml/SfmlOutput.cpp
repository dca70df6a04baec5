#include "platform/sound/sfml/SfmlOutput.h"

#include "platform/Logger.h"
#include "platform/sound/null/NullOutput.h"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace VRN::Audio {

namespace {

// About 43 ms at 48 kHz. SFML keeps three chunks queued on the device, so
// about 85 ms of mixed sound lie ahead of what is heard: a slow frame or a
// late streaming thread does not run the device dry. A device that does run
// dry is restarted by SFML on the chunks it still holds, replaying them; the
// depth of the queue is what keeps that from happening.
constexpr unsigned CHUNK_FRAMES = 2048;

} // namespace

SfmlOutput::SfmlOutput(unsigned rate)
    : m_rate(rate ? rate : System::DEFAULT_RATE)
    , m_mix(size_t(CHUNK_FRAMES) * 2)
    , m_samples(size_t(CHUNK_FRAMES) * 2)
{
}

SfmlOutput::~SfmlOutput()
{
    // SFML's thread calls onGetData; it must end while this object is whole.
    sf::SoundStream::stop();
}

bool SfmlOutput::start(System& system)
{
    m_system = &system;
    initialize(2, m_rate);
    play();
    return true;
}

void SfmlOutput::stop()
{
    sf::SoundStream::stop();
    m_system = nullptr;
}

bool SfmlOutput::onGetData(Chunk& data)
{
    if (!m_system)
        return false;
    m_system->mix(m_mix.data(), CHUNK_FRAMES);
    for (size_t i = 0; i < m_mix.size(); ++i)
        m_samples[i] = sf::Int16(std::lrint(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
    data.samples = m_samples.data();
    data.sampleCount = m_samples.size();
    return true;
}

std::unique_ptr<Output> createPlatformOutput(unsigned rate)
{
    // SFML opens the device when its first audio object is made and reports
    // failures only on its error stream: listen there while making ours.
    std::ostringstream errors;
    std::streambuf* previous = sf::err().rdbuf(errors.rdbuf());
    auto output = std::make_unique<SfmlOutput>(rate);
    const bool failed = !errors.str().empty();
    if (failed)
        output.reset(); // complains again as it goes
    sf::err().rdbuf(previous);
    if (!failed)
        return output;
    std::string text = errors.str();
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    VRN_LOG(Warning, "Sound: the audio device cannot be used (%s)", text.c_str());
    return std::make_unique<NullOutput>(NullOutput::Mode::RealTime, rate);
}

} // namespace VRN::Audio
