#include "core/actions/ActionBase.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"

#include <algorithm>
#include <vector>

namespace VRN::Actions {

namespace {

uint64_t nextSerial = 0;

} // namespace

void registerActionClass(ActionClassInfo* info)
{
    info->name = FixedSymbolize(info->name);
    info->id = Singleton<ActionManager>::instance()->nextClassId();
}

VRN_REGISTER_ACTION(ActionBase)
VRN_REGISTER_ACTION(FiniteTimeAction)
VRN_REGISTER_ACTION(Oneshot)

ActionBase::ActionBase()
    : m_serial(++nextSerial)
{
}

void ActionBase::reset()
{
    stop();
    finished = false;
    needsStart = true;
}

void ActionBase::halt()
{
    stop();
    finished = true;
    needsStart = false;
}

FiniteTimeAction::FiniteTimeAction(float duration)
    : m_duration(duration)
{
}

void FiniteTimeAction::step(float t)
{
    if (t >= 1.0f)
        finish();
}

void FiniteTimeAction::update(float dt)
{
    if (needsStart)
        start();
    m_elapsed += dt;
    if (dt > 0.0f) {
        float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
        step(std::max(std::min(t, 1.0f), 0.0f));
    }
}

bool FiniteTimeAction::isDone() const
{
    return finished || m_elapsed >= m_duration;
}

void FiniteTimeAction::start()
{
    m_elapsed = 0.0f;
    finished = false;
    needsStart = false;
}

void FiniteTimeAction::stop()
{
    m_elapsed = m_duration;
}

void Oneshot::step(float)
{
    if (!finished)
        trigger();
    finished = true;
}

void Oneshot::update(float)
{
    if (!finished)
        step(1.0f);
}

} // namespace VRN::Actions
