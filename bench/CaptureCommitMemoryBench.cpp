// A region screenshot on an 8K display (7680 x 4320, 24 bits: a display frame is 7680 x 4320 x 4
// bytes = 133 MB), copied with Return, on the built application and a private display that the
// program starts itself (no window manager). Each iteration opens the frozen overlay with the
// screenshot shortcut (Ctrl+Shift+2, through XTEST), drags a 5000 x 2500 region from (1000, 1000),
// and commits it with Return. From the shortcut until the capture card has left the screen again
// (the copy stored, its card shown, its text read and the card closed), the application's resident
// set is sampled every millisecond from /proc; its kernel peak (VmHWM, reset before the shortcut) is
// read at the end as well, so that a spike between two samples is not missed.
// Memory is counted in display frames held: what the process holds above its resident set before
// the shortcut, plus the shared segment the display grab keeps from one grab to the next (it holds
// the frozen display while the overlay shows; kept_segment_frames, about one frame):
//   overlay_frames      until Return: the frozen display and the overlay's window showing it;
//   leaving_frames      from Return until the overlay has left (its window's shared memory let go):
//                       the finished region's picture too;
//   delivery_frames     from then until the card has gone: the picture, its PNG, the clipboard, the
//                       history, the card and the text recognition of the picture;
//   peak_frames         the highest of the three; kernel_peak_frames the kernel's peak likewise;
//   commit_to_clipboard_p50_ms / _max_ms  from Return until the clipboard has a new owner whose
//                       targets offer image/png (the moment a paste can ask for the picture).
// Goals: at most two frames at every moment (peak_frames and kernel_peak_frames at most 2), and the
// clipboard within the time Flameshot takes to copy the same screen (scripts/compare-capture-clipboard-8k
// times both in one run).
// One untimed session runs first: it loads what the first capture loads once (the text recognition
// model, the display grab's shared segment), which later sessions find in place; its figures are
// reported apart (first_peak_frames, first_kernel_peak_frames, first_delivery_frames: the delivery
// phase runs through the history's ingest of the picture, until the card has gone).
//
// Needs Xvfb. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_CaptureCommitMemoryBench
//     build/release/bench/bench_CaptureCommitMemoryBench
// TULVO_BENCH_APP=/path/to/tulvo measures another build of the application (e.g. one from before a
// change) with the same benchmark.

#include "BenchDesktop.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace capture_commit_memory_bench {

using tulvo::bench::BenchDesktop;
using tulvo::bench::kControl;
using tulvo::bench::kReturn;
using tulvo::bench::kShift;
using tulvo::bench::kTwo;
using tulvo::bench::kWhite;
using tulvo::bench::waitFor;

constexpr double kFrameBytes = 7680.0 * 4320.0 * 4.0;
// A white window away from the region: the overlay's veil darkens it.
constexpr int kProbeX = 200, kProbeY = 200, kProbeSide = 300;
// The region dragged out, as in scripts/measure-capture-memory.
constexpr int kRegionX = 1000, kRegionY = 1000, kRegionWidth = 5000, kRegionHeight = 2500;
constexpr auto kSampleStep = std::chrono::milliseconds(1);
// The card closes 10 s after it showed; a session that is not over by then has gone wrong.
constexpr double kSessionSeconds = 40.0;

// A "Vm…"/"Rss…" line of /proc/PID/status in bytes; nothing when it cannot be read.
std::optional<double> statusBytes(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024.0;
    return std::nullopt;
}

// Reads a process's resident set every millisecond on a thread of its own, from start() to stop(),
// keeping the highest value of each phase; nextPhase() starts the next one.
class ResidentSampler {
public:
    explicit ResidentSampler(qint64 pid, int phases) : m_pid(pid), m_peaks(std::size_t(phases), 0.0) {}
    ~ResidentSampler() { stop(); }

