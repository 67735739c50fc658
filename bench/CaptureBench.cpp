// The whole capture path on a private X display: another client takes the clipboard, the
// application's capture services (X11 clipboard, pasteboard source, workspace, clipboard monitor
// and the SQLite history in a temporary folder, wired as the application wires them) notice it,
// read it and store the clip. The program starts its own Xvfb (with openbox) and stops it before it
// exits; a run takes well under a minute.
//
// Each copy is a new clipboard owner on a connection of its own (TestSelectionOwner) offering one
// UTF8_STRING text that no earlier copy had. Times are taken from the moment the owner holds the
// clipboard (take() has returned; its last step is one round trip after the owner change):
//   detection       until the owner receives its first TARGETS request (polled every 0.25 ms),
//   copy-to-stored  until the history holds one more clip (its count, polled every 0.25 ms).
// Both as p50 and p90 in milliseconds, measured
//   Active  while copies keep coming (a pause of 20 to 220 ms after each one is stored), and
//   Idle    after a quiet spell: the monitor has gone over to its idle interval where it polls
//           (to reach it quickly it goes idle after 0.5 s without a copy; the application's default
//           is 20 s), or simply the same quiet spell where change events wake it. Each copy comes
//           at a moment spread over one idle interval.
//   Burst   copies 50 ms and 10 ms apart, 200 of each: how many of them the history keeps
//           (`kept`), and whether the kept ones were stored in the order they were copied (by row
//           id). Each owner keeps serving for a few copies after it lost the clipboard, as a real
//           application does; only the clipboard's present owner is ever asked, though.
//   IdleWakeups  how often the process's threads (all but the benchmark's own) wake up in 10 s
//           without a copy, counted from the kernel's context switches, per minute.
// The active pauses and idle moments are spread evenly over one interval of the monitor's timer (in
// shuffled order), so that a monitor that only polls shows its average delay, not one that happens
// to suit its timer.
//
// Goals: detection p50 under 15 ms and copy-to-stored p50 under 25 ms, both while active and while
// idle; the 50 ms burst keeps 200 of 200 and the 10 ms burst at least 180, in order; at most 5
// wake-ups a minute while idle.
//
// The long run (every copy of 5 minutes at 20 copies a second, 6000 copies) is opt-in: it runs only
// with TULVO_CAPTURE_BENCH_LONG=1 in the environment.
//
// Needs Xvfb, openbox and xprop. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_CaptureBench
//     build/release/bench/bench_CaptureBench [--benchmark_filter=Idle]

#include "app/AppServices.h"
#include "app/X11PlatformServices.h"
#include "core/CaptureConfig.h"
#include "core/ClipItem.h"
#include "core/ModuleLoader.h"
#include "core/SearchQuery.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TestSelectionOwner.h"
#include "fakes/XvfbSession.h"
#include "history/CaptureServices.h"
#include "pasteboard/ClipboardMonitor.h"
#include "storage/ClipStoreSQLite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;
using tulvo::x11_test::TestSelectionOwner;

constexpr int kActiveSamples = 30;
constexpr int kIdleSamples = 12;
constexpr double kIdleAfter = 0.5;
// Owners kept serving after they lost the clipboard, for reads still in flight.
constexpr std::size_t kOwnersKept = 8;
constexpr auto kPollStep = std::chrono::microseconds(250);
// A copy not stored by then counts as missed.
constexpr double kCopyDeadlineSeconds = 5.0;

