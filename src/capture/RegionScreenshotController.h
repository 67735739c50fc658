#pragma once

// Runs the region screenshot sessions of the program, one at a time: reads the window list once,
// freezes the displays, opens one selection overlay per display, feeds the overlays pictures of
// single windows taken in advance, moves the keyboard between the displays, and hands the first
// outcome of the session to whoever started it. Also takes the whole display under the pointer in
// one step, without any overlay.
//
// Two ways to freeze the displays:
//  - Usually the overlays come up at once, before the displays are frozen: the display under the
//    pointer is grabbed early (the main thread waits at most kEarlyFreezeWait for it), the other
//    grabs and the window pictures arrive from the background executor and are attached while the
//    session is still the current one. The overlays take the keyboard once the displays are frozen,
//    or after kKeyFocusWatchdog seconds at the latest.
//  - When another program shows an open menu, every picture is taken first, on the main thread, so
//    the menu is part of the frozen displays, and the overlays open frozen with the keyboard.
//
// Every result of background work carries the session it was started for and is dropped once that
// session has ended or a newer one has begun. Only the first outcome of a session counts: the
// overlays are closed before its handler runs, and later reports of any overlay are dropped.
//
// An X11 desktop needs no screen-recording permission, has no input-method context to restrict and
// no run loop to wake up: the permission is still asked (it is always granted there), the rest has no
// counterpart here.
//
// Main thread only.

#include "capture/EarlyDisplayFreeze.h"
#include "capture/RegionScreenshotSessions.h"
#include "capture/ScreenshotOverlay.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "platform/DisplayCapturing.h"
#include "platform/WindowListing.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

namespace annotation {
class AnnotationDocument;
}
class BackgroundExecutor;
class CaptureFeedback;
class Localizer;
class MainQueue;
class RunLoopStallProbe;
class ScreenRecordingPermission;
class ScreenshotDiagnostics;
class SettingsService;
class WindowImageCapturing;

class RegionScreenshotController final : public RegionScreenshotSessions {
public:
    // After this many seconds without a frozen display the overlay under the pointer takes the
    // keyboard anyway.
    static constexpr double kKeyFocusWatchdog = 2.0;
    // How long the main thread is watched for stalls after a session begins.
    static constexpr double kStallWatch = 2.0;
    // The toast that says nothing could be frozen.
    static constexpr double kFreezeFailedToastSeconds = 1.6;
    // A window list that takes longer than this to read is logged.
    static constexpr double kSlowWindowListMilliseconds = 50;

    // Flattens a document into PNG data; nothing when it cannot.
    using PNGRenderer =
        std::function<std::optional<QByteArray>(const annotation::AnnotationDocument& document)>;

    struct Deps {
        // Used from background threads as well.
        std::shared_ptr<DisplayCapturing> capturer;
        std::shared_ptr<WindowImageCapturing> windowImages;
        // The rest is used on the main thread only and must outlive the controller.
        WindowListing& windowListing;
        ScreenshotOverlayFactory& overlays;
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        // Written from background threads as well.
        std::shared_ptr<ScreenshotDiagnostics> diagnostics;
        RunLoopStallProbe& stallProbe;
        CaptureFeedback& feedback;
        ScreenRecordingPermission& permission;
        // For "captureProcessVisibleToOtherApps".
        const SettingsService& settings;
        const Localizer& localizer;
        // This process: its own windows are never capture targets.
        std::int64_t ownPID = 0;
        // The full-screen capture's PNG.
        PNGRenderer renderPNG = defaultPNGRenderer();
        // How long the main thread waits for the early freeze of the display under the pointer.
        std::chrono::milliseconds earlyFreezeWait = kEarlyFreezeWait;
    };

    explicit RegionScreenshotController(Deps deps);
    ~RegionScreenshotController() override;

    RegionScreenshotController(const RegionScreenshotController&) = delete;
    RegionScreenshotController& operator=(const RegionScreenshotController&) = delete;

    void setOutcomes(RegionScreenshotOutcomes* outcomes) override;
    void capture(ResultHandler onResult) override;
    void captureScroll(ResultHandler onResult) override;
    void captureRecord(ResultHandler onResult, RecordStartHandler onRecordStart) override;
    void captureText(TextHandler onText, std::function<void()> onCancelled) override;
    void translateRegion(TranslateHandler onImage, std::function<void()> onCancelled) override;
    void captureFullScreen(ResultHandler onResult) override;
    void cancelSession() override;

