#pragma once
// A countdown clock: the time left on the node's timer as "mm:ss" (minutes
// not capped at two digits), rewritten every frame.
#include "components/rendering/BitmapFontLabel.h"

#include <string>

namespace VRN {

class Timer;

class TimeLabel : public BitmapFontLabel {
    VRN_COMPONENT(TimeLabel)
public:
    struct Def : BitmapFontLabel::Def {};

    // The label's stages; at stage 2 the node's timer.
    void init(void* data, InitStage stage) override;
    void deInit() override {}
    // Files the text built so far, then writes the timer's time left.
    void update(UpdateStage stage) override;

    // The clock text of t seconds rounded up to whole seconds: minutes, a
    // colon, seconds, each at least two digits. Negative and NaN times read 0; times beyond
    // what 32 bits of minutes hold read as the largest.
    static void formatTime(float seconds, std::string& out);

    Timer* timer() const { return m_timer; }

private:
    Timer* m_timer = nullptr;
    std::string m_clockText; // reused every frame
};

} // namespace VRN
