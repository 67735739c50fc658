#pragma once

// A private X display (Xvfb, no window manager) with the built application started on it, driven
// the way a user drives it: keys, pointer and button through XTEST, a white probe window whose pixel
// tells when the program's overlay covers it, and the clipboard's owner changes through XFixes.

#include "fakes/PlainXvfb.h"
#include "fakes/XcbScreenPixel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tulvo::bench {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr xcb_keysym_t kControl = 0xffe3, kShift = 0xffe1, kTwo = 0x32, kReturn = 0xff0d, kEscape = 0xff1b;

// Polls `condition` until it holds; false after `seconds`.
template <typename Condition> bool waitFor(Condition condition, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return true;
}

class BenchDesktop {
public:
    struct Setup {
        // Xvfb's screen, e.g. "2560x1440x24".
        QString screen;
        // The white probe window: an ordinary window (an override-redirect one would pass for an
        // open menu), the rest of the screen is the server's own.
        int probeX = 0, probeY = 0, probeSide = 0;
        // The point of the probe window whose pixel probePixel() reads.
        int pixelX = 0, pixelY = 0;
        // Written as the application's settings.json before it starts; empty: none.
        QByteArray settingsJson;
        // TULVO_BENCH_APP names another build of the application to measure instead of this one's.
        bool otherBuildAllowed = false;
    };

    ~BenchDesktop()
    {
        if (m_application.state() != QProcess::NotRunning) {
            m_application.kill();
            m_application.waitForFinished(5000);
        }
        if (m_conn) xcb_disconnect(m_conn);
    }

    // Starts the display, shows the probe and launches the application; false with `error` when a
    // step did not come.
    bool start(const Setup& setup, std::string& error)
    {
        m_setup = setup;
        auto server = tulvo::PlainXvfb::start(setup.screen);
        if (!server) {
            error = server.error().toStdString();
            return false;
        }
        m_xvfb = std::move(*server);
        m_conn = xcb_connect(m_xvfb->display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_conn)) {
            error = "no connection to the display";
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_root = screen->root;
        m_probe = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {kWhite};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_probe, m_root, std::int16_t(setup.probeX),
                          std::int16_t(setup.probeY), std::uint16_t(setup.probeSide),
                          std::uint16_t(setup.probeSide), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_conn, m_probe);
        // Receives the clipboard's answers; never mapped.
        m_requestor = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_requestor, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_discard_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0).sequence);
        m_clipboard = atom("CLIPBOARD");
        xcb_xfixes_select_selection_input(m_conn, m_root, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
        m_xfixesEventBase = xfixes ? xfixes->first_event : 0;
        xcb_flush(m_conn);
        if (!waitFor([&] { return probePixel() == kWhite; })) {
            error = "the probe window did not show";
            return false;
        }
        return startApplication(error);
    }

    qint64 pid() const { return m_application.processId(); }
    xcb_connection_t* connection() const { return m_conn; }
    xcb_window_t requestor() const { return m_requestor; }
    xcb_atom_t clipboard() const { return m_clipboard; }

    std::optional<std::uint32_t> probePixel()
    {
        return tulvo::testing::screenPixel(m_conn, m_root, QPoint(m_setup.pixelX, m_setup.pixelY));
    }

    // Sends keys down in order and up in reverse, by keysym.
    void pressKeys(const std::vector<xcb_keysym_t>& keysyms)
    {
        for (xcb_keysym_t keysym : keysyms)
            xcb_test_fake_input(m_conn, XCB_KEY_PRESS, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
            xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, keycodeOf(*keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        xcb_flush(m_conn);
    }

    void movePointer(int x, int y)
    {
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(x),
                            std::int16_t(y), 0);
        xcb_flush(m_conn);
    }

    void button(bool press)
    {
        xcb_test_fake_input(m_conn, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_conn);
    }

    // Whether a window of the program (its card, a toast, the overlay) is on the screen: there is no
    // window manager, so the program's windows are the root's children other than ours.
    bool programWindowShown()
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        std::vector<xcb_get_window_attributes_cookie_t> asked;
        for (int index = 0; index < xcb_query_tree_children_length(tree); ++index)
            if (children[index] != m_probe && children[index] != m_requestor)
                asked.push_back(xcb_get_window_attributes(m_conn, children[index]));
        std::free(tree);
        bool shown = false;
        for (const auto cookie : asked) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_conn, cookie, nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) shown = true;
            std::free(attributes);
        }
        return shown;
    }

    // Forgets the owner changes seen so far.
    void drainEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn))
            std::free(event);
    }

    // Whether the clipboard changed owner since the last drain.
    bool clipboardTaken()
    {
        bool taken = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if ((event->response_type & 0x7F) == m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY &&
                notify->selection == m_clipboard)
                taken = true;
            std::free(event);
        }
        return taken;
    }

    // What the application has written since the last call (its output goes to a file, which no
    // pipe left unread can stall); an unfinished last line waits for the next call.
    QByteArray takeOutputLines()
    {
        QFile output(outputPath());
        if (!output.open(QIODevice::ReadOnly) || !output.seek(m_outputRead)) return {};
        const QByteArray read = output.readAll();
        const qsizetype end = read.lastIndexOf('\n') + 1;
        m_outputRead += end;
        return read.left(end);
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }

private:
    QString outputPath() const { return m_home.path() + QStringLiteral("/output.log"); }

    bool startApplication(std::string& error)
    {
        const QString configHome = m_home.path() + QStringLiteral("/XDG_CONFIG_HOME");
        if (!m_setup.settingsJson.isEmpty()) {
            QDir().mkpath(configHome + QStringLiteral("/Tulvo"));
            QFile settings(configHome + QStringLiteral("/Tulvo/settings.json"));
            if (!settings.open(QIODevice::WriteOnly) || settings.write(m_setup.settingsJson) < 0) {
                error = "could not write the settings";
                return false;
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_xvfb->display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), m_home.path() + u'/' + QString::fromLatin1(name));
        const QString runtime = m_home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_application.setProcessEnvironment(environment);
        m_application.setStandardOutputFile(outputPath());
        m_application.setProcessChannelMode(QProcess::MergedChannels);
        const QByteArray other = m_setup.otherBuildAllowed ? qgetenv("TULVO_BENCH_APP") : QByteArray();
        m_application.start(other.isEmpty() ? QStringLiteral(TULVO_APP) : QString::fromLocal8Bit(other), {});
        QByteArray output;
        const bool launched = waitFor(
            [&] {
                output += takeOutputLines();
                return output.contains("launch complete");
            },
            60.0);
        if (!launched) {
            error = "the application did not launch: " + output.right(2000).toStdString();
            return false;
        }
        return true;
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, std::uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int code = 0; code < count && !found; ++code)
                for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
                    if (symbols[code * mapping->keysyms_per_keycode + column] == keysym) {
                        found = xcb_keycode_t(setup->min_keycode + code);
                        break;
                    }
            std::free(mapping);
        }
        return found;
    }

    Setup m_setup;
    std::unique_ptr<tulvo::PlainXvfb> m_xvfb;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_probe = 0;
    xcb_window_t m_requestor = 0;
    xcb_atom_t m_clipboard = XCB_NONE;
    std::uint8_t m_xfixesEventBase = 0;
    QTemporaryDir m_home;
    QProcess m_application;
    qint64 m_outputRead = 0;
};

} // namespace tulvo::bench
