// Text capture on a real X server: the session's overlays over the display, a region dragged with
// synthetic input, and the text read by a recognizer the test holds until it lets go. The region is
// taken the moment the drag ends: the overlay leaves and gives the keyboard and the pointer back while
// the recognizer is still at work, and the text comes afterwards.

#include "OverlayTestSupport.h"
#include "X11OverlaySuite.h"
#include "capture/CaptureCardEscapeWatcher.h"
#include "capture/RegionScreenshotController.h"
#include "capture/RegionTextReader.h"
#include "capture/ScreenRecordingPermission.h"
#include "core/ThreadPoolExecutor.h"
#include "diagnostics/RunLoopStallProbe.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "fakes/FakeCaptureFeedback.h"
#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakePermissionPlatform.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/FakeWindowImageCapturer.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ReadGate.h"
#include "fakes/RegionSessionFakes.h"
#include "fakes/X11GrabProbe.h"
#include "fakes/XvfbSession.h"
#include "livetext/LiveTextImageSupport.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "screenshotoverlay/ModeCommandsRig.h"
#include "screenshotoverlay/X11ScreenshotOverlayFactory.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tulvo::x11_text_capture_test {

// Another client of the display, asking for the keyboard and the pointer as any program may.
class OtherClient {
public:
    explicit OtherClient(const QString& display)
        : m_conn(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_conn))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_conn); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool isConnected() const { return m_root != 0; }

    // Whether this client could take the keyboard now; a grab it gets is given back at once.
    bool canGrabKeyboard() { return x11KeyboardIsFree(m_conn, m_root); }

    // The same for the pointer.
    bool canGrabPointer() { return x11PointerIsFree(m_conn, m_root); }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_root = 0;
};

struct Report {
    RegionTextReader::Outcome outcome;
    QString text;
    bool operator==(const Report&) const = default;
};

// Where a region session switched to text mode hands its region: to the reader, as the capture
// coordinator does.
class TextOutcomes final : public RegionScreenshotOutcomes {
public:
    explicit TextOutcomes(std::function<void(const QImage&)> picked) : m_picked(std::move(picked)) {}
    void textRegionPicked(const QImage& image) override { m_picked(image); }
    void scrollRegionPicked(const QRectF&, std::optional<std::uint32_t>, const QImage&) override {}
    void recordRegionPicked(const ScreenRecorder::Pick&) override {}
    void translateRegionPicked(const QImage&, const QRectF&) override {}

private:
    std::function<void(const QImage&)> m_picked;
};

class X11TextCaptureTest : public overlay_testing::X11OverlaySuite, protected RegionSessionFakes {
protected:
    void SetUp() override
    {
        X11OverlaySuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        capturer->setScreens({screen});
        capturer->setPointer(QPoint(5, 5));
        capturer->setImage(screen.displayID, overlay_testing::pattern(screen.frame.size()));
        permissionPlatform.screenCapture = true;
        other = std::make_unique<OtherClient>(session->display());
        ASSERT_TRUE(other->isConnected());

        // Every reading is held at the recognizer until the test opens the gate.
        recognizer->setOnRecognize([gate = gate] { gate->pass(); });
        gate->close();
        auto support = std::make_shared<LiveTextImageSupport>(
            std::make_shared<ImageAnalysisEngine>(recognizer, nullptr));
        reader = std::make_unique<RegionTextReader>(RegionTextReader::Deps{
            .recognition =
                std::make_shared<ScreenshotTextRecognition>(support, nullptr, mainQueue, recognitions),
            .copyText =
                [this](const QString& text) {
                    copied.push_back(text);
                    return true;
                },
            .escape = nullptr,
            .mainQueue = mainQueue,
            .log = [this](const QString& line) { logLines.push_back(line); },
        });
        controller =
            std::make_unique<RegionScreenshotController>(sessionDeps(overlays, diagnostics, stallProbe));
        controller->setOutcomes(&outcomes);
    }

    void TearDown() override
    {
        // A reading still held must not keep the recognition thread from ending.
        gate->open();
        controller.reset();
        reader.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock->close();
    }

