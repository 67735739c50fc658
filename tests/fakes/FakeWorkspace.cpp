#include "fakes/FakeWorkspace.h"

namespace tulvo {

std::optional<RunningApplication> FakeWorkspace::frontmostApplication()
{
    std::lock_guard guard(mutex_);
    return frontmost_;
}

std::vector<RunningApplication> FakeWorkspace::runningApplications()
{
    std::lock_guard guard(mutex_);
    ++runningQueries_;
    return running_;
}

std::optional<QString> FakeWorkspace::appName(const QString& bundleID)
{
    std::lock_guard guard(mutex_);
    ++nameLookups_;
    const auto found = names_.constFind(bundleID);
    if (found == names_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<RunningApplication> FakeWorkspace::applicationOfProcess(std::int32_t processID)
{
    std::lock_guard guard(mutex_);
    if (processID <= 0) return std::nullopt;
    for (const RunningApplication& app : running_)
        if (app.processID == processID) return app;
    return std::nullopt;
}

std::optional<RunningApplication> FakeWorkspace::applicationOfWindow(std::uint64_t windowID)
{
    std::lock_guard guard(mutex_);
    if (windowID == 0) return std::nullopt;
    if (const auto found = windows_.constFind(windowID); found != windows_.constEnd()) return *found;
    for (const RunningApplication& app : running_)
        if (app.windowID == windowID) return app;
    if (frontmost_ && frontmost_->windowID == windowID) return frontmost_;
    return std::nullopt;
}

void FakeWorkspace::setFrontmost(std::optional<RunningApplication> app)
{
    std::lock_guard guard(mutex_);
    frontmost_ = std::move(app);
}

void FakeWorkspace::setFrontmost(const SourceApp& app)
{
    RunningApplication front;
    front.bundleID = app.bundleID;
    front.name = app.name;
    setFrontmost(std::optional(std::move(front)));
}

void FakeWorkspace::setRunningApplications(std::vector<RunningApplication> applications)
{
    std::lock_guard guard(mutex_);
    running_ = std::move(applications);
}

void FakeWorkspace::setAppName(const QString& bundleID, const QString& name)
{
    std::lock_guard guard(mutex_);
    names_.insert(bundleID, name);
}

void FakeWorkspace::setWindowApplication(std::uint64_t windowID, RunningApplication app)
{
    std::lock_guard guard(mutex_);
    windows_.insert(windowID, std::move(app));
}

int FakeWorkspace::nameLookups() const
{
    std::lock_guard guard(mutex_);
    return nameLookups_;
}

int FakeWorkspace::runningQueries() const
{
    std::lock_guard guard(mutex_);
    return runningQueries_;
}

} // namespace tulvo
