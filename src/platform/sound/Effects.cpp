// The master effects: a biquad low-pass, a small comb-and-all-pass reverb and
// a pitch shift that keeps the tempo (two taps sweeping a delay line,
// crossfaded so that each jumps back while silent).
#include "platform/sound/Audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VRN::Audio {

namespace {

constexpr float PI = 3.14159265358979f;

float millibelsToGain(float mB)
{
    return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f);
}

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {0, 0};
    float z2[2] = {0, 0};

    void lowPass(float cutoff, float q, unsigned rate)
    {
        cutoff = std::clamp(cutoff, 10.0f, 0.49f * float(rate));
        const float w = 2.0f * PI * cutoff / float(rate);
        const float alpha = std::sin(w) / (2.0f * std::max(q, 0.1f));
        const float c = std::cos(w);
        const float a0 = 1.0f + alpha;
        b0 = (1.0f - c) / 2.0f / a0;
        b1 = (1.0f - c) / a0;
        b2 = b0;
        a1 = -2.0f * c / a0;
        a2 = (1.0f - alpha) / a0;
    }

    float run(float x, int ch)
    {
        const float y = b0 * x + z1[ch];
        z1[ch] = b1 * x - a1 * y + z2[ch];
        z2[ch] = b2 * x - a2 * y;
        return y;
    }
};

// A feedback comb with a one-pole low-pass in the loop (high frequencies die
// sooner) and a Schroeder all-pass, per channel.
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    size_t length = 1;
    float store = 0.0f;
};

struct AllPass {
    std::vector<float> line;
    size_t at = 0;
};

constexpr float COMB_SECONDS[4] = {0.0253f, 0.0269f, 0.0290f, 0.0307f};
constexpr float ALLPASS_SECONDS[2] = {0.0126f, 0.0100f};
constexpr float STEREO_SPREAD_SECONDS = 0.00052f;
constexpr float MAX_PREDELAY_SECONDS = 0.1f;
// The pitch shift's window in frames: its "FFT size" parameter, clamped.
constexpr unsigned MIN_SHIFT_WINDOW = 256;
constexpr unsigned MAX_SHIFT_WINDOW = 4096;
// A power of two above the longest window plus the interpolation's frame.
constexpr size_t SHIFT_LINE = 8192;

} // namespace

struct Effect::State {
    Biquad filter;
    float filterCutoff = -1.0f;
    float filterQ = -1.0f;
    unsigned rate = 0;

    Comb combs[2][4];
    AllPass allPasses[2][2];
    std::vector<float> predelay;
    size_t predelayAt = 0;
    float density = -1.0f;

    // Pitch shift: one delay line per channel, the write place and the phase
    // of the first tap within the window (the second is half a window on).
    std::vector<float> shiftLine[2];
    size_t shiftAt = 0;
    float shiftPhase = 0.0f;

    void prepareReverb(unsigned sampleRate)
    {
        rate = sampleRate;
        for (int ch = 0; ch < 2; ++ch) {
            const float spread = ch ? STEREO_SPREAD_SECONDS : 0.0f;
            for (int i = 0; i < 4; ++i) {
                combs[ch][i].line.assign(size_t((COMB_SECONDS[i] + spread) * rate) + 2, 0.0f);
                combs[ch][i].length = combs[ch][i].line.size();
            }
            for (int i = 0; i < 2; ++i)
                allPasses[ch][i].line.assign(size_t((ALLPASS_SECONDS[i] + spread) * rate) + 1, 0.0f);
        }
        predelay.assign(size_t(MAX_PREDELAY_SECONDS * rate) + 1, 0.0f);
    }
};

Effect::Effect(System& system, EffectType type)
    : m_system(system)
    , m_type(type)
    , m_state(std::make_unique<State>())
{
    switch (type) {
    case EffectType::LowPass:
        m_parameters[0] = 5000.0f; // cutoff, Hz
        m_parameters[1] = 1.0f;    // resonance
        break;
    case EffectType::Reverb:
        m_parameters[REVERB_DRY] = 0.0f;
        m_parameters[REVERB_ROOM] = -10000.0f;
        m_parameters[REVERB_ROOM_HF] = 0.0f;
        m_parameters[REVERB_DECAY] = 1.0f;
        m_parameters[REVERB_DECAY_HF_RATIO] = 0.5f;
        m_parameters[REVERB_REFLECTIONS] = -10000.0f;
        m_parameters[REVERB_REFLECTIONS_DELAY] = 0.02f;
        m_parameters[REVERB_LEVEL] = 0.0f;
        m_parameters[REVERB_DELAY] = 0.04f;
        m_parameters[REVERB_DIFFUSION] = 100.0f;
        m_parameters[REVERB_DENSITY] = 100.0f;
        m_parameters[REVERB_HF_REFERENCE] = 5000.0f;
        m_parameters[REVERB_ROOM_LF] = 0.0f;
        m_parameters[REVERB_LF_REFERENCE] = 250.0f;
        // Sized once for the system's rate, so mixing never allocates.
        m_state->prepareReverb(system.sampleRate());
        break;
    case EffectType::PitchShift:
        m_parameters[0] = 1.0f; // ratio
        m_parameters[1] = 1024.0f;
        m_parameters[2] = 4.0f;
        // Sized once, so mixing never allocates.
        for (auto& line : m_state->shiftLine)
            line.assign(SHIFT_LINE, 0.0f);
        break;
    }
}

