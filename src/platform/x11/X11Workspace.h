#pragma once

// The running applications of an X11 desktop, through the window manager's EWMH properties: the
// application of the active window (_NET_ACTIVE_WINDOW) or of any window, the owners of the windows
// it lists (_NET_CLIENT_LIST), one per process (_NET_WM_PID), and display names from desktop
// entries. An application's bundle identifier is the id of the desktop entry matching its window's
// WM_CLASS, else the window class; for a window without a class, its process's program.
//
// Sends requests on the shared connection and reads no events; every member may be called from
// any thread.

#include "platform/Workspace.h"
#include "platform/x11/X11Error.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class DesktopEntries;
class X11Connection;

class X11Workspace final : public Workspace {
public:
    // Works on `connection` and names applications from `entries` (neither null). A readable reason
    // when the display does not answer.
    static std::expected<std::unique_ptr<X11Workspace>, X11Error>
    open(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries);

    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    // The application of the active window; its window id is that window. The process id is 0
    // when the window does not name its process.
    std::optional<RunningApplication> frontmostApplication() override;
    // In the window manager's order (oldest window first); an application's window and name are
    // those of its process's first listed window (no bundle identifier when that cannot be named).
    // Windows that do not name their process count as one application per name, and are left out
    // when they cannot be named either. Empty when the display is gone.
    std::vector<RunningApplication> runningApplications() override;
    std::optional<QString> appName(const QString& bundleID) override;
    // The process's first listed window names it, as in runningApplications(); that window is its
    // window id.
    std::optional<RunningApplication> applicationOfProcess(std::int32_t processID) override;
    // Named from the window's own WM_CLASS (else its process's program); the process id is 0 when
    // the window does not name its process.
    std::optional<RunningApplication> applicationOfWindow(std::uint64_t windowID) override;

private:
    struct State;
    explicit X11Workspace(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace tulvo
