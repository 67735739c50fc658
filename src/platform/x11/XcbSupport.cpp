#include "platform/x11/XcbSupport.h"

namespace tulvo::xcb_support {

std::expected<Display, X11Error> connectToDisplay(const QString& display)
{
    if (display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::unexpected(X11Error{X11Error::Kind::noDisplay, {}});
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    Connection connection(xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screenNumber));
    const QString shown = display.isEmpty() ? qEnvironmentVariable("DISPLAY") : display;
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::unexpected(X11Error{X11Error::Kind::connect, shown});

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) return std::unexpected(X11Error{X11Error::Kind::noScreen, shown});
    return Display{std::move(connection), screens.data->root};
}

std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const std::vector<QString>& names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const QString& name : names) {
        const QByteArray bytes = name.toUtf8();
        cookies.push_back(
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(bytes.size()), bytes.constData()));
    }
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (const auto cookie : cookies) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const QString& name)
{
    return internAtoms(connection, {name}).front();
}

} // namespace tulvo::xcb_support
