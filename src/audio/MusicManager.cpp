/*
 * Keeps the music tempo, turns it into beat and bar lengths in mixer samples, and answers where
 * the next beat or bar falls on the mixer clock. init reads the sound manager's sample rate, so it
 * runs after that manager's init. setBpm and setBeatsPerBar refresh the cached sample counts
 * through updateTimingValues, and every clock query reads those counts.
 */
#include "audio/MusicManager.h"

#include "audio/SoundManager.h"
#include "core/ConfigurationManager.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReference.h"
#include "core/properties/PropertyType.h"
#include "utils/Enum.h"

#include <string>

namespace VRN {

void MusicManager::preMain()
{
    // Created only when no enumeration of this type exists yet, so a second preMain adds no
    // duplicate.
    if (!Enum::find(PropertyType::MusicTiming))
        new Enum("MusicTiming", PropertyType::MusicTiming,
            {{MusicTiming::DIRECT, "direct"}, {MusicTiming::BEAT, "beat"}, {MusicTiming::BAR, "bar"},
             {MusicTiming::CHUNK, "chunk"}});
    // An existing bpm property means the table is already registered, so it is not registered
    // again.
    if (Singleton<PropertyManager>::instance()->get(FixedSymbolize("MusicManager.bpm")))
        return;
    PropertyTable<MusicManager>("MusicManager")
        .readWrite<&MusicManager::bpm, &MusicManager::setBpm>(PropertyType::f32, "bpm", 120.0f, "above=0")
        .readWrite<&MusicManager::beatsPerBar, &MusicManager::setBeatsPerBar>(PropertyType::u32, "beatsPerBar", 4u,
                                                                                "above=0");
}

void MusicManager::init()
{
    const unsigned rate = Singleton<SoundManager>::instance()->sampleRate();
    m_bpm = 120.0f;
    m_beatsPerBar = 4;
    secondsPerBeat = 0.5;
    // Half a second per beat, rounded to the nearest sample: 44100 Hz gives 22050 and 48000 Hz
    // gives 24000.
    samplesPerBeat = uint64_t(double(rate) * 0.5 + 0.5);
    samplesPerBar = samplesPerBeat * 4;

    // Bound once: binding again would push the bound entry's text back.
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    for (const char* key : {"bpm", "beatsPerBar"}) {
        const std::string property = std::string("MusicManager.") + key;
        const ConfigurationManager::Entry* entry = config->getEntry(key, "music");
        // Bound when there is no entry, when the entry has no property, or when its property
        // belongs to another object.
        if (!entry || !entry->property || entry->property->object != this)
            config->addConfigurationProperty(key, property.c_str(), this, "music", true, true);
    }
}

void MusicManager::setBpm(float bpm)
{
    // Written as a negation so NaN is rejected along with values below 1.
    if (!(bpm >= 1.0f))
        return;
    m_bpm = bpm;
    updateTimingValues();
}

void MusicManager::setBeatsPerBar(uint32_t beats)
{
    if (beats == 0)
        return;
    m_beatsPerBar = beats;
    updateTimingValues();
}

void MusicManager::updateTimingValues()
{
    const double rate = double(Singleton<SoundManager>::instance()->sampleRate());
    secondsPerBeat = 60.0 / double(m_bpm);
    // For example 90 bpm at 48000 Hz gives 60/90 s per beat, which is 32000 samples; with 3 beats
    // per bar that is 96000 samples per bar.
    samplesPerBeat = uint64_t(secondsPerBeat * rate + 0.5);
    samplesPerBar = uint64_t(m_beatsPerBar) * samplesPerBeat;
}

uint64_t MusicManager::nextUnitClock(uint64_t unit, uint32_t count) const
{
    return unitClockAt(Singleton<SoundManager>::instance()->getDSPClock(), unit, count);
}

uint64_t MusicManager::unitClockAt(uint64_t clock, uint64_t unit, uint32_t count)
{
    // A unit of 0 samples has no grid.
    if (unit == 0)
        return clock;
    const double quotient = double(clock) / double(unit);
    // Truncation picks the unit that holds the clock. Clock 100000 with unit 24000 gives index 4;
    // count 1 makes it 5, which is 120000. A clock exactly at 96000 also gives 4, so the next unit
    // is strictly later.
    const uint32_t index = uint32_t(uint64_t(quotient)) + count;
    return uint64_t(index) * unit;
}

uint64_t MusicManager::nextBeatClock() const
{
    return nextUnitClock(samplesPerBeat, 1);
}

uint64_t MusicManager::nextBarClock() const
{
    return nextUnitClock(samplesPerBar, 1);
}

uint64_t MusicManager::nextBarsClock(uint32_t bars) const
{
    return nextUnitClock(samplesPerBar, bars);
}

} // namespace VRN
