#include "scrollcapture/ScrollCaptureController.h"

#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeGlobalHotKeyGrabbing.h"
#include "fakes/FakeRegionFrameStreaming.h"
#include "fakes/FakeScrollWheelPosting.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "platform/ScrollWheelTurnWatching.h"
#include "platform/SyntheticEvents.h"
#include "scrollcapture/ScrollCaptureChromeShowing.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "scrollcapture/ScrollFrameGrabber.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

using namespace tulvo;

namespace scroll_capture_controller_test {

using Result = ScrollStitcher::Result;
namespace tuning = ScrollAutoTuning;

// The results the engine gives, in order, shared by every copy of one session's engine; once they
// run out, each frame changes nothing.
struct Script {
    std::deque<Result> results;
    int ingests = 0;
    // The first byte of every frame ingested: the frame's name.
    std::vector<int> names;
};

// An engine that gives scripted results and counts, per copy, the frames that reached it: its PNG
// names that count, so a test sees which frames the final image holds.
class ScriptedEngine final : public ScrollCaptureEngine {
public:
    explicit ScriptedEngine(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    std::unique_ptr<ScrollCaptureEngine> clone() const override
    {
        return std::make_unique<ScriptedEngine>(*this);
    }
    Result ingest(const ScrollImageRef& frame) override
    {
        ++m_script->ingests;
        m_script->names.push_back(frame->bytes.at(0));
        ++m_frames;
        m_width = frame->width;
        m_height = frame->height;
        Result result = Result::noChange(m_total, 0);
        if (!m_script->results.empty()) {
            result = m_script->results.front();
            m_script->results.pop_front();
        }
        m_total = result.totalHeight;
        return result;
    }
    std::optional<ScrollAxis> decidedAxis() const override { return ScrollAxis::vertical; }
    void lockVertical() override {}
    std::int64_t frameWidth() const override { return m_width; }
    std::int64_t frameHeight() const override { return m_height; }
    std::int64_t totalHeight() const override { return m_total; }
    ScrollAxis axis() const override { return ScrollAxis::vertical; }
    bool sidebarDetected() const override { return false; }
    ScrollImageRef firstStrip() const override { return nullptr; }
    ScrollImageRef lastAppendedStrip() const override { return nullptr; }
    ScrollImageRef lastPrependedStrip() const override { return nullptr; }
    std::int64_t prependInsertRow() const override { return 0; }
    ScrollImageRef composited(std::optional<std::int64_t>, std::optional<std::int64_t>, bool) const override
    {
        return nullptr;
    }
    std::optional<QByteArray> encodePNG(std::int64_t) const override
    {
        if (m_frames == 0) return std::nullopt;
        return QByteArray("frames:") + QByteArray::number(m_frames);
    }

private:
    std::shared_ptr<Script> m_script;
    int m_frames = 0;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::int64_t m_total = 0;
};

class RecordingChrome final : public ScrollCaptureChromeShowing {
public:
    void show(const QRectF& region, ScrollCaptureHUDModel&, Actions given) override
    {
        shown.push_back(region);
        onScreen = true;
        actions = std::move(given);
    }
    void setPaused(bool value) override
    {
        if (onScreen) paused = value;
    }
    void close() override { onScreen = false; }
    bool overlapsRegion() const override { return overlaps; }
    void setHiddenWhileGrabbing(bool hidden) override { hiddenOverRegion = hidden; }

