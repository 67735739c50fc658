#pragma once

// The running applications as a test sets them: the application in front, the list of running
// applications, the applications of further windows and the names of installed applications. A
// process's application is the first running application of that process; a window's is the one
// set for it, else the running or frontmost application with that window. Counts how often names
// and the list were asked for. Every member may be called from any thread.

#include "platform/Workspace.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace tulvo {

class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<QString> appName(const QString& bundleID) override;
    std::optional<RunningApplication> applicationOfProcess(std::int32_t processID) override;
    std::optional<RunningApplication> applicationOfWindow(std::uint64_t windowID) override;

    void setFrontmost(std::optional<RunningApplication> app);
    // An application in front known by its names only, as the source of a copy.
    void setFrontmost(const SourceApp& app);
    void setRunningApplications(std::vector<RunningApplication> applications);
    void setAppName(const QString& bundleID, const QString& name);
    // A window of `app` that is neither in front nor its listed one.
    void setWindowApplication(std::uint64_t windowID, RunningApplication app);

    // How often appName() was asked.
    int nameLookups() const;
    // How often runningApplications() was asked.
    int runningQueries() const;

private:
    mutable std::mutex m_mutex;
    std::optional<RunningApplication> m_frontmost;
    std::vector<RunningApplication> m_running;
    QHash<QString, QString> m_names;
    QHash<std::uint64_t, RunningApplication> m_windows;
    int m_nameLookups = 0;
    int m_runningQueries = 0;
};

} // namespace tulvo
