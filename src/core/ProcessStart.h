#pragma once

// When processes started, as the kernel tells: in seconds since boot, the clock that counts time
// asleep too (CLOCK_BOOTTIME), at the kernel's clock-tick resolution.

#include <optional>

#include <sys/types.h>

namespace tulvo::ProcessStart {

// When process `pid` started; nothing when it is gone or cannot be read.
std::optional<double> sinceBoot(pid_t pid);

// Seconds since boot now, on the same clock.
double nowSinceBoot();

// How long ago this process started; 0 when that cannot be read.
double secondsSinceOwnStart();

} // namespace tulvo::ProcessStart
