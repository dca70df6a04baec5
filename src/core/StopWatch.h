#pragma once

namespace VRN {

// Elapsed wall-clock time, from System::getTime.
class StopWatch {
public:
    StopWatch();
    void reset();
    double elapsed() const;

    static double currentTime();
    static double elapsedSince(double time);

private:
    double m_start;
};

} // namespace VRN