    // The pointer moved or a modifier changed, anywhere on the desktop (`global` in logical pixels).
    // While a session spans two or more overlays, the overlay under the pointer takes the keyboard
    // once it is frozen, and every overlay follows the pointer for its hover and element mode. The
    // overlays report their motion here; with one overlay nothing is routed.
    void routeCursor(QPoint global, bool controlHeld);

    // Whether a session has overlays on screen (a new one is refused meanwhile).
    bool isSessionUp() const { return !m_windows.empty(); }

    static PNGRenderer defaultPNGRenderer();

    // The display under the pointer flattened to PNG, the pixels it was made of, and the display's
    // frame.
    struct FullScreenCapture {
        QByteArray png;
        QImage picture;
        QRectF frame;
    };
    // Nothing when the display cannot be grabbed or its picture not encoded. Blocks while it grabs
    // and encodes: run it off the main thread.
    static std::optional<FullScreenCapture> captureDisplayUnderPointer(DisplayCapturing& capturer,
                                                                       const PNGRenderer& render);

private:
    struct Handlers {
        ResultHandler onResult;
        // Empty: text goes to the outcomes receiver.
        TextHandler onText;
        // Empty: a recording started from the overlay goes to the outcomes receiver.
        RecordStartHandler onRecordStart = {};
        // Empty: a region picked for translation goes to the outcomes receiver.
        TranslateHandler onTranslate = {};
    };
    struct PreCapturedWindows {
        std::map<std::uint32_t, QImage> images;
        std::map<std::uint32_t, TrimmedWindowImage> trims;
        double grabMS = 0;
        double trimMS = 0;
    };
    struct FreezeJoin;
    // What a session reads once when it begins.
    struct Surroundings {
        WindowList windowList;
        std::vector<CaptureScreen> screens;
        std::optional<QPoint> devicePointer;
    };

    void begin(ScreenshotOverlay::Mode mode, Handlers handlers);
    void synchronousPath(ScreenshotOverlay::Mode mode, Handlers handlers, Surroundings surroundings);
    void asynchronousPath(ScreenshotOverlay::Mode mode, Handlers handlers, Surroundings surroundings);
    std::uint64_t presentOverlays(ScreenshotOverlay::Mode mode,
                                  const std::map<std::uint32_t, CapturedDisplay>& preFrozen, bool menuPath,
                                  const std::map<std::uint32_t, QImage>& preCapturedWindows,
                                  const std::map<std::uint32_t, TrimmedWindowImage>& preTrims,
                                  const Surroundings& surroundings, Handlers handlers);
    void dismiss();
    void retireOverlays();
    void keepOnly(ScreenshotOverlay* overlay, std::uint64_t generation);

    void attachEarlyCapture(const CapturedDisplay& display);
    void attachCaptures(const std::vector<CapturedDisplay>& displays);
    void applyPreCaptured(const PreCapturedWindows& preCaptured);
    void advanceFreeze(const std::shared_ptr<FreezeJoin>& join);
    void endUnfrozen();
    void grantKeyFocus();

    bool isCurrent(std::uint64_t generation) const;
    QPoint logicalPointer() const;
    void log(const QString& line) const;

    Deps m_deps;
    RegionScreenshotOutcomes* m_outcomes = nullptr;

    // Every overlay made for the current session, on screen or not.
    std::vector<std::unique_ptr<ScreenshotOverlay>> m_sessionOverlays;
    // The overlays on screen, in the order of the displays; empty: no session is up.
    std::vector<ScreenshotOverlay*> m_windows;
    std::map<std::uint32_t, ScreenshotOverlay*> m_overlaysByDisplay;
    // The displays the current session was opened over, for reading the pointer.
    std::vector<CaptureScreen> m_sessionScreens;
    bool m_cursorRouting = false;
    bool m_sessionFinished = false;
    std::uint64_t m_sessionGeneration = 0;
    // The session's guarded finish; none outside a session.
    ResultHandler m_finishSession;
    // Overlays of ended sessions, let go of on a later turn. Held here, not by the queued turn: one
    // still queued when the program ends holds nothing, so no overlay outlives the controller and
    // what it was made from.
    std::vector<std::unique_ptr<ScreenshotOverlay>> m_retired;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