    std::vector<QRectF> shown;
    bool onScreen = false;
    bool paused = false;
    // Whether the windows found no room beside the region, and whether the session hid them.
    bool overlaps = false;
    bool hiddenOverRegion = false;
    Actions actions;
};

// The user's wheel: each turn reaches the watchers through their main queue, as the desktop's do.
class FakeWheelTurns final : public ScrollWheelTurnWatching {
public:
    std::optional<Subscription> watchTurns(std::shared_ptr<MainQueue> mainQueue,
                                           std::function<void()> onTurn) override
    {
        const auto id = ++m_next;
        m_watchers[id] = {std::move(mainQueue), std::move(onTurn)};
        return Subscription([this, id] { m_watchers.erase(id); });
    }
    void turn()
    {
        for (const auto& [id, watcher] : m_watchers)
            watcher.first->async(watcher.second);
    }
    std::size_t watchers() const { return m_watchers.size(); }

private:
    int m_next = 0;
    std::map<int, std::pair<std::shared_ptr<MainQueue>, std::function<void()>>> m_watchers;
};

const QRectF kRegion(100, 50, 200, 1000);
constexpr std::int32_t kOtherPID = 4242;

// A frame named by its pixel values: bands of 100 rows, each 20 lighter than the one above, so that
// the region shows more than a plain background; `plain`: every pixel `name`, as a window shows
// before it has drawn itself.
RegionFrame frame(std::uint8_t name, double timestamp, bool plain = false)
{
    RegionFrame made;
    made.timestamp = timestamp;
    made.width = 200;
    made.height = 1000;
    made.bytesPerRow = made.width * 4;
    made.pixels.resize(static_cast<std::size_t>(made.bytesPerRow) * made.height);
    for (int y = 0; y < made.height; ++y) {
        const auto value = static_cast<std::uint8_t>(plain ? name : name + (y / 100) * 20);
        std::uint8_t* row = made.pixels.data() + static_cast<std::ptrdiff_t>(y) * made.bytesPerRow;
        std::fill(row, row + made.bytesPerRow, value);
    }
    for (std::size_t alpha = 3; alpha < made.pixels.size(); alpha += 4)
        made.pixels[alpha] = 255;
    return made;
}

class ScrollCaptureControllerTest : public ::testing::Test {
protected:
    ScrollCaptureControllerTest()
    {
        displays.setScreens({CaptureScreen{1, QStringLiteral("DP-1"), QRect(0, 0, 1280, 1200),
                                           QRect(0, 0, 1280, 1200), 1.0, true}});
        displays.setPointer(QPoint(5, 5));
        windows.setWindows({WindowDescription{0, kOtherPID, 77, 1.0, QRectF(0, 0, 1280, 1200), QString()}});
    }
    ~ScrollCaptureControllerTest() override
    {
        controller.reset();
        clock->close();
    }

