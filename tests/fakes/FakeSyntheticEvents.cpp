#include "fakes/FakeSyntheticEvents.h"

namespace tulvo {

bool FakeEventPosting::preflightPostEventAccess()
{
    ++preflights_;
    return granted_;
}

void FakeEventPosting::requestPostEventAccess()
{
    ++accessRequests_;
    if (requestGrants_) granted_ = true;
}

void FakeEventPosting::post(const KeyEvent& event, EventTapLocation location)
{
    posted_.push_back({event, location});
    if (onPost_) onPost_(posted_.back());
}

bool FakeEventPosting::inputSourceIsInputMethod()
{
    return inputMethod_;
}

void FakeEventPosting::setPostEventAccess(bool granted)
{
    granted_ = granted;
}

void FakeEventPosting::setRequestGrantsAccess(bool grants)
{
    requestGrants_ = grants;
}

void FakeEventPosting::setInputMethod(bool isInputMethod)
{
    inputMethod_ = isInputMethod;
}

void FakeEventPosting::setOnPost(std::function<void(const PostedKeyEvent&)> onPost)
{
    onPost_ = std::move(onPost);
}

FakeApplicationControl::FakeApplicationControl() = default;

FakeApplicationControl::~FakeApplicationControl() = default;

std::optional<RunningApplication> FakeApplicationControl::frontmostApplication()
{
    ++frontmostQueries_;
    if (!frontmost_) return std::nullopt;
    if (auto found = apps_.find(*frontmost_); found != apps_.end()) return found->second;
    RunningApplication unknown;
    unknown.processID = *frontmost_;
    return unknown;
}

std::vector<RunningApplication> FakeApplicationControl::runningApplications()
{
    std::vector<RunningApplication> running;
    for (const auto& [pid, app] : apps_)
        if (!terminated_.contains(pid)) running.push_back(app);
    return running;
}

std::optional<QString> FakeApplicationControl::appName(const QString& bundleID)
{
    for (const auto& [pid, app] : apps_)
        if (app.bundleID == bundleID && app.name) return app.name;
    return std::nullopt;
}

bool FakeApplicationControl::isTerminated(const RunningApplication& app)
{
    return terminated_.contains(app.processID);
}

bool FakeApplicationControl::isActive(const RunningApplication& app)
{
    return active_.contains(app.processID) && !terminated_.contains(app.processID);
}

void FakeApplicationControl::activate(const RunningApplication& app)
{
    activations_.push_back(app.processID);
    if (!activationEffective_ || terminated_.contains(app.processID)) return;
    if (delayClock_ == nullptr || delaySeconds_ <= 0) {
        applyActivation(app.processID);
        return;
    }
    const std::int32_t pid = app.processID;
    delayClock_->schedule(delaySeconds_, lifetime_, [this, pid] { applyActivation(pid); });
}

void FakeApplicationControl::applyActivation(std::int32_t pid)
{
    if (terminated_.contains(pid)) return;
    frontmost_ = pid;
    active_.clear();
    if (activationMakesActive_) active_.insert(pid);
    focused_ = pid;
}

bool FakeApplicationControl::isAccessibilityTrusted()
{
    return trusted_;
}

std::optional<std::int32_t> FakeApplicationControl::focusedApplicationProcessID()
{
    ++focusQueries_;
    return focused_;
}

std::int32_t FakeApplicationControl::ownProcessID()
{
    return ownPid_;
}

void FakeApplicationControl::addApplication(const RunningApplication& app)
{
    apps_[app.processID] = app;
}

void FakeApplicationControl::setFrontmost(std::optional<std::int32_t> pid)
{
    frontmost_ = pid;
}

void FakeApplicationControl::setActive(std::int32_t pid, bool active)
{
    if (active)
        active_.insert(pid);
    else
        active_.erase(pid);
}

void FakeApplicationControl::setTerminated(std::int32_t pid, bool terminated)
{
    if (terminated)
        terminated_.insert(pid);
    else
        terminated_.erase(pid);
}

void FakeApplicationControl::bringToFront(std::int32_t pid)
{
    frontmost_ = pid;
    active_.clear();
    active_.insert(pid);
    focused_ = pid;
}

void FakeApplicationControl::setFocusedProcessID(std::optional<std::int32_t> pid)
{
    focused_ = pid;
}

void FakeApplicationControl::setAccessibilityTrusted(bool trusted)
{
    trusted_ = trusted;
}

void FakeApplicationControl::setOwnProcessID(std::int32_t pid)
{
    ownPid_ = pid;
}

void FakeApplicationControl::setActivationDelay(const Clock& clock, double seconds)
{
    delayClock_ = &clock;
    delaySeconds_ = seconds;
}

void FakeApplicationControl::setActivationEffect(bool effective)
{
    activationEffective_ = effective;
}

void FakeApplicationControl::setActivationMakesActive(bool makesActive)
{
    activationMakesActive_ = makesActive;
}

} // namespace tulvo
