#pragma once

// The running applications of an X11 desktop, as capture needs them: the application of the active
// window (by the window manager's _NET_ACTIVE_WINDOW) and display names from desktop entries.

#include "pasteboard/GeneralPasteboard.h"
#include "platform/X11Error.h"

#include <QString>

#include <expected>
#include <memory>

namespace tulvo {

class DesktopEntries;

class X11Workspace final : public Workspace {
public:
    // Connects to `display` ($DISPLAY when empty). Without `entries` the desktop entries of the
    // standard data folders are used.
    static std::expected<std::unique_ptr<X11Workspace>, X11Error>
    open(const QString& display = {}, std::shared_ptr<DesktopEntries> entries = {});

    ~X11Workspace() override;
    X11Workspace(const X11Workspace&) = delete;
    X11Workspace& operator=(const X11Workspace&) = delete;

    // Its bundle identifier is the id of the desktop entry matching the window's WM_CLASS, else the
    // window class; its name is that entry's name.
    std::optional<SourceApp> frontmostApplication() override;
    std::optional<QString> appName(const QString& bundleID) override;

private:
    struct State;
    explicit X11Workspace(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace tulvo
