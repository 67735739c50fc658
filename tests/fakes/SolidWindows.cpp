#include "fakes/SolidWindows.h"

#include <QFile>
#include <QList>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include <unistd.h>

namespace tulvo {

namespace solid_windows_detail {
constexpr int kConnectAttempts = 3;
} // namespace solid_windows_detail

SolidWindows::SolidWindows(const QString& display)
{
    for (int attempt = 0; attempt < solid_windows_detail::kConnectAttempts && (!m_conn || failed());
         ++attempt) {
        if (m_conn) xcb_disconnect(m_conn);
        m_conn = xcb_connect(display.toLatin1().constData(), nullptr);
    }
    if (!failed()) m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
}

SolidWindows::~SolidWindows()
{
    xcb_disconnect(m_conn);
}

bool SolidWindows::failed() const
{
    return xcb_connection_has_error(m_conn) != 0;
}

std::uint32_t SolidWindows::createWindow(std::uint32_t parent, const QRect& rect, QRgb colour,
                                         bool overrideRedirect)
{
    const xcb_window_t window = xcb_generate_id(m_conn);
    // The 24-bit root visual's pixel of the colour.
    const std::uint32_t values[] = {colour & 0xffffffu, overrideRedirect ? 1u : 0u};
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, window, parent, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    return window;
}

std::uint32_t SolidWindows::addWindow(const QRect& rect, QRgb colour)
{
    const std::uint32_t window = createWindow(m_screen->root, rect, colour, true);
    xcb_map_window(m_conn, window);
    sync();
    return window;
}

std::uint32_t SolidWindows::addSplitWindow(const QRect& rect, QRgb left, QRgb right)
{
    const std::uint32_t window = createWindow(m_screen->root, rect, right, true);
    const int half = rect.width() / 2;
    xcb_map_window(m_conn, createWindow(window, QRect(0, 0, half, rect.height()), left, false));
    xcb_map_window(m_conn, window);
    sync();
    return window;
}

void SolidWindows::recolour(std::uint32_t window, QRgb colour)
{
    const std::uint32_t pixel = colour & 0xffffffu;
    xcb_change_window_attributes(m_conn, window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(m_conn, 0, window, 0, 0, 0, 0);
    sync();
}

void SolidWindows::destroy(std::uint32_t window)
{
    xcb_destroy_window(m_conn, window);
    sync();
}

void SolidWindows::movePointer(QPoint to)
{
    xcb_warp_pointer(m_conn, XCB_WINDOW_NONE, m_screen->root, 0, 0, 0, 0, std::int16_t(to.x()),
                     std::int16_t(to.y()));
    sync();
}

std::uint32_t SolidWindows::firstDisplayID()
{
    // Monitors came with RandR 1.5, which a client says it speaks first.
    std::free(xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
    auto* reply =
        xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_screen->root, 1), nullptr);
    std::uint32_t id = 0;
    if (reply) {
        const auto it = xcb_randr_get_monitors_monitors_iterator(reply);
        if (it.rem > 0) id = it.data->name;
    }
    std::free(reply);
    return id;
}

void SolidWindows::sync()
{
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

int ownSharedMemorySegments()
{
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly)) return -1;
    int count = 0;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 4 && fields[4].toLongLong() == ::getpid()) ++count;
    }
    return count;
}

} // namespace tulvo
