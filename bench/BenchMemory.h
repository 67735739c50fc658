#pragma once

// The process's memory as Linux reports it, for the benchmarks' memory counters.

#include <fstream>
#include <string>

namespace tulvo::bench_memory {

// Starts a new peak window: writing 5 to clear_refs resets VmHWM to the resident set now.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A "Vm…" line of /proc/self/status in KiB; 0 when it is missing.
inline double statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
    return 0;
}

// The resident set now.
inline double residentKiB()
{
    return statusKiB("VmRSS");
}

// The peak resident set since the last resetPeak().
inline double peakKiB()
{
    return statusKiB("VmHWM");
}

} // namespace tulvo::bench_memory
