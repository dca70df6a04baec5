/*
 * Shows the time left on the node's Timer. init finds the timer at tree build; update formats the
 * time through formatTime into a reused string and sets that string as the label text.
 */
#include "components/rendering/TimeLabel.h"

#include "components/logic/Timer.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace VRN {

VRN_REGISTER_COMPONENT(TimeLabel, BitmapFontLabel, UPDATE_RENDER)

void TimeLabel::describe(ComponentRows<TimeLabel>&) {}

void TimeLabel::init(void* data, InitStage stage)
{
    BitmapFontLabel::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_timer = nullptr;
    else if (stage == INIT_TREE_BUILT && owner)
        m_timer = owner->getComponent<Timer>();
}

namespace {

void appendTwoDigits(uint32_t value, std::string& out)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Pads a single digit to two: 7 gives "07", while 125 stays "125".
    if (end - digits < 2)
        out.push_back('0');
    out.append(digits, end);
}

} // namespace

void TimeLabel::formatTime(float seconds, std::string& out)
{
    // Rounded up: a countdown shows 00:00 only once the time is up, not for
    // its whole last second.
    const float t = seconds > 0.0f ? std::ceil(seconds) : 0.0f;
    const float m = std::floor(t / 60.0f);
    uint32_t minutes = UINT32_MAX;
    uint32_t wholeSeconds = 59;
    // Beyond 32 bits of minutes the clock stands at its largest reading.
    if (m < 4294967295.0f) {
        minutes = static_cast<uint32_t>(m);
        const float s = t - 60.0f * m;
        // For example, 59.2 s rounds up to t = 60, so m = 1 and s = 0, giving "01:00"; 0.3 s gives
        // "00:01". The clamp keeps the seconds field at 59 or below.
        wholeSeconds = s >= 59.0f ? 59u : static_cast<uint32_t>(s > 0.0f ? s : 0.0f);
    }
    out.clear();
    appendTwoDigits(minutes, out);
    out.push_back(':');
    appendTwoDigits(wholeSeconds, out);
}

void TimeLabel::update(UpdateStage stage)
{
    BitmapFontLabel::update(stage);
    if (!m_timer)
        return;
    formatTime(m_timer->getTimeLeft(), m_clockText);
    setText(m_clockText);
}

} // namespace VRN
