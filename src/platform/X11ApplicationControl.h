#pragma once

// The application in front and its activation on an X11 desktop, through the window manager's
// EWMH properties: the active window (_NET_ACTIVE_WINDOW), the process of a window (_NET_WM_PID)
// and activation requests to the window manager. An application is named as X11Workspace names it
// (desktop entry id, else window class) and is identified by its process id and window.

#include "platform/X11Error.h"
#include "shared/system/SyntheticEvents.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class DesktopEntries;

class X11ApplicationControl final : public ApplicationControl {
public:
    // Connects to `display` ($DISPLAY when empty). Without `entries` the desktop entries of the
    // standard data folders are used.
    static std::expected<std::unique_ptr<X11ApplicationControl>, X11Error>
    open(const QString& display = {}, std::shared_ptr<DesktopEntries> entries = {});

    ~X11ApplicationControl() override;
    X11ApplicationControl(const X11ApplicationControl&) = delete;
    X11ApplicationControl& operator=(const X11ApplicationControl&) = delete;

    // The application of the active window; its window id is that window. The process id is 0
    // when the window does not name its process.
    std::optional<RunningApplication> frontmostApplication() override;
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

    std::unique_ptr<State> state_;
};

} // namespace tulvo
