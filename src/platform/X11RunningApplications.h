#pragma once

// The running applications of an X11 desktop: the owners of the windows the window manager lists
// (_NET_CLIENT_LIST), one per process, named as X11Workspace names the application in front
// (desktop entry id, else window class).

#include "platform/X11Error.h"
#include "shared/system/RunningApplications.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class DesktopEntries;

class X11RunningApplications final : public RunningApplications {
public:
    // Connects to `display` ($DISPLAY when empty). Without `entries` the desktop entries of the
    // standard data folders are used.
    static std::expected<std::unique_ptr<X11RunningApplications>, X11Error>
    open(const QString& display = {}, std::shared_ptr<DesktopEntries> entries = {});

    ~X11RunningApplications() override;
    X11RunningApplications(const X11RunningApplications&) = delete;
    X11RunningApplications& operator=(const X11RunningApplications&) = delete;

    // In the window manager's order (oldest window first); an application's window and name are
    // those of its process's first listed window (no bundle identifier when that cannot be named).
    // Windows that do not name their process count as one application per name, and are left out
    // when they cannot be named either. Empty when the display is gone.
    std::vector<RunningApplication> runningApplications() override;

private:
    struct State;
    explicit X11RunningApplications(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace tulvo