    // Runs the session's background work, what comes back of it and the display's events until
    // `condition` holds; false when it does not within the time.
    bool runUntil(const std::function<bool()>& condition, int milliseconds = 15000)
    {
        const QDeadlineTimer deadline(milliseconds);
        for (;;) {
            executor.runAll();
            mainQueue->runPending();
            if (condition()) return true;
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    bool overlayHoldsInput() const
    {
        return std::ranges::count(logLines, QStringLiteral("overlay: holding the keyboard and pointer")) > 0;
    }

    // The region is read as the coordinator reads it; the fake recognizer answers by the picture's
    // width.
    void read(const QImage& image)
    {
        recognizer->setLines(image.width(),
                             {{QStringLiteral("Invoice 2041"), QRectF(0.1, 0.1, 0.8, 0.3), 0.9f}});
        reader->read(image, [this](RegionTextReader::Outcome outcome, const QString& text) {
            reports.push_back({outcome, text});
        });
    }

    // The recognition runs on a thread of its own, where the gate holds it.
    ThreadPoolExecutor recognitions{1, "test.ocr"};
    std::vector<QString> logLines;
    overlay_testing::ModeCommandsRig commands{true};
    X11ScreenshotOverlayFactory overlays{
        capturer, OverlayServices{.mainQueue = mainQueue, .commands = &commands.commands},
        [this](const QString& line) { logLines.push_back(line); }};
    std::shared_ptr<ScreenshotDiagnostics> diagnostics =
        std::make_shared<ScreenshotDiagnostics>(QString(), clock, [](const QByteArray&) {});
    RunLoopStallProbe stallProbe{*mainQueue, clock, [](const QString&) {}};
    TextOutcomes outcomes{[this](const QImage& image) { read(image); }};
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    std::unique_ptr<OtherClient> other;
    std::unique_ptr<RegionTextReader> reader;
    std::unique_ptr<RegionScreenshotController> controller;
    std::vector<QString> copied;
    std::vector<Report> reports;
};

TEST_F(X11TextCaptureTest, TheKeyboardAndPointerAreFreeWhileTheRegionIsStillBeingRead)
{
    struct Case {
        const char* name;
        // Opens the session; ends with its overlay in text mode.
        std::function<void()> open;
        // Keys typed once the overlay holds the input, before the drag.
        QString keys;
    };
    const Case cases[] = {
        {"a text capture session",
         [this] { controller->captureText([this](const QImage& image) { read(image); }, {}); },
         {}},
        {"a region session switched to text with E",
         [this] { controller->capture([](const AnnotationResult&, const std::optional<QRectF>&) {}); },
         QStringLiteral("e")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        reports.clear();
        copied.clear();
        gate->close();

        c.open();
        ASSERT_TRUE(runUntil([&] { return overlayHoldsInput(); }));
        // The sentinel can fail: while the overlay chooses its region, nobody else gets the input.
        EXPECT_FALSE(other->canGrabKeyboard());
        EXPECT_FALSE(other->canGrabPointer());
        if (!c.keys.isEmpty()) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), c.keys}));
        }

        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"),
                             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                             QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("mousemove"),
                             QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("mouseup"),
                             QStringLiteral("1")}));
        // The recognizer has the region and is held there...
        ASSERT_TRUE(runUntil([&] { return gate->heldReads() == 1; }));
        EXPECT_FALSE(controller->isSessionUp());
        // ...and meanwhile another program takes the keyboard and the pointer.
        EXPECT_TRUE(runUntil([&] { return other->canGrabKeyboard() && other->canGrabPointer(); }))
            << "the input stays grabbed while the text is read";
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(reader->isReading());

        gate->open();
        ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
        EXPECT_EQ(reports,
                  (std::vector<Report>{{RegionTextReader::Outcome::copied, QStringLiteral("Invoice 2041")}}));
        EXPECT_EQ(copied, std::vector<QString>{QStringLiteral("Invoice 2041")});
    }
}

} // namespace tulvo::x11_text_capture_test
