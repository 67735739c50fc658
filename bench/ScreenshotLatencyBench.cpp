// The screenshot as the user feels it, on the built application, on a private 2560 x 1440 display
// (24 bits, no window manager) that the program starts itself:
//   ShortcutToOverlay  from the screenshot shortcut (Ctrl+Shift+2, sent through XTEST) until the
//                      frozen, veiled overlay is on the screen: a probe pixel of a white window under
//                      it has turned darker (the veil is painted over the frozen picture);
//   CommitToClipboard  from the end of the pick (the mouse button let go after a drag, then Return)
//                      until the application owns the clipboard with the region's PNG (an XFixes
//                      notice of the owner change).
// Wall-clock milliseconds per iteration, with the medians and 90th percentiles as counters. Goals:
// both under 100 ms. Each iteration takes one screenshot; the session is allowed to end between
// them (not timed). Two cases:
//   CardUp   the capture card of the session before is still up (cards stay for seconds), as when
//            one screenshot follows another: the session takes the card off the screen and lets
//            the screen settle before it grabs;
//   NoCard   the capture card is turned off in the settings and every session is cancelled with
//            Escape (so no toast says a capture was copied either); each starts once no window of
//            the program is on the screen: nothing needs to settle. Only the overlay is timed.
// One untimed session runs first in both, so that the first timed one follows a session too.
//   grabs_per_display_per_session  the most grabs any display had in any one session, read from the
//                      application's grab timing lines ("display grab: <id>=<ms>ms ..."). Goal: 1.
//
// Needs Xvfb. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_ScreenshotLatencyBench
//     build/release/bench/bench_ScreenshotLatencyBench

#include "fakes/PlainXvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace screenshot_latency_bench {

const QString kScreen = QStringLiteral("2560x1440x24");
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The white window the overlay's veil darkens, and the region picked inside it.
constexpr int kProbeX = 1200, kProbeY = 700, kProbeSide = 400;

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

class Desktop {
public:
    bool start(bool captureCard, std::string& error)
    {
        auto server = tulvo::PlainXvfb::start(kScreen);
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
        // A white window under the probe; the rest of the screen is the server's own. An ordinary
        // window: an override-redirect one would pass for an open menu and send every session down
        // the synchronous path that only an open menu takes.
        const xcb_window_t probe = m_probe = xcb_generate_id(m_conn);
        const std::uint32_t values[] = {kWhite};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, probe, m_root, kProbeX, kProbeY, kProbeSide,
                          kProbeSide, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_conn, probe);
        // Clipboard owner changes come as events.
        xcb_discard_reply(m_conn, xcb_xfixes_query_version(m_conn, 5, 0).sequence);
        m_clipboard = atom("CLIPBOARD");
        xcb_xfixes_select_selection_input(m_conn, m_root, m_clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(m_conn);
        if (!waitFor([&] { return probePixel() == kWhite; })) {
            error = "the probe window did not show";
            return false;
        }
        if (!startApplication(captureCard, error)) return false;
        return true;
    }

    ~Desktop()
    {
        if (m_application.state() != QProcess::NotRunning) {
            m_application.kill();
            m_application.waitForFinished(5000);
        }
        if (m_conn) xcb_disconnect(m_conn);
    }

    std::optional<std::uint32_t> probePixel()
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_conn,
            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, kProbeX + kProbeSide - 20,
                          kProbeY + kProbeSide - 20, 1, 1, ~0u),
            nullptr);
        if (!reply) return std::nullopt;
        std::optional<std::uint32_t> pixel;
        if (xcb_get_image_data_length(reply) >= 4)
            pixel = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply)) & 0xFFFFFF;
        std::free(reply);
        return pixel;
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

    // Whether a window other than the probe is on the screen (the program's card or a toast: there
    // is no window manager, so the program's windows are the root's children).
    bool programWindowShown()
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        std::vector<xcb_get_window_attributes_cookie_t> asked;
        for (int index = 0; index < xcb_query_tree_children_length(tree); ++index)
            if (children[index] != m_probe)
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

    // How often each display was grabbed since the last call, from the application's grab timing
    // lines on its output.
    std::map<QString, int> takeGrabCounts()
    {
        while (m_application.waitForReadyRead(0)) {
        }
        m_output += m_application.readAll();
        std::map<QString, int> counts;
        qsizetype end = 0;
        for (qsizetype lineEnd; (lineEnd = m_output.indexOf('\n', end)) >= 0; end = lineEnd + 1) {
            const QString line = QString::fromUtf8(m_output.mid(end, lineEnd - end));
            const qsizetype grab = line.indexOf(QStringLiteral("display grab: "));
            if (grab < 0) continue;
            static const QRegularExpression item(QStringLiteral("(\\d+)=\\d+ms"));
            for (auto match = item.globalMatch(line, grab); match.hasNext();)
                ++counts[match.next().captured(1)];
        }
        m_output.remove(0, end);
        return counts;
    }

