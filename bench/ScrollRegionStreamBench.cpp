// The scrolling capture's frame source on X11: how fast the region stream reads a region through
// shared memory and hands it to the frame grabber, for the region sizes of a laptop screen and of a
// 2x display. The stream must keep up 30 frames a second with room to spare for the stitcher.
//
// Counters: `fps` the rate the grabber receives at, `converted` its eager conversions, and
// `cpu_ms_per_frame` this process's processor time per frame (reading the region out of shared
// memory, converting it, measuring and converting it in the grabber), which is what the stream costs
// the machine beside the stitcher.

#include "core/Clock.h"
#include "platform/x11/X11RegionFrameStream.h"
#include "scrollcapture/ScrollFrameGrabber.h"

#include "fakes/PlainXvfb.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

// A server covering 2880x1800 with tiles of many colours, kept for the whole run; null when it cannot
// be started.
tulvo::PlainXvfb* server()
{
    static std::unique_ptr<tulvo::PlainXvfb> kept = [] {
        auto started = tulvo::PlainXvfb::start(QStringLiteral("2880x1800x24"));
        if (!started) return std::unique_ptr<tulvo::PlainXvfb>();
        xcb_connection_t* painter = xcb_connect((*started)->display().toLatin1().constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(painter)).data;
        constexpr int kTile = 120;
        for (int y = 0; y < screen->height_in_pixels; y += kTile) {
            for (int x = 0; x < screen->width_in_pixels; x += kTile) {
                const std::uint32_t values[] = {std::uint32_t((x * 7919 + y * 104729) & 0xffffff), 1};
                const xcb_window_t window = xcb_generate_id(painter);
                xcb_create_window(painter, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x),
                                  std::int16_t(y), kTile, kTile, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                  XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
                xcb_map_window(painter, window);
            }
        }
        std::free(xcb_get_input_focus_reply(painter, xcb_get_input_focus(painter), nullptr));
        xcb_disconnect(painter);
        return std::move(*started);
    }();
    return kept.get();
}

QRect region(const benchmark::State& state)
{
    return {0, 0, int(state.range(0)), int(state.range(1))};
}

// The rate the frame grabber receives at its own 30 frames a second, eager conversions included.
void BM_ScrollRegionStream_GrabberAtThirty(benchmark::State& state)
{
    if (!server()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    constexpr std::uint64_t kFrames = 60;
    tulvo::X11RegionFrameStreaming streaming(server()->display());
    const tulvo::CaptureScreen screen{1, {}, QRect(0, 0, 2880, 1800), QRect(0, 0, 2880, 1800), 1.0, true};
    for (auto _ : state) {
        auto grabber = tulvo::ScrollFrameGrabber::create(QRectF(region(state)), {screen}, streaming,
                                                         std::make_shared<tulvo::SystemClock>());
        if (!grabber || !grabber->prepare()) {
            state.SkipWithError("the stream did not start");
            return;
        }
        // The grabber reports no frame arrivals, only its counters: look at them now and then, from
        // the first frame on.
        while (grabber->settleState().frameCount < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t processorStart = std::clock();
        while (grabber->settleState().frameCount < kFrames + 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double processorSeconds = double(std::clock() - processorStart) / CLOCKS_PER_SEC;
        const auto converted = grabber->conversionSample(0);
        grabber->stop();
        state.SetIterationTime(seconds);
        state.counters["fps"] = double(kFrames) / seconds;
        state.counters["converted"] = converted ? double(converted->counter) : 0.0;
        state.counters["cpu_ms_per_frame"] = 1000.0 * processorSeconds / double(kFrames);
    }
}
BENCHMARK(BM_ScrollRegionStream_GrabberAtThirty)
    ->Args({1440, 900})
    ->Args({2880, 1800})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