    void start()
    {
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running) {
                if (const auto resident = statusBytes(m_pid, "VmRSS")) {
                    std::lock_guard guard(m_mutex);
                    m_peaks[m_phase] = std::max(m_peaks[m_phase], *resident);
                    ++m_samples;
                }
                std::this_thread::sleep_for(kSampleStep);
            }
        });
    }
    void nextPhase()
    {
        std::lock_guard guard(m_mutex);
        m_phase = std::min(m_phase + 1, m_peaks.size() - 1);
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
    }
    double peak(int phase) const
    {
        std::lock_guard guard(m_mutex);
        return m_peaks[std::size_t(phase)];
    }
    long samples() const
    {
        std::lock_guard guard(m_mutex);
        return m_samples;
    }

private:
    const qint64 m_pid;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<double> m_peaks;
    std::size_t m_phase = 0;
    long m_samples = 0;
};

// The names a question for the clipboard's targets uses, asked of the server once.
struct TargetsQuestion {
    explicit TargetsQuestion(BenchDesktop& desktop)
        : targets(desktop.atom("TARGETS")), png(desktop.atom("image/png")),
          property(desktop.atom("CAPTURE_COMMIT_BENCH"))
    {
    }
    xcb_atom_t targets, png, property;
};

// Whether the clipboard's owner lists image/png among its targets (asked now, up to a second).
bool clipboardOffersPNG(BenchDesktop& desktop, const TargetsQuestion& question)
{
    xcb_connection_t* conn = desktop.connection();
    const auto [targets, png, property] = question;
    xcb_convert_selection(conn, desktop.requestor(), desktop.clipboard(), targets, property,
                          XCB_CURRENT_TIME);
    xcb_flush(conn);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(conn);
        if (!event) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const bool answer = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
        const bool refused =
            answer && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == XCB_NONE;
        std::free(event);
        if (!answer) continue;
        if (refused) return false;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            conn, xcb_get_property(conn, 1, desktop.requestor(), property, XCB_ATOM_ANY, 0, 4096), nullptr);
        bool offered = false;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            offered = std::find(atoms, atoms + count, png) != atoms + count;
        }
        std::free(reply);
        return offered;
    }
    return false;
}

// The phases of a session.
enum Phase { overlay, leaving, delivery, phaseCount };

// One session's figures: memory above the resident set before the shortcut, in bytes.
struct Session {
    double peaks[phaseCount] = {};
    double kernelPeak = 0;
    // The shared segment the display grab keeps for the next grab, resident before the shortcut.
    double keptSegment = 0;
    double toClipboardMs = 0;
};

std::expected<Session, std::string> screenshot(BenchDesktop& desktop)
{
    if (!waitFor([&] { return !desktop.programWindowShown(); }, kSessionSeconds))
        return std::unexpected("the program's windows stayed on the screen");
    desktop.movePointer(20, 20);
    const qint64 pid = desktop.pid();
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
    const std::optional<double> before = statusBytes(pid, "VmRSS");
    const std::optional<double> shared = statusBytes(pid, "RssShmem");
    if (!before || !shared) return std::unexpected("the application's memory cannot be read");
    ResidentSampler sampler(pid, phaseCount);
    sampler.start();
    desktop.pressKeys({kControl, kShift, kTwo});
    if (!waitFor([&] { return desktop.probePixel() != kWhite; }))
        return std::unexpected("the overlay did not show");

    desktop.movePointer(kRegionX, kRegionY);
    desktop.button(true);
    for (int step = 1; step <= 5; ++step)
        desktop.movePointer(kRegionX + kRegionWidth * step / 5, kRegionY + kRegionHeight * step / 5);
    desktop.button(false);
    // The overlay is still up (the region goes to the in-place editor); the pick has reached it once
    // the pointer's last position has: one more round trip of ours.
    if (!waitFor([&] { return desktop.probePixel() != kWhite; }))
        return std::unexpected("the overlay went away");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop.drainEvents();
    sampler.nextPhase();
    const TargetsQuestion question(desktop);
    QElapsedTimer timer;
    timer.start();
    desktop.pressKeys({kReturn});
    Session session;
    bool taken = false;
    const bool copied = waitFor(
        [&] {
            taken = taken || desktop.clipboardTaken();
            if (!taken || !clipboardOffersPNG(desktop, question)) return false;
            session.toClipboardMs = double(timer.nsecsElapsed()) / 1e6;
            return true;
        },
        kSessionSeconds);
    if (!copied) return std::unexpected("no picture reached the clipboard");
    // Left once its window's shared memory is let go as well: only the kept segment is left (made by
    // the first grab).
    const bool left = waitFor(
        [&] {
            const std::optional<double> now = statusBytes(pid, "RssShmem");
            return desktop.probePixel() == kWhite && now &&
                   *now <= std::max(*shared, kFrameBytes) + kFrameBytes / 10;
        },
        kSessionSeconds);
    if (!left) return std::unexpected("the overlay did not leave");
    sampler.nextPhase();
    // Over once the card has come and gone.
    waitFor([&] { return desktop.programWindowShown(); }, kSessionSeconds);
    if (!waitFor([&] { return !desktop.programWindowShown(); }, kSessionSeconds))
        return std::unexpected("the capture card stayed on the screen");
    sampler.stop();
    const std::optional<double> kernelPeak = statusBytes(pid, "VmHWM");
    if (!kernelPeak || sampler.samples() == 0)
        return std::unexpected("the application's memory cannot be read");
    for (int phase = 0; phase < phaseCount; ++phase)
        session.peaks[phase] = std::max(0.0, sampler.peak(phase) - *before);
    session.kernelPeak = std::max(0.0, *kernelPeak - *before);
    session.keptSegment = *shared;
    return session;
}