double millisecondsSince(Steady::time_point start, Steady::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Nearest-rank percentile; NaN without values.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The capture services over a private display, with a history in a temporary folder.
class CaptureRig {
public:
    static std::unique_ptr<CaptureRig> start()
    {
        auto rig = std::unique_ptr<CaptureRig>(new CaptureRig);
        if (!rig->home.isValid()) return fail("no temporary folder");
        // Desktop entries, settings and logs of the run stay in the temporary folder.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(name, rig->home.filePath(QString::fromLatin1(name)).toUtf8());

        auto session = tulvo::XvfbSession::start();
        if (!session) return fail(session.error());
        rig->session = std::move(*session);

        std::shared_ptr<tulvo::LocalizationManager> texts = tulvo::testing::shippedLocalization();
        auto platform = std::make_shared<tulvo::X11PlatformServices>(
            texts, rig->session->display(), nullptr,
            std::make_shared<tulvo::ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR)));
        tulvo::CaptureConfig config = tulvo::CaptureConfig::defaults();
        config.idleAfter = kIdleAfter;
        QStringList reports;
        rig->services = std::make_unique<tulvo::CaptureServices>(
            tulvo::AppServices::make(std::move(texts), std::move(platform)).historyDeps(),
            [&reports](const QString& message) { reports << message; }, config,
            rig->home.filePath(u"data/Tulvo"_qs));
        if (!reports.isEmpty()) return fail(reports.join(u'\n'));
        if (!rig->services->monitor() || !rig->services->store()) return fail("capture did not start");
        rig->config = config;
        return rig;
    }

    ~CaptureRig()
    {
        // Recording stops before the owners go (the last one leaves the clipboard empty), and
        // everything that talks to the display before the display.
        services.reset();
        owners.clear();
        session.reset();
    }

    struct Copy {
        std::optional<double> detection;
        std::optional<double> stored;
    };

    // One copy of a text no copy had before, timed until the history holds it.
    Copy copyAndWait()
    {
        const std::int64_t before = clipCount();
        TestSelectionOwner* owner = take();
        const auto start = Steady::now();
        Copy copy;
        if (!owner) return copy;
        const auto deadline = start + std::chrono::duration<double>(kCopyDeadlineSeconds);
        while (Steady::now() < deadline) {
            if (!copy.detection && owner->requestedTargets().contains(u"TARGETS"_qs))
                copy.detection = millisecondsSince(start, Steady::now());
            // A clip is stored only after its owner has been asked.
            if (copy.detection && clipCount() > before) {
                copy.stored = millisecondsSince(start, Steady::now());
                break;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(kPollStep);
        }
        return copy;
    }

    // A new owner of the clipboard with a new text; the owner before it keeps serving a while.
    TestSelectionOwner* take()
    {
        const QByteArray text = "capture benchmark copy " + QByteArray::number(++copies);
        auto owner = TestSelectionOwner::take({{u"UTF8_STRING"_qs, text}});
        if (!owner) return nullptr;
        owners.push_back(std::move(owner));
        while (owners.size() > kOwnersKept)
            owners.pop_front();
        return owners.back().get();
    }

    std::int64_t clipCount()
    {
        auto count = services->store()->count(std::nullopt);
        return count ? *count : -1;
    }

    // Where change events wake the monitor, it keeps no interval: any moment is an idle one.
    bool isIdle() const
    {
        const tulvo::ClipboardMonitor& monitor = *services->monitor();
        return !monitor.polls() || monitor.currentInterval() >= config.idleInterval;
    }

    // Waits until the history has held still for `quiet` seconds, at most `timeout` seconds.
    void settle(double quiet, double timeout)
    {
        const auto deadline = Steady::now() + std::chrono::duration<double>(timeout);
        std::int64_t last = clipCount();
        auto lastChange = Steady::now();
        while (Steady::now() < deadline &&
               Steady::now() - lastChange < std::chrono::duration<double>(quiet)) {
            const std::int64_t now = clipCount();
            if (now != last) {
                last = now;
                lastChange = Steady::now();
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Every stored clip, oldest row first.
    std::vector<tulvo::ClipItem> clips()
    {
        auto page = services->store()->page(tulvo::SearchQuery{}, std::nullopt, false, 100'000, std::nullopt);
        std::vector<tulvo::ClipItem> items = page ? page->items : std::vector<tulvo::ClipItem>{};
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return items;
    }

    // `count` moments spread evenly over `seconds`, in shuffled order.
    std::vector<double> spread(int count, double seconds)
    {
        std::vector<double> moments;
        for (int i = 0; i < count; ++i)
            moments.push_back((i + 0.5) * seconds / count);
        std::shuffle(moments.begin(), moments.end(), random);
        return moments;
    }

    static std::unique_ptr<CaptureRig> fail(const QString& reason)
    {
        std::fprintf(stderr, "capture benchmark cannot start: %s\n", qPrintable(reason));
        return nullptr;
    }

    QTemporaryDir home;
    std::unique_ptr<tulvo::XvfbSession> session;
    std::unique_ptr<tulvo::CaptureServices> services;
    tulvo::CaptureConfig config;
    std::deque<std::unique_ptr<TestSelectionOwner>> owners;
    int copies = 0;
    std::mt19937 random{20240614};
};

CaptureRig* rig = nullptr;

// The times of the copies of one benchmark, and the copies that never reached the store.
struct Timings {
    std::vector<double> detections, stored;
    int missed = 0;

    void add(const CaptureRig::Copy& copy)
    {
        if (copy.detection) detections.push_back(*copy.detection);
        if (copy.stored)
            stored.push_back(*copy.stored);
        else
            ++missed;
    }

    void report(benchmark::State& state) const
    {
        state.counters["detect_p50_ms"] = percentile(detections, 0.5);
        state.counters["detect_p90_ms"] = percentile(detections, 0.9);
        state.counters["stored_p50_ms"] = percentile(stored, 0.5);
        state.counters["stored_p90_ms"] = percentile(stored, 0.9);
        state.counters["samples"] = double(stored.size());
        state.counters["missed"] = missed;
    }
};

void BM_CaptureActive(benchmark::State& state)
{
    if (!rig) return state.SkipWithError("no capture rig (see above)");
    Timings timings;
    int whileIdle = 0;
    const std::vector<double> pauses = rig->spread(kActiveSamples, rig->config.activeInterval);
    for (auto _ : state) {
        // A first copy wakes the monitor up.
        rig->copyAndWait();
        for (int i = 0; i < kActiveSamples; ++i) {
            std::this_thread::sleep_for(std::chrono::duration<double>(0.02 + pauses[i]));
            // Only a polling monitor has an idle interval to fall into.
            if (rig->services->monitor()->polls() && rig->isIdle()) ++whileIdle;
            timings.add(rig->copyAndWait());
        }
    }
    timings.report(state);
    // Copies made after the monitor had gone idle after all (should be none).
    state.counters["copies_while_idle"] = whileIdle;
}

void BM_CaptureIdle(benchmark::State& state)
{
    if (!rig) return state.SkipWithError("no capture rig (see above)");
    Timings timings;
    int idleNotReached = 0;
    const std::vector<double> phases = rig->spread(kIdleSamples, rig->config.idleInterval);
    for (auto _ : state) {
        for (int i = 0; i < kIdleSamples; ++i) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kIdleAfter));
            if (!tulvo::waitUntil([] { return rig->isIdle(); }, kIdleAfter + 5.0)) ++idleNotReached;
            std::this_thread::sleep_for(std::chrono::duration<double>(phases[i]));
            timings.add(rig->copyAndWait());
        }
    }
    timings.report(state);
    // Copies made before the monitor had switched to its idle interval (should be none).
    state.counters["idle_not_reached"] = idleNotReached;
}

// state.range(0): milliseconds between copies; state.range(1): how many copies.
void BM_CaptureBurst(benchmark::State& state)
{
    if (!rig) return state.SkipWithError("no capture rig (see above)");
    const auto spacing = std::chrono::milliseconds(state.range(0));
    const int copies = static_cast<int>(state.range(1));
    int kept = 0;
    bool inOrder = true;
    double spanMs = 0;
    for (auto _ : state) {
        rig->settle(0.3, 5.0);
        const int first = rig->copies + 1;
        const auto burstStart = Steady::now();
        auto next = burstStart;
        for (int i = 0; i < copies; ++i) {
            std::this_thread::sleep_until(next);
            rig->take();
            next += spacing;
        }
        const int last = rig->copies;
        spanMs = millisecondsSince(burstStart, Steady::now());
        // Anything still on its way arrives within a few ticks of the idle interval.
        rig->settle(2.5 * rig->config.idleInterval, 15.0);

        int previous = 0;
        for (const tulvo::ClipItem& item : rig->clips()) {
            const QString text = item.plainText.value_or(item.preview);
            static const QString prefix = u"capture benchmark copy "_qs;
            if (!text.startsWith(prefix)) continue;
            const int number = text.mid(prefix.size()).toInt();
            if (number < first || number > last) continue;
            ++kept;
            if (number <= previous) inOrder = false;
            previous = number;
        }
    }
    state.counters["copies"] = copies;
    state.counters["kept"] = kept;
    state.counters["missed"] = copies - kept;
    state.counters["in_order"] = inOrder ? 1 : 0;
    // From the first copy to the last: (copies - 1) x spacing when the copies kept their pace.
    state.counters["span_ms"] = spanMs;
}

// Voluntary and forced context switches of every thread of this process but the calling one.
std::int64_t contextSwitchesOfOtherThreads()
{
    const QString self = QString::number(::gettid());
    std::int64_t switches = 0;
    for (const QString& task : QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self) continue;
        QFile status(u"/proc/self/task/%1/status"_qs.arg(task));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

void BM_CaptureIdleWakeups(benchmark::State& state)
{
    if (!rig) return state.SkipWithError("no capture rig (see above)");
    constexpr double kSeconds = 10.0;
    double perMinute = 0;
    for (auto _ : state) {
        rig->settle(0.5, 5.0);
        // Past any quiet spell the monitor may count, so the idle state is the one measured.
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleAfter + 0.5));
        const std::int64_t before = contextSwitchesOfOtherThreads();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        perMinute = double(contextSwitchesOfOtherThreads() - before) * 60.0 / kSeconds;
    }
    state.counters["wakeups_per_minute"] = perMinute;
}

BENCHMARK(BM_CaptureActive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureBurst)
    ->ArgNames({"spacing_ms", "copies"})
    ->Args({50, 200})
    ->Args({10, 200})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CaptureIdleWakeups)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Five minutes at 20 copies a second.
    if (qEnvironmentVariable("TULVO_CAPTURE_BENCH_LONG") == u"1"_qs)
        benchmark::RegisterBenchmark("BM_CaptureBurst/long", BM_CaptureBurst)
            ->ArgNames({"spacing_ms", "copies"})
            ->Args({50, 6000})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The application object shows nothing; the capture services talk to the private display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "bench_CaptureBench";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);

    auto started = CaptureRig::start();
    rig = started.get();
    benchmark::RunSpecifiedBenchmarks();
    rig = nullptr;
    started.reset();
    benchmark::Shutdown();
    return 0;
}
