#pragma once

// The running applications of an X11 desktop as paste targets, through the window manager's EWMH
// properties: what X11Workspace sees of them (the application in front above all), activation
// requests to the window manager (_NET_ACTIVE_WINDOW) and the input focus. An application is
// identified by its process id (_NET_WM_PID) and window.
//
// Sends requests on the shared connection; the only events it needs, the server timestamps of
// activation requests, come from the connection's serverTime().

#include "platform/SyntheticEvents.h"
#include "platform/x11/X11Error.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class DesktopEntries;
class X11Connection;

class X11ApplicationControl final : public ApplicationControl {
public:
    // Works on `connection`, naming applications from `entries` as X11Workspace does (neither
    // null). A readable reason when the display does not answer.
    static std::expected<std::unique_ptr<X11ApplicationControl>, X11Error>
    open(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntries> entries);

    ~X11ApplicationControl() override;
    X11ApplicationControl(const X11ApplicationControl&) = delete;
    X11ApplicationControl& operator=(const X11ApplicationControl&) = delete;

    // As X11Workspace answers them.
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<QString> appName(const QString& bundleID) override;

    // Its process is gone, or its window is; an application known by neither counts as gone.
    bool isTerminated(const RunningApplication& app) override;
    // The active window is the application's (by window, else by process) and the input focus is
    // in that window.
    bool isActive(const RunningApplication& app) override;
    // Asks the window manager to activate the application's window (its remembered window, else
    // its topmost window), as a pager would, which the window manager does not refuse as focus
    // stealing.
    void activate(const RunningApplication& app) override;
    // Any X11 client may look at other clients' windows.
    bool isAccessibilityTrusted() override { return true; }
    // The process of the window that holds the input focus (or of its nearest ancestor that names
    // its process).
    std::optional<std::int32_t> focusedApplicationProcessID() override;
    std::int32_t ownProcessID() override;

    struct State;

private:
    explicit X11ApplicationControl(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace tulvo
