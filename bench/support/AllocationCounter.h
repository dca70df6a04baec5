#pragma once
// Counts the calls of the global operator new (every allocation of the
// engine's containers and objects goes through it) so that a benchmark can
// report allocations per steady-state frame. Linked into every benchmark.
#include <cstdint>

namespace VRN::BenchSupport {

// Allocations made by this process so far.
uint64_t allocationCount();

// Allocations between construction and report(), per iteration.
class AllocationsPerIteration {
public:
    AllocationsPerIteration()
        : m_start(allocationCount())
    {
    }
    double report(uint64_t iterations) const
    {
        return iterations ? static_cast<double>(allocationCount() - m_start) / static_cast<double>(iterations) : 0.0;
    }

private:
    uint64_t m_start;
};

} // namespace VRN::BenchSupport
