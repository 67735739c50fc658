#pragma once

// Running applications that a test sets; counts how often they were asked for.

#include "shared/system/RunningApplications.h"

#include <vector>

namespace tulvo {

class FakeRunningApplications final : public RunningApplications {
public:
    std::vector<RunningApplication> runningApplications() override;

    void setApplications(std::vector<RunningApplication> applications);
    int queries() const { return queries_; }

private:
    std::vector<RunningApplication> applications_;
    int queries_ = 0;
};

} // namespace tulvo
