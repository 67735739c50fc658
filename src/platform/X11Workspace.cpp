#include "platform/X11Workspace.h"

#include "platform/DesktopEntries.h"
#include "platform/XcbSupport.h"

#include <QFileInfo>
#include <QLocale>

#include <mutex>

namespace tulvo {

namespace x11_workspace_detail {

// WM_CLASS is two short names; anything longer is cut.
constexpr uint32_t kMaxWMClassWords = 256;

struct WindowClass {
    QString instance;
    QString windowClass;
};

// WM_CLASS holds the instance name and the class name, each ended by a NUL.
WindowClass parseWMClass(const QByteArray& value)
{
    const QList<QByteArray> parts = value.split('\0');
    WindowClass names;
    if (!parts.isEmpty()) names.instance = QString::fromLocal8Bit(parts[0]);
    if (parts.size() > 1) names.windowClass = QString::fromLocal8Bit(parts[1]);
    return names;
}

// The file name of a local process's executable; empty when it cannot be seen.
QString executableName(uint32_t pid)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
}

} // namespace x11_workspace_detail

struct X11Workspace::State {
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    std::shared_ptr<DesktopEntries> entries;
    std::mutex mutex;

    xcb_support::Owned<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t atom,
                                                          xcb_atom_t type, uint32_t words)
    {
        xcb_connection_t* conn = connection.get();
        return xcb_support::Owned<xcb_get_property_reply_t>(
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, atom, type, 0, words), nullptr));
    }

    static std::optional<uint32_t> firstWord(const xcb_get_property_reply_t* reply)
    {
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4) return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    }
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
    using namespace x11_workspace_detail;

    x11_workspace_detail::WindowClass names;
    {
        std::lock_guard guard(state_->mutex);
        if (xcb_connection_has_error(state_->connection.get())) return std::nullopt;
        const auto active =
            State::firstWord(state_->property(state_->root, state_->activeWindow, XCB_ATOM_WINDOW, 1).get());
        if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;

        const auto wmClass = state_->property(*active, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxWMClassWords);
        if (wmClass && wmClass->format == 8) {
            names = parseWMClass(QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                            xcb_get_property_value_length(wmClass.get())));
        }
        if (names.instance.isEmpty() && names.windowClass.isEmpty()) {
            // A window without a class: name it after its process's program, when it runs here.
            const auto pid =
                State::firstWord(state_->property(*active, state_->wmPid, XCB_ATOM_CARDINAL, 1).get());
            if (pid && *pid > 0) names.windowClass = executableName(*pid);
        }
    }
    if (names.instance.isEmpty() && names.windowClass.isEmpty()) return std::nullopt;

    if (const auto entry = state_->entries->forWindowClass(names.instance, names.windowClass))
        return SourceApp{entry->id, entry->name};
    return SourceApp{names.windowClass.isEmpty() ? names.instance : names.windowClass, std::nullopt};
}

std::optional<QString> X11Workspace::appName(const QString& bundleID)
{
    return state_->entries->nameFor(bundleID);
}

} // namespace tulvo
