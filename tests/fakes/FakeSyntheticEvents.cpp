#include "fakes/FakeSyntheticEvents.h"

namespace tulvo {

bool FakeEventPosting::preflightPostEventAccess()
{
    ++m_preflights;
    return m_granted;
}

void FakeEventPosting::requestPostEventAccess()
{
    ++m_accessRequests;
    if (m_requestGrants) m_granted = true;
}

void FakeEventPosting::post(const KeyEvent& event, EventTapLocation location)
{
    m_posted.push_back({event, location});
    if (event.isKeyDown) m_arrived.push_back({false, event});
    if (m_onPost) m_onPost(m_posted.back());
}

bool FakeEventPosting::holdUserKeys()
{
    ++m_holds;
    return m_holdSucceeds;
}

void FakeEventPosting::releaseUserKeys()
{
    if (m_holds == 0 || --m_holds > 0) return;
    for (const KeyEvent& event : m_heldKeys)
        m_arrived.push_back({true, event});
    m_heldKeys.clear();
}

bool FakeEventPosting::postHoldMarker()
{
    if (!m_marksHolds || m_holds == 0 || !m_holdSucceeds) return false;
    ++m_markersPosted;
    return true;
}

std::optional<int> FakeEventPosting::keysHeldBeforeMarker()
{
    return m_markersPosted > 0 ? m_heldBeforeMarker : std::nullopt;
}

void FakeEventPosting::typeAsUser(const KeyEvent& event)
{
    if (m_holds > 0 && m_holdSucceeds)
        m_heldKeys.push_back(event);
    else
        m_arrived.push_back({true, event});
}

bool FakeEventPosting::inputSourceIsInputMethod()
{
    return m_inputMethod;
}

void FakeEventPosting::setPostEventAccess(bool granted)
{
    m_granted = granted;
}

void FakeEventPosting::setRequestGrantsAccess(bool grants)
{
    m_requestGrants = grants;
}

void FakeEventPosting::setInputMethod(bool isInputMethod)
{
    m_inputMethod = isInputMethod;
}

void FakeEventPosting::setOnPost(std::function<void(const PostedKeyEvent&)> onPost)
{
    m_onPost = std::move(onPost);
}

FakeApplicationControl::FakeApplicationControl() = default;

FakeApplicationControl::~FakeApplicationControl() = default;

std::optional<RunningApplication> FakeApplicationControl::frontmostApplication()
{
    ++m_frontmostQueries;
    if (!m_frontmost) return std::nullopt;
    if (auto found = m_apps.find(*m_frontmost); found != m_apps.end()) return found->second;
    RunningApplication unknown;
    unknown.processID = *m_frontmost;
    return unknown;
}

std::vector<RunningApplication> FakeApplicationControl::runningApplications()
{
    std::vector<RunningApplication> running;
    for (const auto& [pid, app] : m_apps)
        if (!m_terminated.contains(pid)) running.push_back(app);
    return running;
}

std::optional<QString> FakeApplicationControl::appName(const QString& bundleID)
{
    for (const auto& [pid, app] : m_apps)
        if (app.bundleID == bundleID && app.name) return app.name;
    return std::nullopt;
}

bool FakeApplicationControl::isTerminated(const RunningApplication& app)
{
    return m_terminated.contains(app.processID);
}

bool FakeApplicationControl::isActive(const RunningApplication& app)
{
    return m_active.contains(app.processID) && !m_terminated.contains(app.processID);
}

void FakeApplicationControl::activate(const RunningApplication& app)
{
    m_activations.push_back(app.processID);
    if (!m_activationEffective || m_terminated.contains(app.processID)) return;
    if (m_delayClock == nullptr || m_delaySeconds <= 0) {
        applyActivation(app.processID);
        return;
    }
    const std::int32_t pid = app.processID;
    m_delayClock->schedule(m_delaySeconds, m_lifetime, [this, pid] { applyActivation(pid); });
}

void FakeApplicationControl::applyActivation(std::int32_t pid)
{
    if (m_terminated.contains(pid)) return;
    m_frontmost = pid;
    m_active.clear();
    if (m_activationMakesActive) m_active.insert(pid);
    m_focused = pid;
}

bool FakeApplicationControl::isAccessibilityTrusted()
{
    return m_trusted;
}

std::optional<std::int32_t> FakeApplicationControl::focusedApplicationProcessID()
{
    ++m_focusQueries;
    return m_focused;
}

std::int32_t FakeApplicationControl::ownProcessID()
{
    return m_ownPid;
}

void FakeApplicationControl::addApplication(const RunningApplication& app)
{
    m_apps[app.processID] = app;
}

void FakeApplicationControl::setFrontmost(std::optional<std::int32_t> pid)
{
    m_frontmost = pid;
}

void FakeApplicationControl::setActive(std::int32_t pid, bool active)
{
    if (active)
        m_active.insert(pid);
    else
        m_active.erase(pid);
}

void FakeApplicationControl::setTerminated(std::int32_t pid, bool terminated)
{
    if (terminated)
        m_terminated.insert(pid);
    else
        m_terminated.erase(pid);
}

void FakeApplicationControl::bringToFront(std::int32_t pid)
{
    m_frontmost = pid;
    m_active.clear();
    m_active.insert(pid);
    m_focused = pid;
}

void FakeApplicationControl::setFocusedProcessID(std::optional<std::int32_t> pid)
{
    m_focused = pid;
}

void FakeApplicationControl::setAccessibilityTrusted(bool trusted)
{
    m_trusted = trusted;
}

void FakeApplicationControl::setOwnProcessID(std::int32_t pid)
{
    m_ownPid = pid;
}

void FakeApplicationControl::setActivationDelay(const Clock& clock, double seconds)
{
    m_delayClock = &clock;
    m_delaySeconds = seconds;
}

void FakeApplicationControl::setActivationEffect(bool effective)
{
    m_activationEffective = effective;
}

void FakeApplicationControl::setActivationMakesActive(bool makesActive)
{
    m_activationMakesActive = makesActive;
}

} // namespace tulvo
