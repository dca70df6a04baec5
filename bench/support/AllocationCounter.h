#pragma once
// Counts the calls of the global operator new (every allocation of the
// engine's containers and objects goes through it) so that a benchmark can
// report allocations per steady-state frame. Linked into every benchmark.
#include <cstdint>

namespace VRN::BenchSupport {

// Allocations made by this process so far (without the driver's, once
// separateDriverAllocations has run).
uint64_t allocationCount();

// From now on, allocations asked for by the OpenGL driver's libraries (Mesa
// compiling a shader variant on a state's first use, say) and by the window
// library (SFML's X11 event queue) are counted apart: the engine cannot
// avoid them. Each allocation then walks its call
// stack, so call it after the loading.
void separateDriverAllocations();
uint64_t driverAllocationCount();

// Prints the call stack of each of the next `count` allocations to stderr
// (function names need the program linked with -rdynamic); 0 stops.
void traceAllocations(int count);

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
