#pragma once

// The frame rate a recording reads its frames at, following what the machine keeps up with while it
// records: it starts at the setting's rate, steps down when the frames waiting for the writer grow
// or turns are lost (not read on time, or dropped for a full queue), and steps back up once they
// have stayed short for a while, never above the setting's rate. A few turns lost now and then do
// not lower it. A plain value: the engine tells it
// each turn of the frame clock, on the frames' own clock, and applies the rate it answers with.

#include <cstdint>
#include <optional>

namespace tulvo {

class FrameRateController {
public:
    // The turns are judged in windows of this many nanoseconds of the frame clock.
    static constexpr std::int64_t kWindowNanoseconds = 1'000'000'000;
    // After a change, the rate rises again only after this many nanoseconds without a lost turn
    // and with the queue short all along.
    static constexpr std::int64_t kCalmBeforeRise = 2'000'000'000;
    // The queue is short while at most this many frames wait for the writer (the one it is
    // encoding included), and has grown once this many wait.
    static constexpr int kShortQueue = 2;
    static constexpr int kLongQueue = 4;
    // The first window holds the writer's start (its encoder set up by the first frame, its memory
    // first touched): what it lost lowers no rate.
    static constexpr int kWarmUpWindows = 1;
    // A window that lost more than one turn in this many is behind: a turn lost now and then
    // (the desktop busy for a moment) costs less than a lower rate for seconds.
    static constexpr int kSpareTurnsIn = 10;
    // A rate that is behind falls to the frames a second its window kept (at least one frame lower:
    // lower still would only record fewer frames than the machine keeps up with), and rises by a
    // quarter of itself (at least one frame).
    static constexpr int kRiseDivisor = 4;

    // `setting` is the setting's rate; `lowest` the rate it never falls below.
    FrameRateController(int setting, int lowest);

    // What the last window judged held: frames taken, turns lost and the longest queue.
    struct Window {
        std::int64_t taken = 0;
        std::int64_t lost = 0;
        int longest = 0;
    };

    int rate() const { return m_rate; }
    const Window& lastWindow() const { return m_lastWindow; }
    int setting() const { return m_setting; }

    // A frame read at `atNanoseconds` went to the writer with `waiting` frames (this one included)
    // not yet written. The rate to record at from now on when it changes, else none.
    std::optional<int> frameTaken(std::int64_t atNanoseconds, int waiting);
    // `count` turns up to `atNanoseconds` got no frame into the movie.
    std::optional<int> turnsLost(std::int64_t atNanoseconds, std::int64_t count);

private:
    std::optional<int> judge(std::int64_t at);
    void beginWindow(std::int64_t at);
    std::optional<int> change(int to, std::int64_t at);

    int m_setting;
    int m_lowest;
    int m_rate;
    // The current window: when it began, frames taken and turns lost in it, and the longest queue.
    std::optional<std::int64_t> m_windowStart;
    std::int64_t m_taken = 0;
    std::int64_t m_lost = 0;
    int m_longest = 0;
    // Since when nothing was lost and the queue stayed short.
    std::optional<std::int64_t> m_calmSince;
    Window m_lastWindow;
    int m_judged = 0;
};

} // namespace tulvo
