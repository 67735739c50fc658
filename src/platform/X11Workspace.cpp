#include "platform/X11Workspace.h"

#include "platform/DesktopEntries.h"
#include "platform/WindowIdentity.h"
#include "platform/XcbSupport.h"

#include <QLocale>

#include <mutex>

namespace tulvo {

struct X11Workspace::State {
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    std::shared_ptr<DesktopEntries> entries;
    std::mutex mutex;
};

std::expected<std::unique_ptr<X11Workspace>, QString>
X11Workspace::open(const QString& display, std::shared_ptr<DesktopEntries> entries)
{
    auto connected = xcb_support::connectToDisplay(display);
    if (!connected) return std::unexpected(connected.error());

    auto state = std::make_unique<State>();
    const auto atoms = xcb_support::internAtoms(
        connected->connection.get(), {QStringLiteral("_NET_ACTIVE_WINDOW"), QStringLiteral("_NET_WM_PID")});
    if (atoms[0] == XCB_ATOM_NONE || atoms[1] == XCB_ATOM_NONE)
        return std::unexpected(QStringLiteral("The X display did not answer"));
    state->activeWindow = atoms[0];
    state->wmPid = atoms[1];
    state->root = connected->root;
    state->connection = std::move(connected->connection);
    state->entries = entries ? std::move(entries)
                             : std::make_shared<DesktopEntries>(DesktopEntries::standardApplicationFolders(),
                                                                QLocale::system().name());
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
        const xcb_window_t active = window_identity::activeWindow(conn, state_->root, state_->activeWindow);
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
