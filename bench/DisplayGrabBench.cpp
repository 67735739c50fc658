// A full-display grab into an image in memory, as the capture side takes it for every screenshot,
// on a private 2560 x 1440 display (24 bits) that the program starts itself (Xvfb, no window
// manager; the screen is filled with a pattern, though the content does not change the time):
//   SharedMemory   through MIT-SHM, the path taken wherever the X server runs on this machine,
//                  grab after grab (the shared memory is kept between them) and as the first grab
//                  after an idle spell (FirstGrab: the shared memory is made afresh),
//   GetImage       on a second server without MIT-SHM, the path of a remote display,
//   Import         `import -window root` of ImageMagick on the first server, writing a PNG file (its
//                  usual use) and writing raw pixels to /dev/null (its grab alone), for comparison,
//   FullScreenCapture  what a full-screen capture does before it hands the PNG to the history: the
//                  display under the pointer grabbed through MIT-SHM and flattened to PNG by the
//                  screenshot sessions' renderer.
// Wall-clock milliseconds per grab. Goal: SharedMemory under 30 ms.
//   EightK         grab after grab of a 7680 x 4320 display (a server of its own), each picture let
//                  go of before the next: the peak resident growth over the run while a picture is
//                  held, and what stays resident once it is let go, in display frames (133 MB each).
//                  Goal: a peak of at most two frames (the picture lies in the grab's shared
//                  memory on such a server: one frame), and no more than the shared memory (one
//                  frame) kept once the picture is let go.
//   FullScreenCapture_EightK  what a full-screen capture does on that display (grab, flatten, PNG):
//                  the peak resident growth in display frames. Goal: at most two frames (the
//                  grab's picture and the flattened picture the PNG is written from).
//
// Needs Xvfb and ImageMagick's import. Run the Release build:
//     cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
//     cmake --build build/release --target bench_DisplayGrabBench
//     build/release/bench/bench_DisplayGrabBench

#include "BenchMemory.h"
#include "capture/RegionScreenshotController.h"
#include "core/Clock.h"
#include "fakes/PlainXvfb.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DisplayCapturer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

extern char** environ;

namespace {

const QString kScreen = QStringLiteral("2560x1440x24");
const QString kEightKScreen = QStringLiteral("7680x4320x24");

// A server kept for the whole run, its screen covered with tiles of many colours.
struct Server {
    std::unique_ptr<tulvo::PlainXvfb> xvfb;
    // The capturers' connection, as the application shares one.
    std::shared_ptr<tulvo::X11Connection> connection;
    xcb_connection_t* painter = nullptr;
    ~Server()
    {
        if (painter) xcb_disconnect(painter);
    }
};

void paintTiles(xcb_connection_t* connection)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    constexpr int kTile = 160;
    for (int y = 0; y < screen->height_in_pixels; y += kTile) {
        for (int x = 0; x < screen->width_in_pixels; x += kTile) {
            const std::uint32_t values[] = {std::uint32_t((x * 7919 + y * 104729) & 0xffffff), 1};
            const xcb_window_t window = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x),
                              std::int16_t(y), kTile, kTile, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(connection, window);
        }
    }
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The server of that screen with these extra arguments, started on first use; null (the benchmark
// skips) when it cannot be started.
Server* server(const QStringList& arguments, const QString& screen = kScreen)
{
    static std::map<QString, std::unique_ptr<Server>> servers;
    auto& entry = servers[screen + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))];
    if (!entry) {
        auto started = tulvo::PlainXvfb::start(screen, arguments);
        if (!started) return nullptr;
        auto connection = tulvo::X11Connection::open((*started)->display());
        if (!connection) return nullptr;
        entry = std::make_unique<Server>();
        entry->xvfb = std::move(*started);
        entry->connection = std::move(*connection);
        entry->painter = xcb_connect(entry->xvfb->display().toLatin1().constData(), nullptr);
        paintTiles(entry->painter);
    }
    return entry.get();
}

// A capturer of the server of that screen with these extra arguments; null (the benchmark skips)
// when the server cannot be started or its display opened.
std::unique_ptr<tulvo::X11DisplayCapturer> openCapturer(benchmark::State& state, const QStringList& arguments,
                                                        const QString& screen = kScreen)
{
    Server* display = server(arguments, screen);
    if (!display) {
        state.SkipWithError("Xvfb could not be started");
        return nullptr;
    }
    auto opened = tulvo::X11DisplayCapturer::open(
        display->connection, std::make_shared<tulvo::SystemClock>(), [](const QString&) { return 1.0; },
        [](const QString&) {});
    if (!opened) {
        state.SkipWithError("the display cannot be opened");
        return nullptr;
    }
    return std::move(*opened);
}

void grabFullDisplay(benchmark::State& state, const QStringList& serverArguments, bool sharedMemory)
{
    const auto opened = openCapturer(state, serverArguments);
    if (!opened) return;
    if (opened->usesSharedMemory() != sharedMemory) {
        state.SkipWithError("the display does not offer the path under test");
        return;
    }
    tulvo::X11DisplayCapturer& capturer = *opened;
    const auto screens = capturer.screens();
    for (auto _ : state) {
        auto grabs = capturer.grab(screens);
        if (grabs.empty() || !grabs.front().capture || grabs.front().capture->image.width() != 2560) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(grabs.front().capture->image.constBits());
    }
}

