/*
 * Returns seconds from the time source set through setTimeSource, or from the wall clock when none
 * is set.
 */
#include "platform/System.h"
#include <sys/time.h>
namespace VRN {
static System::TimeSource timeSource = nullptr;
double System::getTime()
{
    if (timeSource)
        return timeSource();
    timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec * 1e-6;
}
void System::setTimeSource(TimeSource source) { timeSource = source; }
void System::setProjectName(const char*) {}
} // namespace VRN