    ScrollCaptureController& make()
    {
        if (!controller) {
            controller = std::make_unique<ScrollCaptureController>(ScrollCaptureController::Deps{
                .mainQueue = mainQueue,
                .executor = executor,
                .clock = clock,
                .displays = displays,
                .streaming = streaming,
                .keys = keys,
                .chrome = chrome,
                .wheel = wheel,
                .windows = windows,
                .settings = settings,
                .ownPID = 1,
                .autoScrollOffered = true,
                .scrollBars = nullptr,
                .wheelTurns = withWheel ? &wheelTurns : nullptr,
                .log = [this](const QString& line) { logLines.push_back(line); },
                .elements = nullptr,
                .makeEngine = [this](bool) { return std::make_unique<ScriptedEngine>(script); },
                .recording = recording,
            });
        }
        return *controller;
    }
    bool startSession(const QRectF& region = kRegion, const QImage& seen = {})
    {
        return make().start(region, std::nullopt, seen,
                            [this](const ScrollCaptureOutcome& outcome) { outcomes.push_back(outcome); });
    }
    bool logged(const QString& start) const
    {
        return std::ranges::any_of(logLines, [&](const QString& line) { return line.startsWith(start); });
    }
    // Runs the ingests and everything they lead to on the main queue.
    void settle()
    {
        for (int round = 0; round < 8; ++round) {
            mainQueue->runPending();
            executor.runAll();
        }
        mainQueue->runPending();
    }
    // Lets `seconds` pass in small steps, running the background work in between.
    void run(double seconds)
    {
        for (double passed = 0; passed < seconds; passed += 0.01) {
            settle();
            clock->advance(0.01);
        }
        settle();
    }
    // A new view of the region, held still as the stream shows it at its frame rate.
    void show(std::uint8_t name, bool plain = false)
    {
        for (int copy = 0; copy <= tuning::settleQuietFrames; ++copy)
            ASSERT_TRUE(streaming.deliver(
                frame(name, clock->uptime() + copy / double(ScrollFrameGrabber::kStreamFPS), plain)));
    }
    // A new view of the region, then one manual tick's worth of time.
    void scrollTo(std::uint8_t name)
    {
        show(name);
        run(0.05);
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    FakeDisplayCapturer displays;
    FakeRegionFrameStreaming streaming;
    FakeGlobalHotKeyGrabbing keys;
    RecordingChrome chrome;
    FakeScrollWheelPosting wheel;
    FakeWindowListing windows;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    ScrollRecordingEnvironment recording;
    std::vector<ScrollCaptureOutcome> outcomes;
    // Whether the desktop reports the user's wheel turns.
    bool withWheel = false;
    FakeWheelTurns wheelTurns;
    std::vector<QString> logLines;
    std::unique_ptr<ScrollCaptureController> controller;
};

// --- Starting and ending ---

TEST_F(ScrollCaptureControllerTest, TheSessionHoldsItsKeysAndEscapeCancelsWithEverythingLetGo)
{
    ASSERT_TRUE(startSession());
    EXPECT_EQ(chrome.shown, std::vector<QRectF>{kRegion});
    EXPECT_TRUE(streaming.isRunning());
    ASSERT_EQ(keys.held().size(), 3u);
    EXPECT_EQ(keys.held().at(ScrollCaptureController::kReturnGrab).keyCode, KeyCodes::returnKey);
    EXPECT_EQ(keys.held().at(ScrollCaptureController::kKeypadEnterGrab).keyCode, KeyCodes::keypadEnter);
    EXPECT_EQ(keys.held().at(ScrollCaptureController::kEscapeGrab).keyCode, KeyCodes::escape);
    script->results = {Result::first(1000), Result::appended(300, 1300, 300)};
    scrollTo(1);
    scrollTo(2);
    EXPECT_EQ(script->ingests, 2);

    ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (ScrollCaptureOutcome{std::nullopt, 1.0, true, std::nullopt}));
    EXPECT_TRUE(keys.held().empty());
    EXPECT_FALSE(chrome.onScreen);
    EXPECT_FALSE(streaming.isRunning());
    EXPECT_FALSE(make().isActive());
    // The keys are the desktop's again, the stream is gone, and nothing more is answered.
    EXPECT_FALSE(keys.press(ScrollCaptureController::kReturnGrab));
    EXPECT_FALSE(streaming.deliver(frame(3, clock->uptime())));
    run(0.1);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(script->ingests, 2);
}

TEST_F(ScrollCaptureControllerTest, WindowsWithoutRoomBesideTheRegionStayHiddenWhileItIsStreamed)
{
    for (const bool overlaps : {false, true}) {
        SCOPED_TRACE(overlaps);
        chrome.overlaps = overlaps;
        chrome.hiddenOverRegion = false;
        ASSERT_TRUE(startSession());
        EXPECT_EQ(chrome.hiddenOverRegion, overlaps);
        ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));
        EXPECT_FALSE(chrome.onScreen);
    }
}

TEST_F(ScrollCaptureControllerTest, ReturnKeypadEnterAndTheBarFinishWithTheStitchedImage)
{
    for (const std::uint32_t key :
         {ScrollCaptureController::kReturnGrab, ScrollCaptureController::kKeypadEnterGrab}) {
        outcomes.clear();
        ASSERT_TRUE(startSession());
        script->results = {Result::first(1000)};
        scrollTo(1);
        ASSERT_TRUE(keys.press(key));
        EXPECT_TRUE(keys.held().empty());
        settle();
        ASSERT_EQ(outcomes.size(), 1u) << key;
        EXPECT_EQ(outcomes[0], (ScrollCaptureOutcome{QByteArray("frames:1"), 1.0, false, std::nullopt}));
    }
    // The bar's finish, in a session in which no frame arrived: nothing stitched, not cancelled.
    outcomes.clear();
    ASSERT_TRUE(startSession());
    chrome.actions.onFinish();
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (ScrollCaptureOutcome{std::nullopt, 1.0, false, std::nullopt}));
}