void BM_FullDisplayGrab_SharedMemory(benchmark::State& state)
{
    grabFullDisplay(state, {}, true);
}
BENCHMARK(BM_FullDisplayGrab_SharedMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first grab of a capturer, as after an idle spell: the shared memory is made afresh.
void BM_FullDisplayGrab_SharedMemoryFirstGrab(benchmark::State& state)
{
    Server* display = server({});
    if (!display) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    const auto clock = std::make_shared<tulvo::SystemClock>();
    for (auto _ : state) {
        state.PauseTiming();
        auto opened = tulvo::X11DisplayCapturer::open(
            display->connection, clock, [](const QString&) { return 1.0; }, [](const QString&) {});
        if (!opened || !(*opened)->usesSharedMemory()) {
            state.SkipWithError("the display does not offer shared memory");
            return;
        }
        const auto screens = (*opened)->screens();
        state.ResumeTiming();
        auto grabs = (*opened)->grab(screens);
        if (grabs.empty() || !grabs.front().capture) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(grabs.front().capture->image.constBits());
        state.PauseTiming();
        // The picture and the capturer let go of outside the timing, as a session ends.
        grabs.clear();
        opened->reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullDisplayGrab_SharedMemoryFirstGrab)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullDisplayGrab_GetImage(benchmark::State& state)
{
    grabFullDisplay(state, {QStringLiteral("-extension"), QStringLiteral("MIT-SHM")}, false);
}
BENCHMARK(BM_FullDisplayGrab_GetImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// `import -window root <output>` on the shared-memory server, waited for.
void importRoot(benchmark::State& state, bool png)
{
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    Server* display = server({});
    QTemporaryDir folder;
    if (import.isEmpty() || !display || !folder.isValid()) {
        state.SkipWithError("import or Xvfb is not available");
        return;
    }
    const QByteArray program = QFile::encodeName(import);
    const QByteArray displayName = display->xvfb->display().toLatin1();
    const QByteArray output =
        png ? QFile::encodeName(folder.filePath(QStringLiteral("root.png"))) : QByteArray("rgb:/dev/null");
    std::vector<QByteArray> strings{program, "-display", displayName, "-window", "root", output};
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("import could not be started");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("import failed");
            return;
        }
    }
}

void BM_Import_WindowRoot_PNG(benchmark::State& state)
{
    importRoot(state, true);
}
BENCHMARK(BM_Import_WindowRoot_PNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Import_WindowRoot_RawPixels(benchmark::State& state)
{
    importRoot(state, false);
}
BENCHMARK(BM_Import_WindowRoot_RawPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenCapture_GrabAndPNG(benchmark::State& state)
{
    const auto opened = openCapturer(state, {});
    if (!opened) return;
    const auto renderPNG = tulvo::RegionScreenshotController::defaultPNGRenderer();
    for (auto _ : state) {
        auto captured = tulvo::RegionScreenshotController::captureDisplayUnderPointer(*opened, renderPNG);
        if (!captured || captured->png.isEmpty()) {
            state.SkipWithError("the capture failed");
            return;
        }
        benchmark::DoNotOptimize(captured->png.constData());
    }
}
BENCHMARK(BM_FullScreenCapture_GrabAndPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullDisplayGrab_EightK(benchmark::State& state)
{
    const auto opened = openCapturer(state, {}, kEightKScreen);
    if (!opened) return;
    const auto screens = opened->screens();
    constexpr double kFrameKiB = 7680.0 * 4320.0 * 4.0 / 1024.0;
    const double before = tulvo::bench_memory::residentKiB();
    tulvo::bench_memory::resetPeak();
    for (auto _ : state) {
        auto grabs = opened->grab(screens);
        if (grabs.empty() || !grabs.front().capture || grabs.front().capture->image.width() != 7680) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(grabs.front().capture->image.constBits());
    }
    state.counters["peak_frames"] = (tulvo::bench_memory::peakKiB() - before) / kFrameKiB;
    state.counters["kept_frames"] = (tulvo::bench_memory::residentKiB() - before) / kFrameKiB;
}
BENCHMARK(BM_FullDisplayGrab_EightK)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullScreenCapture_EightK(benchmark::State& state)
{
    const auto opened = openCapturer(state, {}, kEightKScreen);
    if (!opened) return;
    const auto renderPNG = tulvo::RegionScreenshotController::defaultPNGRenderer();
    constexpr double kFrameKiB = 7680.0 * 4320.0 * 4.0 / 1024.0;
    const double before = tulvo::bench_memory::residentKiB();
    tulvo::bench_memory::resetPeak();
    for (auto _ : state) {
        auto captured = tulvo::RegionScreenshotController::captureDisplayUnderPointer(*opened, renderPNG);
        if (!captured || captured->png.isEmpty()) {
            state.SkipWithError("the capture failed");
            return;
        }
        benchmark::DoNotOptimize(captured->png.constData());
    }
    state.counters["peak_frames"] = (tulvo::bench_memory::peakKiB() - before) / kFrameKiB;
}
BENCHMARK(BM_FullScreenCapture_EightK)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
