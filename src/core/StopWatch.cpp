/*
 * Measures elapsed time as differences of System::getTime readings: an instance keeps its start
 * reading, and the static helpers take one passed in.
 */
#include "core/StopWatch.h"

#include "platform/system/System.h"

namespace VRN {

StopWatch::StopWatch()
    : m_start(System::getTime())
{
}

void StopWatch::reset()
{
    m_start = System::getTime();
}

double StopWatch::elapsed() const
{
    return System::getTime() - m_start;
}

double StopWatch::currentTime()
{
    return System::getTime();
}

double StopWatch::elapsedSince(double time)
{
    return System::getTime() - time;
}

} // namespace VRN