TEST_F(ScrollCaptureControllerTest, ASecondStartWhileASessionRunsIsRefusedAndItsCallbackNeverRuns)
{
    ASSERT_TRUE(startSession());
    int second = 0;
    EXPECT_FALSE(make().start(QRectF(0, 0, 50, 50), std::nullopt, QImage(),
                              [&](const ScrollCaptureOutcome&) { ++second; }));
    EXPECT_EQ(chrome.shown.size(), 1u);
    EXPECT_EQ(streaming.requests().size(), 1u);
    chrome.actions.onCancel();
    settle();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(second, 0);
    // Afterwards a start is taken again.
    EXPECT_TRUE(startSession());
}

TEST_F(ScrollCaptureControllerTest, ARegionThatCannotBeStreamedEndsAtOnceWithNothingLeftOnScreen)
{
    // Off every screen: no frame source at all.
    ASSERT_TRUE(startSession(QRectF(5000, 5000, 100, 100)));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (ScrollCaptureOutcome{std::nullopt, 2.0, false, std::nullopt}));

    // A stream that cannot start: the reason comes back, and nothing was shown or grabbed.
    streaming.setFailure(QStringLiteral("no shared memory"));
    ASSERT_TRUE(startSession());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1],
              (ScrollCaptureOutcome{std::nullopt, 1.0, false, ScrollCaptureOutcome::Problem::streamFailed}));
    EXPECT_TRUE(chrome.shown.empty());
    EXPECT_TRUE(keys.calls.empty());
    EXPECT_FALSE(make().isActive());
    settle();
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(ScrollCaptureControllerTest, ByHandTheFirstFrameIsTakenOnceTheRegionIsDrawnAndHoldsStill)
{
    // The window beneath the closed overlay shows its plain background, then draws in two steps.
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000)};
    show(250, true);
    run(0.5);
    EXPECT_EQ(script->ingests, 0) << "a plain region is not the first frame";
    for (const std::uint8_t step : {10, 60}) {
        ASSERT_TRUE(streaming.deliver(frame(step, clock->uptime())));
        run(0.02);
    }
    EXPECT_EQ(script->ingests, 0) << "nor one that still changes";
    show(110);
    run(0.1);
    EXPECT_EQ(script->names, std::vector<int>{110});

    // A region that stays plain is taken as it is after the wait.
    ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));
    script->names.clear();
    ASSERT_TRUE(startSession());
    show(250, true);
    run(ScrollCaptureController::kFirstFrameWaitSeconds - 0.1);
    EXPECT_TRUE(script->names.empty());
    run(0.2);
    EXPECT_EQ(script->names, std::vector<int>{250});
}

// --- Ingests ---

TEST_F(ScrollCaptureControllerTest, AFinishWhileAnIngestRunsStillPutsThatFrameIntoTheImage)
{
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000), Result::appended(200, 1200, 200)};
    scrollTo(1);
    show(2);
    clock->advance(ScrollCaptureCadence::startInterval);
    mainQueue->runPending();
    ASSERT_EQ(executor.pending(), 1u) << "the second frame's ingest is under way";
    chrome.actions.onFinish();
    EXPECT_TRUE(outcomes.empty()) << "the image waits for the ingest";
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].png, QByteArray("frames:2"));
}

TEST_F(ScrollCaptureControllerTest, AnIngestOfAnEndedSessionNeverReachesTheNextOne)
{
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000)};
    show(1);
    clock->advance(ScrollCaptureController::kRestPollSeconds);
    mainQueue->runPending();
    ASSERT_EQ(executor.pending(), 1u);
    chrome.actions.onCancel();
    ASSERT_TRUE(startSession());
    settle();
    EXPECT_EQ(make().hudModel().capturedPoints(), 0) << "the cancelled session's frame is dropped";
    script->results = {Result::first(1000)};
    scrollTo(2);
    EXPECT_EQ(make().hudModel().capturedPoints(), 1000);
}