void BM_CaptureCommit_EightK(benchmark::State& state)
{
    BenchDesktop desktop;
    std::string error;
    const BenchDesktop::Setup setup{
        .screen = QStringLiteral("7680x4320x24"),
        .probeX = kProbeX,
        .probeY = kProbeY,
        .probeSide = kProbeSide,
        .pixelX = kProbeX + kProbeSide / 2,
        .pixelY = kProbeY + kProbeSide / 2,
        .settingsJson = {},
        .otherBuildAllowed = true,
    };
    if (!desktop.start(setup, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The first session loads what the first capture loads once (the text recognition model, the
    // display grab's shared segment) and is measured on its own: it is the one a user's first
    // capture after the start has.
    const auto first = screenshot(desktop);
    if (!first) {
        state.SkipWithError(first.error().c_str());
        return;
    }
    Session worst;
    std::vector<double> toClipboard;
    for (auto _ : state) {
        const auto session = screenshot(desktop);
        if (!session) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        for (int phase = 0; phase < phaseCount; ++phase)
            worst.peaks[phase] = std::max(worst.peaks[phase], session->peaks[phase]);
        worst.kernelPeak = std::max(worst.kernelPeak, session->kernelPeak);
        worst.keptSegment = std::max(worst.keptSegment, session->keptSegment);
        toClipboard.push_back(session->toClipboardMs);
        state.SetIterationTime(session->toClipboardMs / 1e3);
    }
    std::sort(toClipboard.begin(), toClipboard.end());
    // The frames held: what came on top of the resident set before the shortcut, and the display
    // grab's kept segment, which holds the frozen display while the overlay shows.
    const auto frames = [&](double growth) { return (growth + worst.keptSegment) / kFrameBytes; };
    state.counters["kept_segment_frames"] = worst.keptSegment / kFrameBytes;
    state.counters["overlay_frames"] = frames(worst.peaks[overlay]);
    state.counters["leaving_frames"] = frames(worst.peaks[leaving]);
    state.counters["delivery_frames"] = frames(worst.peaks[delivery]);
    state.counters["peak_frames"] = frames(*std::max_element(worst.peaks, worst.peaks + phaseCount));
    state.counters["kernel_peak_frames"] = frames(worst.kernelPeak);
    const auto firstFrames = [&](double growth) { return (growth + first->keptSegment) / kFrameBytes; };
    state.counters["first_peak_frames"] =
        firstFrames(*std::max_element(first->peaks, first->peaks + phaseCount));
    state.counters["first_kernel_peak_frames"] = firstFrames(first->kernelPeak);
    state.counters["first_delivery_frames"] = firstFrames(first->peaks[delivery]);
    state.counters["commit_to_clipboard_p50_ms"] = toClipboard[toClipboard.size() / 2];
    state.counters["commit_to_clipboard_max_ms"] = toClipboard.back();
}
BENCHMARK(BM_CaptureCommit_EightK)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace capture_commit_memory_bench
