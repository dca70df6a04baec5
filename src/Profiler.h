#pragma once
// PLACEHOLDER: replaced by the full profiler (keep these names).
namespace VRN {
class Profiler {
public:
    static Profiler& instance() { static Profiler p; return p; }
    void start() {}
    void shutdown() {}
};
} // namespace VRN
