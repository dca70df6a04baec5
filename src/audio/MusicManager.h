#pragma once
// The music's tempo and its beat and bar grid on the mixer's sample clock.
// The grid is counted from clock 0, so bar k always starts at sample
// k × samplesPerBar whatever played before; a new tempo moves the whole grid.
#include <cstdint>

namespace VRN {

// When a piece starts ("playTiming") and the unit of a fade length
// ("fadeType"): the reflected enumeration "MusicTiming".
struct MusicTiming {
    enum Type : int32_t {
        DIRECT = 0, // 0.01 s from now / seconds
        BEAT = 1,   // the next beat / beats
        BAR = 2,    // the next bar / bars
        CHUNK = 3,  // the next bar / lengths of the first loop
    };
};

class MusicManager {
public:
    // Registers the enumeration "MusicTiming" and the properties
    // "MusicManager.bpm" and "MusicManager.beatsPerBar".
    static void preMain();

    // 120 beats per minute in 4/4 at the sound manager's rate; binds "bpm"
    // and "beatsPerBar" of the configuration group "music". After the sound
    // manager's init.
    void init();
    void update() {}
    // Keeps the tempo: a level's tempo stays until another is set.
    void stop() {}

    float bpm() const { return m_bpm; }
    // Below 1 is ignored.
    void setBpm(float bpm);
    uint32_t beatsPerBar() const { return m_beatsPerBar; }
    // 0 is ignored.
    void setBeatsPerBar(uint32_t beats);
    void updateTimingValues();

    // Clocks on the grid: strictly after now for the next beat and bar; for
    // n bars, counted from the start of the bar that holds now (n = 0 gives
    // that start). The unit index is kept in 32 bits and wraps.
    uint64_t nextBeatClock() const;
    uint64_t nextBarClock() const;
    uint64_t nextBarsClock(uint32_t bars) const;
    uint64_t nextUnitClock(uint64_t unit, uint32_t count) const;
    // The same grid counted from the unit that holds `clock` instead of now.
    static uint64_t unitClockAt(uint64_t clock, uint64_t unit, uint32_t count);

    uint64_t samplesPerBeat = 22050;
    uint64_t samplesPerBar = 88200;
    double secondsPerBeat = 0.5;

private:
    float m_bpm = 120.0f;
    uint32_t m_beatsPerBar = 4;
};

} // namespace VRN
