#pragma once
// PLACEHOLDER: replaced by the full system services (keep these names).
namespace VRN {
class System {
public:
    using TimeSource = double (*)();
    static double getTime();
    // Replaces the wall clock (tests drive the frame with it); null restores it.
    static void setTimeSource(TimeSource source);
    static void setProjectName(const char* name);
};
} // namespace VRN
