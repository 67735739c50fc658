#include "fakes/FakeRunningApplications.h"

namespace tulvo {

std::vector<RunningApplication> FakeRunningApplications::runningApplications()
{
    ++queries_;
    return applications_;
}

void FakeRunningApplications::setApplications(std::vector<RunningApplication> applications)
{
    applications_ = std::move(applications);
}

} // namespace tulvo
