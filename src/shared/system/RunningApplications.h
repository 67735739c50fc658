#pragma once

// The applications running on the desktop, as a seam: the Linux layer lists the applications that
// show windows; tests use a fake.

#include "shared/system/SyntheticEvents.h"

#include <vector>

namespace tulvo {

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // One entry per running application (per process), in the order the desktop lists them. The
    // bundle identifier is absent for an application that cannot be named; the window is one of
    // the application's windows.
    virtual std::vector<RunningApplication> runningApplications() = 0;

protected:
    RunningApplications() = default;
    RunningApplications(const RunningApplications&) = default;
    RunningApplications& operator=(const RunningApplications&) = default;
};

} // namespace tulvo