private:
    bool startApplication(bool captureCard, std::string& error)
    {
        const QString configHome = m_home.path() + QStringLiteral("/XDG_CONFIG_HOME");
        if (!captureCard) {
            QDir().mkpath(configHome + QStringLiteral("/Tulvo"));
            QFile settings(configHome + QStringLiteral("/Tulvo/settings.json"));
            if (!settings.open(QIODevice::WriteOnly) ||
                settings.write("{\"captureCardEnabled\": {\"bool\": false}}\n") < 0) {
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
        m_application.setProcessEnvironment(environment);
        m_application.setProcessChannelMode(QProcess::MergedChannels);
        m_application.start(QStringLiteral(TULVO_APP), {});
        QByteArray output;
        while (m_application.waitForReadyRead(30000)) {
            output += m_application.readAll();
            if (output.contains("launch complete")) break;
        }
        if (!output.contains("launch complete")) {
            error = "the application did not launch: " + output.right(2000).toStdString();
            return false;
        }
        // Grabs before the first session are not counted.
        m_output = output.mid(output.lastIndexOf('\n') + 1);
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
        m_xfixesEventBase = xfixes ? xfixes->first_event : 0;
        return true;
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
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

    std::unique_ptr<tulvo::PlainXvfb> m_xvfb;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_probe = 0;
    xcb_atom_t m_clipboard = XCB_NONE;
    std::uint8_t m_xfixesEventBase = 0;
    QTemporaryDir m_home;
    QProcess m_application;
    // Output not yet read for grab timing lines (an unfinished last line).
    QByteArray m_output;
};

constexpr xcb_keysym_t kControl = 0xffe3, kShift = 0xffe1, kTwo = 0x32, kReturn = 0xff0d, kEscape = 0xff1b;

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * double(values.size())))];
}

// The two times of one screenshot, in milliseconds.
struct SessionTimes {
    double toOverlay = 0;
    double toClipboard = 0;
};

// Opens a screenshot session and, with `commit`, copies a region inside the probe window (else cancels
// it with Escape); an error when a step never came. Without `commit`, the program's windows have
// left the screen first (not timed).
std::expected<SessionTimes, std::string> screenshot(Desktop& desktop, bool commit)
{
    SessionTimes times;
    if (!commit && !waitFor([&] { return !desktop.programWindowShown(); }))
        return std::unexpected("the program's windows stayed on the screen");
    desktop.movePointer(20, 20);
    desktop.drainEvents();
    QElapsedTimer timer;
    timer.start();
    desktop.pressKeys({kControl, kShift, kTwo});
    if (!waitFor([&] { return desktop.probePixel() != kWhite; }))
        return std::unexpected("the overlay did not show");
    times.toOverlay = double(timer.nsecsElapsed()) / 1e6;

    if (commit) {
        desktop.movePointer(kProbeX + 40, kProbeY + 40);
        desktop.button(true);
        desktop.movePointer(kProbeX + 200, kProbeY + 150);
        desktop.movePointer(kProbeX + 300, kProbeY + 250);
        // Let the drag reach the overlay before the pick ends: the end is what is timed.
        if (!waitFor([&] { return desktop.probePixel() != kWhite; }))
            return std::unexpected("the overlay went away");
        timer.restart();
        desktop.button(false);
        desktop.pressKeys({kReturn});
        if (!waitFor([&] { return desktop.clipboardTaken(); }))
            return std::unexpected("nothing reached the clipboard");
        times.toClipboard = double(timer.nsecsElapsed()) / 1e6;
    } else {
        // The overlay may show a moment before it holds the keyboard: Escape again until it leaves.
        for (int asked = 0; asked < 20 && desktop.probePixel() != kWhite; ++asked) {
            desktop.pressKeys({kEscape});
            waitFor([&] { return desktop.probePixel() == kWhite; }, 1.0);
        }
    }
    // Not timed: the overlay leaves and the screen shows the probe again.
    if (!waitFor([&] { return desktop.probePixel() == kWhite; }))
        return std::unexpected("the overlay did not leave");
    return times;
}

void BM_Screenshot(benchmark::State& state, bool captureCard)
{
    Desktop desktop;
    std::string error;
    if (!desktop.start(captureCard, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (const auto first = screenshot(desktop, captureCard); !first) {
        state.SkipWithError(first.error().c_str());
        return;
    }
    std::vector<double> toOverlay;
    std::vector<double> toClipboard;
    int grabsPerDisplay = 0;
    desktop.takeGrabCounts();
    for (auto _ : state) {
        const auto times = screenshot(desktop, captureCard);
        if (!times) {
            state.SkipWithError(times.error().c_str());
            return;
        }
        toOverlay.push_back(times->toOverlay);
        if (captureCard) toClipboard.push_back(times->toClipboard);
        state.SetIterationTime((times->toOverlay + times->toClipboard) / 1e3);
        // Every grab of the session has been logged by now: the pick needed the frozen overlay.
        const std::map<QString, int> grabs = desktop.takeGrabCounts();
        if (grabs.empty()) {
            state.SkipWithError("no grab timing line was seen");
            return;
        }
        for (const auto& [display, count] : grabs)
            grabsPerDisplay = std::max(grabsPerDisplay, count);
    }
    state.counters["shortcut_to_overlay_p50_ms"] = percentile(toOverlay, 0.5);
    state.counters["shortcut_to_overlay_p90_ms"] = percentile(toOverlay, 0.9);
    if (!toClipboard.empty()) {
        state.counters["commit_to_clipboard_p50_ms"] = percentile(toClipboard, 0.5);
        state.counters["commit_to_clipboard_p90_ms"] = percentile(toClipboard, 0.9);
    }
    state.counters["grabs_per_display_per_session"] = grabsPerDisplay;
}
BENCHMARK_CAPTURE(BM_Screenshot, CardUp, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Screenshot, NoCard, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace screenshot_latency_bench
