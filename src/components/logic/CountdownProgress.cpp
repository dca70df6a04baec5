#include "components/logic/CountdownProgress.h"

#include "components/logic/Timer.h"
#include "components/rendering/ProgressCircle.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(CountdownProgress, Component, UPDATE_RENDER)

void CountdownProgress::describe(ComponentRows<CountdownProgress>&) {}

namespace {

// floor(value) as an unsigned 32-bit count: 0 for negative values and NaN,
// the largest count beyond it.
uint32_t wholeCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(std::floor(value));
}

} // namespace

void CountdownProgress::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_timer = nullptr;
        m_circle = nullptr;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_timer = owner->getComponent<Timer>();
        // Looked up once, not by name every frame; the circle lives and dies
        // with this node.
        m_circle = owner->getComponentThatImplements<ProgressCircle>();
    }
}

void CountdownProgress::notchesFor(float alarmTime, float percentLeft, uint32_t* notches, uint32_t* activeNotches)
{
    const float a = alarmTime > 0.0f ? alarmTime : 0.0f;
    const float p = percentLeft > 0.0f ? percentLeft : 0.0f;
    const uint32_t total = wholeCount(a);
    const uint32_t left = wholeCount(p * a);
    *notches = total / 5;
    *activeNotches = (total - left) / 5;
}

void CountdownProgress::update(UpdateStage)
{
    if (!m_timer || !m_circle)
        return;
    uint32_t notches = 0;
    uint32_t active = 0;
    notchesFor(m_timer->alarmTime(), m_timer->getPercentLeft(), &notches, &active);
    m_circle->setNotches(notches);
    m_circle->setActiveNotches(active);
}

} // namespace VRN