TEST_F(ScrollCaptureControllerTest, ManualIdleTicksMarkTheEndAndLostTrackingShowsAndClears)
{
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000)};
    // noChange before anything was appended does not count.
    for (int i = 0; i < 20; ++i)
        script->results.push_back(Result::noChange(1000, 0));
    script->results.push_back(Result::appended(100, 1100, 100));
    for (int i = 0; i < 14; ++i)
        script->results.push_back(Result::noChange(1100, std::nullopt));
    // Each view differs from the one before: the region changed, its content did not move.
    std::uint8_t name = 0;
    const auto next = [&name] { return name += 40; };
    for (int i = 0; i < 22; ++i)
        scrollTo(next());
    EXPECT_FALSE(make().hudModel().reachedBottom());
    for (int i = 0; i < 14; ++i)
        scrollTo(next());
    EXPECT_FALSE(make().hudModel().reachedBottom()) << "14 idle ticks";
    scrollTo(next());
    EXPECT_TRUE(make().hudModel().reachedBottom()) << "the 15th";
    EXPECT_TRUE(make().isActive()) << "the mark never ends the session by itself";

    // Five low-confidence frames do not show lost tracking, the sixth does; decays clear it.
    for (int i = 0; i < 6; ++i)
        script->results.push_back(Result::lowConfidence(1100));
    for (int i = 0; i < 5; ++i)
        scrollTo(next());
    EXPECT_FALSE(chrome.paused);
    scrollTo(next());
    EXPECT_TRUE(make().hudModel().paused());
    EXPECT_TRUE(chrome.paused);
    script->results = {Result::appended(10, 1110, 10), Result::noChange(1110, 0)};
    scrollTo(next());
    scrollTo(next());
    EXPECT_TRUE(make().hudModel().paused()) << "6 - 2 - 2 = 2";
    EXPECT_FALSE(make().hudModel().reachedBottom()) << "an append clears the end mark";
    scrollTo(next());
    EXPECT_FALSE(make().hudModel().paused());
    EXPECT_FALSE(chrome.paused);
    EXPECT_EQ(make().lostScore(), 0);
}

// Where the desktop reports wheel turns, they tell the end from a pause: ticks at which nothing
// moved count towards the end only after a turn since the last rows were added, whether the stream
// showed a new frame or not.
TEST_F(ScrollCaptureControllerTest, WheelTurnsThatMoveNothingMarkTheEndAndAPauseDoesNot)
{
    withWheel = true;
    ASSERT_TRUE(startSession());
    EXPECT_EQ(wheelTurns.watchers(), 1u);
    script->results = {Result::first(1000), Result::appended(100, 1100, 100)};
    scrollTo(10);
    wheelTurns.turn();
    scrollTo(60);
    ASSERT_EQ(script->ingests, 2);

    // A pause: the region holds still, frames or none, for many ticks.
    for (int i = 0; i < 2 * ScrollCaptureController::kBottomIdleTicks; ++i)
        scrollTo(60);
    run(3 * ScrollCaptureController::kBottomIdleTicks * ScrollCaptureCadence::startInterval);
    EXPECT_FALSE(make().hudModel().reachedBottom());
    EXPECT_TRUE(logged(u"scroll capture: held still for"_qs));
    EXPECT_FALSE(logged(u"scroll capture: reached the end"_qs));

    // One turn against the end, and nothing moves on the screen: the end, after the ticks it takes.
    wheelTurns.turn();
    run(ScrollCaptureController::kBottomIdleTicks * ScrollCaptureCadence::startInterval / 2);
    EXPECT_FALSE(make().hudModel().reachedBottom());
    run(2 * ScrollCaptureController::kBottomIdleTicks * ScrollCaptureCadence::startInterval);
    EXPECT_TRUE(make().hudModel().reachedBottom());
    EXPECT_TRUE(logged(u"scroll capture: reached the end (1 wheel turns moved nothing)"_qs));

    // Rows added clear it; a pause after them does not bring it back.
    script->results = {Result::appended(10, 1110, 10)};
    scrollTo(70);
    EXPECT_FALSE(make().hudModel().reachedBottom());
    run(3 * ScrollCaptureController::kBottomIdleTicks * ScrollCaptureCadence::startInterval);
    EXPECT_FALSE(make().hudModel().reachedBottom());

    ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));
    EXPECT_EQ(wheelTurns.watchers(), 0u) << "the session stops watching the wheel when it ends";
}

