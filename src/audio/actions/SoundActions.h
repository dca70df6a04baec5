#pragma once
// Actions that switch and fade the master sound effects and volumes over
// time: the low-pass and pitch-shift switches, the low-pass cutoff, the
// pitch-shift ratio, the master volume and one voice's volume. Values go to
// the sound manager unclamped. Start values are read when the fade starts.
#include "core/actions/ActionBase.h"

namespace VRN {
class SoundChannel;
}

namespace VRN::Actions {

class ActivateLowpass : public Oneshot {
public:
    static ActionClassInfo _info;
    explicit ActivateLowpass(bool active);
    void trigger() override;

private:
    bool m_active;
};

class ActivatePitchShift : public Oneshot {
public:
    static ActionClassInfo _info;
    explicit ActivatePitchShift(bool active);
    void trigger() override;

private:
    bool m_active;
};

// Base of the four fades: start + t × delta, start and target swapped by
// reverse (the delta follows at the next start).
class SoundFade : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    void start() override;
    void step(float t) override;
    void reverse() override;

protected:
    SoundFade(float duration, float from, float to);
    // The value the fade starts from when it starts.
    virtual float startValue() const { return m_from; }
    virtual void apply(float value) = 0;

    float m_to;
    float m_delta = 0.0f;
    float m_from;
};

class FadeLowpassCutoff : public SoundFade {
public:
    static ActionClassInfo _info;
    // Starts from the cutoff when the fade starts.
    FadeLowpassCutoff(float duration, float to);
    FadeLowpassCutoff(float duration, float from, float to);

protected:
    float startValue() const override;
    void apply(float value) override;
};

class FadeMasterVolume : public SoundFade {
public:
    static ActionClassInfo _info;
    FadeMasterVolume(float duration, float to);

protected:
    float startValue() const override;
    void apply(float value) override;
};

class FadePitchShift : public SoundFade {
public:
    static ActionClassInfo _info;
    FadePitchShift(float duration, float from, float to);

protected:
    void apply(float value) override;
};

// The voice belongs to its owner, who keeps it alive while the fade runs; an
// ended voice reads 0 and takes nothing.
class FadeSoundVolume : public SoundFade {
public:
    static ActionClassInfo _info;
    FadeSoundVolume(SoundChannel& channel, float duration, float to);

protected:
    float startValue() const override;
    void apply(float value) override;

private:
    SoundChannel& m_channel;
};

} // namespace VRN::Actions
