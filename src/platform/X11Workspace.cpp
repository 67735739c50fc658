#include "platform/X11Workspace.h"

#include "platform/DesktopEntries.h"
#include "platform/WindowIdentity.h"
#include "platform/XcbSupport.h"

#include <mutex>

namespace tulvo {

struct X11Workspace::State : window_identity::Session {};

std::expected<std::unique_ptr<X11Workspace>, X11Error>
X11Workspace::open(const QString& display, std::shared_ptr<DesktopEntries> entries)
{
    auto state = std::make_unique<State>();
    if (auto connected = window_identity::connect(*state, display, QStringLiteral("_NET_ACTIVE_WINDOW"),
                                                  std::move(entries));
        !connected)
        return std::unexpected(connected.error());
    return std::unique_ptr<X11Workspace>(new X11Workspace(std::move(state)));
}

X11Workspace::X11Workspace(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Workspace::~X11Workspace() = default;

std::optional<SourceApp> X11Workspace::frontmostApplication()
{
    window_identity::WindowNames names;
    {
        std::lock_guard guard(state_->mutex);
        xcb_connection_t* conn = state_->connection.get();
        if (xcb_connection_has_error(conn)) return std::nullopt;
        const xcb_window_t active = window_identity::activeWindow(conn, state_->root, state_->rootProperty);
        if (active == XCB_WINDOW_NONE) return std::nullopt;
        names = window_identity::readWindowNames(conn, active, state_->wmPid);
    }
    return window_identity::identifyApplication(names, *state_->entries);
}

std::optional<QString> X11Workspace::appName(const QString& bundleID)
{
    return state_->entries->nameFor(bundleID);
}

} // namespace tulvo
