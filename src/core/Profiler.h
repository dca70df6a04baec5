#pragma once
// Wall-clock time per named section between tick and tock, reported to the log.
#include "core/StopWatch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace VRN {

struct ProfilerItem {
    StopWatch watch;
    uint32_t samples = 0;
    double time = 0.0;
};

class Profiler {
public:
    static Profiler& instance();

    // Zeroes the totals; the items keep their values.
    void start();
    void tick(const char* name);
    void tock(const char* name);

    // The item under the name, created when there is none.
    ProfilerItem* registerKey(const char* name);
    // Adopts the item when the name is free; otherwise the item is released
    // and the result is false.
    bool addProfilerItem(const char* name, std::unique_ptr<ProfilerItem> item);
    ProfilerItem* getProfilerItem(const char* name) const;
    void removeProfilerItem(const char* name);

    // Logs every item whose share of the total time exceeds the threshold,
    // then the total line.
    void report(float threshold);
    // Releases the items; the totals stay.
    void clear();
    void shutdown();

    double totalTime() const { return m_totalTime; }
    uint32_t totalSamples() const { return m_totalSamples; }
    size_t itemCount() const { return m_items.size(); }

private:
    double m_totalTime = 0.0;
    uint32_t m_totalSamples = 0;
    std::map<std::string, std::unique_ptr<ProfilerItem>, std::less<>> m_items;
};

} // namespace VRN