// A frame of the region as a window paints it: rows of two tones (name, name + 9) split at a
// column that moves with the row, so that no row is plain; from `whiteFrom` down the rows are the
// window's plain white background.
RegionFrame paintedFrame(std::uint8_t name, double timestamp, int whiteFrom = 1000)
{
    RegionFrame made = frame(name, timestamp);
    for (int y = 0; y < made.height; ++y) {
        std::uint8_t* row = made.pixels.data() + static_cast<std::ptrdiff_t>(y) * made.bytesPerRow;
        for (int x = 0; x < made.width; ++x) {
            const auto value =
                static_cast<std::uint8_t>(y >= whiteFrom ? 255 : name + (x < 20 + y % 150 ? 0 : 9));
            std::fill(row + 4 * x, row + 4 * x + 3, value);
        }
    }
    return made;
}

QImage pictureOf(const RegionFrame& painted)
{
    QImage image(painted.width, painted.height, QImage::Format_RGB32);
    for (int y = 0; y < painted.height; ++y)
        std::memcpy(image.scanLine(y),
                    painted.pixels.data() + static_cast<std::ptrdiff_t>(y) * painted.bytesPerRow,
                    static_cast<std::size_t>(painted.width) * 4);
    return image;
}

// What the user saw at the pick is the first frame; live frames of a window still painting itself
// again (its lower part its plain background) are passed over until it has painted, or until the
// longest wait; a picture of another size than the region's frames is not used.
TEST_F(ScrollCaptureControllerTest, ASessionStartsFromWhatTheUserSawAndPassesOverAHalfPaintedWindow)
{
    const RegionFrame seen = paintedFrame(10, 0);
    ASSERT_TRUE(startSession(kRegion, pictureOf(seen)));
    script->results = {Result::first(1000), Result::noChange(1000, 0), Result::appended(60, 1060, 60)};
    settle();
    ASSERT_EQ(script->names, std::vector<int>{10}) << "the picture the user saw comes first";

    const auto deliver = [&](std::uint8_t name, int whiteFrom) {
        for (int copy = 0; copy < 3; ++copy)
            ASSERT_TRUE(streaming.deliver(paintedFrame(name, clock->uptime() + copy / 30.0, whiteFrom)));
    };
    deliver(20, 300);
    run(0.3);
    EXPECT_EQ(script->names, std::vector<int>{10}) << "half painted";
    deliver(30, 1000);
    run(0.1);
    EXPECT_EQ(script->names, (std::vector<int>{10, 30}));
    deliver(40, 1000);
    run(0.1);
    EXPECT_EQ(script->names, (std::vector<int>{10, 30, 40})) << "then every frame by the ticks";
    EXPECT_TRUE(ScrollCaptureController::stillPainting(
        *std::make_shared<ScrollImage>(
            ScrollImage{200, 1000, 800, ScrollPixelOrder::bgra, paintedFrame(1, 0, 700).pixels}),
        *std::make_shared<ScrollImage>(ScrollImage{200, 1000, 800, ScrollPixelOrder::bgra, seen.pixels})));
    EXPECT_FALSE(ScrollCaptureController::stillPainting(
        *std::make_shared<ScrollImage>(
            ScrollImage{200, 1000, 800, ScrollPixelOrder::bgra, paintedFrame(1, 0, 990).pixels}),
        *std::make_shared<ScrollImage>(ScrollImage{200, 1000, 800, ScrollPixelOrder::bgra, seen.pixels})))
        << "a few plain rows are a blank line of the document";
    ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));

    // A picture of another size, and a window that never paints: the live frames, after the wait.
    script->names.clear();
    script->results = {Result::first(1000)};
    ASSERT_TRUE(startSession(kRegion, pictureOf(seen).copy(0, 0, 100, 100)));
    deliver(50, 1000);
    run(0.3);
    EXPECT_EQ(script->names, std::vector<int>{50}) << "the live frames as before";
    ASSERT_TRUE(keys.press(ScrollCaptureController::kEscapeGrab));

    script->names.clear();
    script->results = {Result::first(1000)};
    ASSERT_TRUE(startSession(kRegion, pictureOf(seen)));
    deliver(60, 200);
    run(ScrollCaptureController::kFirstFrameWaitSeconds / 2);
    EXPECT_EQ(script->names, std::vector<int>{10});
    run(ScrollCaptureController::kFirstFrameWaitSeconds);
    EXPECT_EQ(script->names, (std::vector<int>{10, 60})) << "taken as it is after the longest wait";
}

