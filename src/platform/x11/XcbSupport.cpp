#include "platform/x11/XcbSupport.h"

#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

bool EventReader::start(xcb_connection_t* connection, std::function<void(const xcb_generic_event_t*)> handle)
{
    stop();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) return false;
    m_connection = connection;
    m_handle = std::move(handle);
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void EventReader::wake() const
{
    if (m_wakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof(one));
}

void EventReader::stop()
{
    m_stopping = true;
    wake();
    if (m_thread.joinable()) m_thread.join();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_wakeFd = -1;
}

std::uint8_t xinput22Opcode(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present) return 0;
    const Owned<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return 0;
    return xinput->major_opcode;
}

bool selectXInputEvents(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
{
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = mask;
    const Owned<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_input_xi_select_events_checked(connection, window, 1, &selection.head)));
    return !error;
}

void EventReader::run()
{
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stopping && !xcb_connection_has_error(m_connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const Owned<xcb_generic_event_t> owned(event);
            m_handle(event);
        }
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(m_wakeFd, &count, sizeof(count));
        }
    }
}

} // namespace tulvo::xcb_support
