#pragma once
// Shows the node's timer on the node's progress circle: one notch for
// every five whole seconds of the alarm time, the elapsed steps active.
// Written every frame, in the render stage before the circle files itself.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {

class Timer;
class ProgressCircle;

class CountdownProgress : public Component {
    VRN_COMPONENT(CountdownProgress)
public:
    struct Def : Component::Def {};

    // Stage 2: the node's timer and circle, kept for the level.
    void init(void* data, InitStage stage) override;
    void deInit() override {}
    void update(UpdateStage stage);

    // The notches and active notches for an alarm time and a percentage
    // left; values that are negative, not a number or beyond 32 bits are
    // clamped before they are counted.
    static void notchesFor(float alarmTime, float percentLeft, uint32_t* notches, uint32_t* activeNotches);

    Timer* timer() const { return m_timer; }

private:
    Timer* m_timer = nullptr;
    ProgressCircle* m_circle = nullptr;
};

} // namespace VRN