TEST_F(ScrollCaptureControllerTest, APauseOverAStillRegionIsNotTheEnd)
{
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000), Result::appended(100, 1100, 100)};
    scrollTo(10);
    scrollTo(60);
    // The user stops scrolling: the stream goes on showing the same view for seconds.
    for (int i = 0; i < 3 * ScrollCaptureController::kBottomIdleTicks; ++i)
        scrollTo(60);
    EXPECT_GE(script->ingests, 3 * ScrollCaptureController::kBottomIdleTicks);
    EXPECT_FALSE(make().hudModel().reachedBottom());
}

TEST_F(ScrollCaptureControllerTest, PassingTheLengthLimitFinishesWithTheImage)
{
    ASSERT_TRUE(startSession());
    script->results = {Result::first(1000), Result::appended(39000, 40000, 900)};
    scrollTo(1);
    scrollTo(2);
    EXPECT_TRUE(outcomes.empty()) << "exactly the limit";
    script->results = {Result::appended(1, 40001, 1)};
    scrollTo(3);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].png, QByteArray("frames:3"));
    EXPECT_FALSE(outcomes[0].canceled);
}

TEST_F(ScrollCaptureControllerTest, WithRecordingSwitchedOnEverySessionWritesItsFramesIntoAFolderOfItsOwn)
{
    QTemporaryDir data;
    recording = {std::string("1"), data.path().toStdString(), std::nullopt};
    executor.setRunsAtOnce(true);
    for (int session = 0; session < 2; ++session) {
        ASSERT_TRUE(startSession());
        EXPECT_TRUE(make().hudModel().recordingFrames());
        script->results = {Result::first(1000), Result::appended(40, 1040, 40)};
        scrollTo(1);
        scrollTo(2);
        chrome.actions.onFinish();
        settle();
    }
    ASSERT_EQ(outcomes.size(), 2u);
    const QDir sessions(data.filePath(u"Tulvo/ScrollSessions"_qs));
    const QStringList folders = sessions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 2) << "two sessions, two folders";
    for (const QString& folder : folders) {
        const QDir made(sessions.filePath(folder));
        EXPECT_TRUE(made.exists(u"meta.json"_qs));
        EXPECT_TRUE(made.exists(u"frame-000000.png"_qs));
        EXPECT_TRUE(made.exists(u"frame-000001.png"_qs));
    }
}

// --- Automatic scrolling ---

class ScrollCaptureAutoTest : public ScrollCaptureControllerTest {
protected:
    ScrollCaptureAutoTest() { settings.set(&ScrollCaptureSettings::autoScroll, true); }

    std::vector<int> deltas() const
    {
        std::vector<int> made;
        for (const auto& posted : wheel.wheels())
            made.push_back(posted.wheelDelta);
        return made;
    }
};

TEST_F(ScrollCaptureAutoTest, ACalibrationStepSizesTheNextAndTwoStillStepsFinishAtTheEnd)
{
    displays.setPointer(QPoint(200, 500));
    ASSERT_TRUE(startSession());
    EXPECT_TRUE(make().isAutoMode());
    ASSERT_TRUE(streaming.deliver(frame(1, clock->uptime())));
    // First frame, then 3 lines that move 60 pixels: 20 a line, so a viewport of 1000 at 0.45 takes
    // 23 lines next, posted in chunks of 5.
    script->results = {Result::first(1000), Result::appended(60, 1060, 60)};
    run(3);
    EXPECT_EQ(deltas(), (std::vector<int>{-3, -5, -5, -5, -5, -3, -5, -5, -5, -5, -3}));
    // Both still steps went through the input stream (the pointer is in the region): the second
    // means the end of the content.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].canceled);
    EXPECT_TRUE(make().hudModel().reachedBottom());
    for (const auto& posted : wheel.wheels()) {
        EXPECT_EQ(posted.point, kRegion.center().toPoint());
        EXPECT_EQ(posted.process, std::nullopt);
    }
}