Effect::~Effect() = default;

void Effect::setBypass(bool bypass)
{
    std::lock_guard lock(m_system.m_mutex);
    m_bypass = bypass;
}

bool Effect::bypass() const
{
    std::lock_guard lock(m_system.m_mutex);
    return m_bypass;
}

void Effect::setParameter(unsigned index, float value)
{
    if (index >= MAX_PARAMETERS || !std::isfinite(value))
        return;
    std::lock_guard lock(m_system.m_mutex);
    m_parameters[index] = value;
}

float Effect::parameter(unsigned index) const
{
    if (index >= MAX_PARAMETERS)
        return 0.0f;
    std::lock_guard lock(m_system.m_mutex);
    return m_parameters[index];
}

void Effect::process(float* frames, unsigned count, unsigned rate)
{
    State& s = *m_state;
    if (m_type == EffectType::LowPass) {
        const float q = 0.7071f * std::max(m_parameters[1], 0.1f);
        if (s.filterCutoff != m_parameters[0] || s.filterQ != q || s.rate != rate) {
            s.filter.lowPass(m_parameters[0], q, rate);
            s.filterCutoff = m_parameters[0];
            s.filterQ = q;
            s.rate = rate;
        }
        // A local copy keeps the filter's state in registers: the frames
        // written could otherwise be the state, as far as the compiler knows.
        Biquad filter = s.filter;
        for (unsigned f = 0; f < count; ++f) {
            frames[2 * f] = filter.run(frames[2 * f], 0);
            frames[2 * f + 1] = filter.run(frames[2 * f + 1], 1);
        }
        s.filter = filter;
        return;
    }
    if (m_type == EffectType::PitchShift) {
        shiftPitch(frames, count);
        return;
    }
    if (m_type != EffectType::Reverb || s.predelay.empty())
        return;

    const float dry = millibelsToGain(m_parameters[REVERB_DRY]);
    const float wet = millibelsToGain(m_parameters[REVERB_ROOM]) * millibelsToGain(std::min(m_parameters[REVERB_LEVEL], 2000.0f));
    const float decay = std::clamp(m_parameters[REVERB_DECAY], 0.1f, 20.0f);
    const float damp = std::clamp(1.0f - millibelsToGain(std::min(m_parameters[REVERB_ROOM_HF], 0.0f)), 0.0f, 0.9f);
    const float diffusion = 0.7f * std::clamp(m_parameters[REVERB_DIFFUSION], 0.0f, 100.0f) / 100.0f;
    const size_t predelay = std::min(s.predelay.size() - 1,
        size_t(std::clamp(m_parameters[REVERB_DELAY], 0.0f, MAX_PREDELAY_SECONDS) * float(rate)));
    // Denser rooms use the combs' full lengths; sparse ones shorter loops.
    const float density = std::clamp(m_parameters[REVERB_DENSITY], 0.0f, 100.0f);
    if (density != s.density) {
        s.density = density;
        for (auto& channel : s.combs)
            for (Comb& comb : channel) {
                comb.length = std::max<size_t>(1, size_t(float(comb.line.size()) * (0.6f + 0.4f * density / 100.0f)));
                comb.at %= comb.length;
            }
    }
    float feedback[2][4];
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            feedback[ch][i] = std::pow(10.0f, -3.0f * float(s.combs[ch][i].length) / (decay * float(rate)));

    // The lines' places and stores are held locally for the block, out of
    // reach of the frames written.
    float* combLine[2][4];
    size_t combAt[2][4];
    size_t combLength[2][4];
    float combStore[2][4];
    float* passLine[2][2];
    size_t passAt[2][2];
    size_t passLength[2][2];
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < 4; ++i) {
            Comb& comb = s.combs[ch][i];
            combLine[ch][i] = comb.line.data();
            combAt[ch][i] = comb.at;
            combLength[ch][i] = comb.length;
            combStore[ch][i] = comb.store;
        }
        for (int i = 0; i < 2; ++i) {
            passLine[ch][i] = s.allPasses[ch][i].line.data();
            passAt[ch][i] = s.allPasses[ch][i].at;
            passLength[ch][i] = s.allPasses[ch][i].line.size();
        }
    }
    float* predelayLine = s.predelay.data();
    size_t predelayAt = s.predelayAt;
    const size_t lineSize = s.predelay.size();
    for (unsigned f = 0; f < count; ++f) {
        const float inL = frames[2 * f];
        const float inR = frames[2 * f + 1];
        predelayLine[predelayAt] = (inL + inR) * 0.5f;
        // Wrapped by comparison: this runs per frame.
        const float delayed =
            predelayLine[predelayAt >= predelay ? predelayAt - predelay : predelayAt + lineSize - predelay];
        if (++predelayAt == lineSize)
            predelayAt = 0;
        float out[2];
        for (int ch = 0; ch < 2; ++ch) {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i) {
                // A feedback comb with a one-pole low-pass in its loop.
                float* line = combLine[ch][i];
                size_t& at = combAt[ch][i];
                const float y = line[at];
                combStore[ch][i] = y * (1.0f - damp) + combStore[ch][i] * damp;
                line[at] = delayed + combStore[ch][i] * feedback[ch][i];
                if (++at >= combLength[ch][i])
                    at = 0;
                sum += y;
            }
            sum *= 0.25f;
            for (int i = 0; i < 2; ++i) {
                float* line = passLine[ch][i];
                size_t& at = passAt[ch][i];
                const float held = line[at];
                const float y = -sum * diffusion + held;
                line[at] = sum + held * diffusion;
                if (++at >= passLength[ch][i])
                    at = 0;
                sum = y;
            }
            out[ch] = sum;
        }
        frames[2 * f] = inL * dry + out[0] * wet;
        frames[2 * f + 1] = inR * dry + out[1] * wet;
    }
    s.predelayAt = predelayAt;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < 4; ++i) {
            s.combs[ch][i].at = combAt[ch][i];
            s.combs[ch][i].store = combStore[ch][i];
        }
        for (int i = 0; i < 2; ++i)
            s.allPasses[ch][i].at = passAt[ch][i];
    }
}

