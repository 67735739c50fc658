#include "fakes/FakeWorkspace.h"

namespace tulvo {

std::optional<RunningApplication> FakeWorkspace::frontmostApplication()
{
    std::lock_guard guard(m_mutex);
    return m_frontmost;
}

std::vector<RunningApplication> FakeWorkspace::runningApplications()
{
    std::lock_guard guard(m_mutex);
    ++m_runningQueries;
    return m_running;
}

std::optional<QString> FakeWorkspace::appName(const QString& bundleID)
{
    std::lock_guard guard(m_mutex);
    ++m_nameLookups;
    const auto found = m_names.constFind(bundleID);
    if (found == m_names.constEnd()) return std::nullopt;
    return *found;
}

std::optional<RunningApplication> FakeWorkspace::applicationOfProcess(std::int32_t processID)
{
    std::lock_guard guard(m_mutex);
    if (processID <= 0) return std::nullopt;
    for (const RunningApplication& app : m_running)
        if (app.processID == processID) return app;
    return std::nullopt;
}

std::optional<RunningApplication> FakeWorkspace::applicationOfWindow(std::uint64_t windowID)
{
    std::lock_guard guard(m_mutex);
    if (windowID == 0) return std::nullopt;
    if (const auto found = m_windows.constFind(windowID); found != m_windows.constEnd()) return *found;
    for (const RunningApplication& app : m_running)
        if (app.windowID == windowID) return app;
    if (m_frontmost && m_frontmost->windowID == windowID) return m_frontmost;
    return std::nullopt;
}

void FakeWorkspace::setFrontmost(std::optional<RunningApplication> app)
{
    std::lock_guard guard(m_mutex);
    m_frontmost = std::move(app);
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
    std::lock_guard guard(m_mutex);
    m_running = std::move(applications);
}

void FakeWorkspace::setAppName(const QString& bundleID, const QString& name)
{
    std::lock_guard guard(m_mutex);
    m_names.insert(bundleID, name);
}

void FakeWorkspace::setWindowApplication(std::uint64_t windowID, RunningApplication app)
{
    std::lock_guard guard(m_mutex);
    m_windows.insert(windowID, std::move(app));
}

int FakeWorkspace::nameLookups() const
{
    std::lock_guard guard(m_mutex);
    return m_nameLookups;
}

int FakeWorkspace::runningQueries() const
{
    std::lock_guard guard(m_mutex);
    return m_runningQueries;
}

} // namespace tulvo
