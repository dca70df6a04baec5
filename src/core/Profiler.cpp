/*
 * Keeps one process-wide table of named sections, with a null name always read as the empty name.
 * tick restarts a section's stop watch and creates the section on first use; tock adds the time
 * since that tick to the section and to the running totals, and does nothing for a name never
 * ticked. report divides each section's time by the total time to choose and format its line, and
 * shutdown reports everything before emptying the table.
 */
#include "core/Profiler.h"

#include "platform/Logger.h"

#include <cstdio>

namespace VRN {

Profiler& Profiler::instance()
{
    static Profiler profiler;
    return profiler;
}

void Profiler::start()
{
    m_totalTime = 0.0;
    m_totalSamples = 0;
}

void Profiler::tick(const char* name)
{
    // A second tick before the tock restarts the measurement, so only the time since the last tick
    // is counted.
    registerKey(name)->watch.reset();
}

void Profiler::tock(const char* name)
{
    ProfilerItem* item = getProfilerItem(name);
    if (!item)
        return;
    const double elapsed = item->watch.elapsed();
    ++item->samples;
    item->time += elapsed;
    m_totalTime += elapsed;
    ++m_totalSamples;
}

ProfilerItem* Profiler::registerKey(const char* name)
{
    const std::string_view key = name ? name : "";
    auto found = m_items.find(key);
    if (found == m_items.end())
        found = m_items.emplace(std::string(key), std::make_unique<ProfilerItem>()).first;
    return found->second.get();
}

bool Profiler::addProfilerItem(const char* name, std::unique_ptr<ProfilerItem> item)
{
    if (!item)
        return false;
    return m_items.try_emplace(std::string(name ? name : ""), std::move(item)).second;
}

ProfilerItem* Profiler::getProfilerItem(const char* name) const
{
    const auto found = m_items.find(std::string_view(name ? name : ""));
    return found == m_items.end() ? nullptr : found->second.get();
}

void Profiler::removeProfilerItem(const char* name)
{
    const auto found = m_items.find(std::string_view(name ? name : ""));
    if (found != m_items.end())
        m_items.erase(found);
}

void Profiler::report(float threshold)
{
    std::string text;
    const float total = static_cast<float>(m_totalTime);
    for (const auto& [name, item] : m_items) {
        // The share is a fraction of the total: a section with 0.2 of 1.0 total seconds has 0.2
        // and is printed as 20.00 percent; a threshold of 0.05 keeps sections above 5 percent.
        const float share = static_cast<float>(item->time) / total;
        // Written as a negated comparison so that a nan share (zero time over zero total) is
        // skipped as well.
        if (!(share > threshold))
            continue;
        // An item ticked but never tocked has no samples: show 0, not nan.
        const double perSample = item->samples ? item->time / item->samples : 0.0;
        const float sampleShare = m_totalSamples ? static_cast<float>(item->samples) / static_cast<float>(m_totalSamples) : 0.0f;
        char line[1024];
        std::snprintf(line, sizeof line,
            "PROFILE %-30.30s"
            "time: %.5f\t time/sample: %.5f [%02.2f percent of total] [samples: %u [%02.2f percent of total] ]\n",
            name.c_str(), item->time, perSample, 100.0 * share, item->samples, 100.0 * sampleShare);
        text += line;
    }
    // The report holds section names: it is data, never a format.
    VRN_LOG(Info, "%s", text.c_str());
    VRN_LOG(Info, "--- PROFILE total time: %f [total samples: %u] ---\n", m_totalTime, m_totalSamples);
}

void Profiler::clear()
{
    m_items.clear();
}

void Profiler::shutdown()
{
    // A threshold of zero logs every section with any positive share before the table is released.
    report(0.0f);
    clear();
}

} // namespace VRN