void Effect::shiftPitch(float* frames, unsigned count)
{
    State& s = *m_state;
    const float ratio = m_parameters[0];
    if (s.shiftLine[0].empty() || !(ratio > 0.0f) || std::fabs(ratio - 1.0f) < 1e-6f) {
        // Unshifted, the sound passes as it is; the line starts afresh.
        s.shiftPhase = 0.0f;
        return;
    }
    const float window = std::clamp(m_parameters[1], float(MIN_SHIFT_WINDOW), float(MAX_SHIFT_WINDOW));
    // Each tap's delay shrinks (or grows) by 1 - ratio frames per frame:
    // reading faster than writing raises the pitch.
    const float step = (1.0f - std::clamp(ratio, 0.25f, 4.0f)) / window;
    float* lines[2] = {s.shiftLine[0].data(), s.shiftLine[1].data()};
    constexpr size_t mask = SHIFT_LINE - 1;
    size_t at = s.shiftAt;
    float phase = s.shiftPhase;
    for (unsigned f = 0; f < count; ++f) {
        lines[0][at] = frames[2 * f];
        lines[1][at] = frames[2 * f + 1];
        phase += step;
        phase -= std::floor(phase);
        const float other = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
        // A triangle per tap: silent where its delay jumps, the two summing to 1.
        const float gains[2] = {1.0f - std::fabs(2.0f * phase - 1.0f), 1.0f - std::fabs(2.0f * other - 1.0f)};
        const float delays[2] = {phase * window, other * window};
        float out[2] = {0.0f, 0.0f};
        for (int tap = 0; tap < 2; ++tap) {
            const float delay = delays[tap];
            const size_t whole = size_t(delay);
            const float fraction = delay - float(whole);
            const size_t a = (at - whole) & mask;
            const size_t b = (a - 1) & mask;
            for (int ch = 0; ch < 2; ++ch)
                out[ch] += gains[tap] * (lines[ch][a] + (lines[ch][b] - lines[ch][a]) * fraction);
        }
        frames[2 * f] = out[0];
        frames[2 * f + 1] = out[1];
        at = (at + 1) & mask;
    }
    s.shiftAt = at;
    s.shiftPhase = phase;
}

} // namespace VRN::Audio