TEST_F(ScrollCaptureAutoTest, AFailedTwelveLineStepScrollsBackFiveFiveFiveAndThree)
{
    displays.setPointer(QPoint(200, 500));
    ASSERT_TRUE(startSession());
    ASSERT_TRUE(streaming.deliver(frame(1, clock->uptime())));
    // The 3-line step moves nothing, so 12 lines follow; that frame cannot be placed, not on any of
    // three attempts nor after any chunk scrolled back.
    script->results = {Result::first(1000), Result::noChange(1000, 0)};
    for (int i = 0; i < 8; ++i)
        script->results.push_back(Result::lowConfidence(1000));
    // The frame after the last chunk fits, and then nothing moves any more.
    script->results.push_back(Result::noChange(1000, 0));
    run(8);
    const std::vector<int> posted = deltas();
    ASSERT_GE(posted.size(), 9u);
    EXPECT_EQ(std::vector<int>(posted.begin(), posted.begin() + 8),
              (std::vector<int>{-3, -5, -5, -2, 5, 5, 5, 3}));
}

TEST_F(ScrollCaptureAutoTest, AProcessThatIgnoresItsEventsIsDeafAndTheLoopWaitsForThePointer)
{
    // The pointer is outside the region: events go to the window's process.
    ASSERT_TRUE(startSession());
    EXPECT_EQ(make().targetPID(), kOtherPID);
    ASSERT_TRUE(streaming.deliver(frame(1, clock->uptime())));
    script->results = {Result::first(1000)};
    run(4);
    EXPECT_TRUE(make().targetDeaf());
    const std::vector<FakeScrollWheelPosting::Wheel> sent = wheel.wheels();
    ASSERT_EQ(sent.size(), 2u) << "two silent steps to the process, then nothing without the pointer";
    for (const auto& posted : sent)
        EXPECT_EQ(posted.process, kOtherPID);
    EXPECT_TRUE(make().hudModel().awaitingPointer());
    EXPECT_TRUE(chrome.paused);

    // The pointer comes in: the loop goes on through the input stream, calibrating from the start.
    displays.setPointer(QPoint(200, 500));
    run(0.5);
    EXPECT_FALSE(make().hudModel().awaitingPointer());
    EXPECT_FALSE(chrome.paused);
    ASSERT_GT(wheel.wheels().size(), 2u);
    EXPECT_EQ(wheel.wheels()[2],
              (FakeScrollWheelPosting::Wheel{-3, kRegion.center().toPoint(), std::nullopt}));
}

TEST_F(ScrollCaptureAutoTest, TogglingToManualStopsTheLoopAtItsNextCheck)
{
    displays.setPointer(QPoint(200, 500));
    ASSERT_TRUE(startSession());
    ASSERT_TRUE(streaming.deliver(frame(1, clock->uptime())));
    script->results = {Result::first(1000)};
    run(0.6);
    ASSERT_EQ(wheel.wheels().size(), 1u);
    chrome.actions.onToggleMode();
    EXPECT_FALSE(make().isAutoMode());
    EXPECT_FALSE(make().hudModel().autoMode());
    run(3);
    EXPECT_EQ(wheel.wheels().size(), 1u) << "no event after the toggle";
    EXPECT_TRUE(make().isActive());
}

TEST_F(ScrollCaptureAutoTest, WithoutPermissionToPostEventsTheSessionRunsByHand)
{
    wheel.setCanPost(false);
    ASSERT_TRUE(startSession());
    EXPECT_FALSE(make().isAutoMode());
    EXPECT_FALSE(make().hudModel().autoAvailable());
    chrome.actions.onToggleMode();
    EXPECT_FALSE(make().isAutoMode());
}

} // namespace scroll_capture_controller_test
