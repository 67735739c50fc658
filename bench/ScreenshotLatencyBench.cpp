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

#include "BenchDesktop.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <map>
#include <vector>

namespace screenshot_latency_bench {

using tulvo::bench::BenchDesktop;
using tulvo::bench::kControl;
using tulvo::bench::kEscape;
using tulvo::bench::kReturn;
using tulvo::bench::kShift;
using tulvo::bench::kTwo;
using tulvo::bench::kWhite;
using tulvo::bench::waitFor;

// The white window the overlay's veil darkens, and the region picked inside it.
constexpr int kProbeX = 1200, kProbeY = 700, kProbeSide = 400;

// How often each display was grabbed, from the application's grab timing lines
// ("display grab: <id>=<ms>ms ...") among `lines`.
std::map<QString, int> grabCounts(const QByteArray& lines)
{
    std::map<QString, int> counts;
    for (const QByteArray& raw : lines.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype grab = line.indexOf(QStringLiteral("display grab: "));
        if (grab < 0) continue;
        static const QRegularExpression item(QStringLiteral("(\\d+)=\\d+ms"));
        for (auto match = item.globalMatch(line, grab); match.hasNext();)
            ++counts[match.next().captured(1)];
    }
    return counts;
}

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
std::expected<SessionTimes, std::string> screenshot(BenchDesktop& desktop, bool commit)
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
    BenchDesktop desktop;
    std::string error;
    const BenchDesktop::Setup setup{
        .screen = QStringLiteral("2560x1440x24"),
        .probeX = kProbeX,
        .probeY = kProbeY,
        .probeSide = kProbeSide,
        .pixelX = kProbeX + kProbeSide - 20,
        .pixelY = kProbeY + kProbeSide - 20,
        .settingsJson =
            captureCard ? QByteArray() : QByteArray("{\"captureCardEnabled\": {\"bool\": false}}\n"),
    };
    if (!desktop.start(setup, error)) {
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
    desktop.takeOutputLines();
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
        const std::map<QString, int> grabs = grabCounts(desktop.takeOutputLines());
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
