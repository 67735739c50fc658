#pragma once

// The applications running on the desktop, as capture, pasting and the sibling check see them: the
// application in front, every running application, the application of a process or a window, and
// display names. The Linux layer reads them from the window manager; tests use a fake.
//
// Every member may be called from any thread.

#include "core/ClipItem.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// A running application. Its bundle identifier is the desktop-entry id when one matches, else its
// window class; absent when the application cannot be named.
struct RunningApplication {
    std::int32_t processID = 0;
    std::optional<QString> bundleID;
    std::optional<QString> name;
    // The platform's handle of the application's window that was last active (0 when unknown).
    std::uint64_t windowID = 0;

    bool operator==(const RunningApplication&) const = default;
};

// The application as the source of a copy: its identifier and name; nothing when it has neither.
inline std::optional<SourceApp> sourceApp(const std::optional<RunningApplication>& app)
{
    if (!app || (!app->bundleID && !app->name)) return std::nullopt;
    return SourceApp{app->bundleID, app->name};
}

class Workspace {
public:
    virtual ~Workspace() = default;

    // The application whose window is active; nothing when no window is active. An application
    // that cannot be named is still known by its window and process.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // One entry per running application (per process), in the order the desktop lists them; the
    // window is one of the application's windows.
    virtual std::vector<RunningApplication> runningApplications() = 0;

    // A display name for an application identifier; nothing when none is known.
    virtual std::optional<QString> appName(const QString& bundleID) = 0;

    // The running application of a process, as runningApplications() lists it (named by the
    // process's first window); nothing when the process has no window the desktop lists. A workspace
    // that cannot tell answers nothing.
    virtual std::optional<RunningApplication> applicationOfProcess(std::int32_t processID)
    {
        (void)processID;
        return std::nullopt;
    }

    // The application a window belongs to, named as frontmostApplication() names the active one;
    // nothing when the window is gone or tells neither its names nor its process. A workspace that
    // cannot tell answers nothing.
    virtual std::optional<RunningApplication> applicationOfWindow(std::uint64_t windowID)
    {
        (void)windowID;
        return std::nullopt;
    }

protected:
    Workspace() = default;
    Workspace(const Workspace&) = default;
    Workspace& operator=(const Workspace&) = default;
};

} // namespace tulvo
