#include "platform/x11/WindowIdentity.h"

#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/XcbSupport.h"

#include <QFileInfo>
#include <QList>

namespace tulvo::window_identity {

namespace window_identity_detail {

// WM_CLASS is two short names; anything longer is cut.
constexpr std::uint32_t kMaxWMClassWords = 256;

// The first word of a 32-bit property; none when it is missing, malformed or empty.
std::optional<std::uint32_t> firstWord(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom,
                                       xcb_atom_t type)
{
    const auto reply = window_identity::readProperty(connection, window, atom, type, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

} // namespace window_identity_detail

xcb_support::Owned<xcb_get_property_reply_t> readProperty(xcb_connection_t* connection, xcb_window_t window,
                                                          xcb_atom_t atom, xcb_atom_t type,
                                                          std::uint32_t words)
{
    return xcb_support::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, type, 0, words), nullptr));
}

WindowNames parseWMClass(const QByteArray& value)
{
    const QList<QByteArray> parts = value.split('\0');
    WindowNames names;
    if (!parts.isEmpty()) names.instance = QString::fromLocal8Bit(parts[0]);
    if (parts.size() > 1) names.windowClass = QString::fromLocal8Bit(parts[1]);
    return names;
}

QString executableName(std::uint32_t pid)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
}

xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindowAtom)
{
    return window_identity_detail::firstWord(connection, root, activeWindowAtom, XCB_ATOM_WINDOW)
        .value_or(XCB_WINDOW_NONE);
}

std::optional<std::uint32_t> processID(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t wmPidAtom)
{
    return window_identity_detail::firstWord(connection, window, wmPidAtom, XCB_ATOM_CARDINAL);
}

WindowNames readWindowNames(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmPidAtom)
{
    WindowNames names;
    const auto wmClass = readProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                      window_identity_detail::kMaxWMClassWords);
    if (wmClass && wmClass->format == 8) {
        names = parseWMClass(QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                        xcb_get_property_value_length(wmClass.get())));
    }
    if (names.isEmpty()) {
        // A window without a class: name it after its process's program, when it runs here.
        const auto pid = processID(connection, window, wmPidAtom);
        if (pid && *pid > 0) names.windowClass = executableName(*pid);
    }
    return names;
}

std::optional<SourceApp> identifyApplication(const WindowNames& names, DesktopEntries& entries)
{
    if (names.isEmpty()) return std::nullopt;
    if (const auto entry = entries.forWindowClass(names.instance, names.windowClass))
        return SourceApp{entry->id, entry->name};
    // Without an entry the class (or the program standing in for it) is the only name there is; it
    // is kept as the name too, so a clip from such an application is not shown as unknown.
    const QString name = names.windowClass.isEmpty() ? names.instance : names.windowClass;
    return SourceApp{name, name};
}

} // namespace tulvo::window_identity
