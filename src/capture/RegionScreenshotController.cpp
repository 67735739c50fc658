#include "capture/RegionScreenshotController.h"

#include "annotation/AnnotationDocument.h"
#include "annotation/DocumentRenderer.h"
#include "capture/CaptureFeedback.h"
#include "capture/ScreenRecordingPermission.h"
#include "capture/WindowImageTrimmer.h"
#include "capture/WindowListQueries.h"
#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "diagnostics/RunLoopStallProbe.h"
#include "diagnostics/ScreenshotDiagnostics.h"
#include "localization/Localizer.h"
#include "platform/WindowImageCapturing.h"
#include "settings/SettingsService.h"
#include "system/CaptureProcessVisibility.h"
#include "system/CaptureSharingSettings.h"

#include <QRectF>

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace tulvo {

namespace region_screenshot_detail {

QString milliseconds(double value)
{
    return QString::number(value, 'f', 0);
}

// Where a device-pixel point of the desktop lies in logical pixels: each display keeps its
// device-pixel origin and divides the distances inside it by its scale. A point on no display is
// left as it is.
QPoint logicalPoint(const std::vector<CaptureScreen>& screens, QPoint device)
{
    for (const CaptureScreen& screen : screens) {
        if (!screen.pixelFrame.contains(device)) continue;
        const double scale = screen.scale > 0 ? screen.scale : 1.0;
        const QPoint offset = device - screen.pixelFrame.topLeft();
        return screen.frame.topLeft() + QPoint(int(offset.x() / scale), int(offset.y() / scale));
    }
    return device;
}

std::vector<QRectF> displayFrames(const std::vector<CaptureScreen>& screens)
{
    std::vector<QRectF> frames;
    frames.reserve(screens.size());
    for (const CaptureScreen& screen : screens)
        frames.emplace_back(screen.frame);
    return frames;
}

} // namespace region_screenshot_detail

using namespace region_screenshot_detail;

// The freeze of one session on the asynchronous path: the window pre-grab and the display grabs
// come back on their own, in either order; the pre-grab is applied first, then the displays land.
struct RegionScreenshotController::FreezeJoin {
    std::uint64_t generation = 0;
    double start = 0;       // uptime when the session began
    double freezeStart = 0; // uptime when the background freeze work began
    bool started = false;   // the freeze task ran on the main thread and asked for the displays
    std::optional<PreCapturedWindows> preGrab;
    bool preGrabApplied = false;
    std::optional<std::vector<CapturedDisplay>> displays;
    std::size_t screenCount = 0;
    bool landed = false;
};

RegionScreenshotController::RegionScreenshotController(Deps deps) : m_deps(std::move(deps)) {}

RegionScreenshotController::~RegionScreenshotController() = default;

RegionScreenshotController::PNGRenderer RegionScreenshotController::defaultPNGRenderer()
{
    return [](const annotation::AnnotationDocument& document) {
        return annotation::DocumentRenderer::renderPNG(document);
    };
}

void RegionScreenshotController::setOutcomes(RegionScreenshotOutcomes* outcomes)
{
    m_outcomes = outcomes;
}

void RegionScreenshotController::capture(ResultHandler onResult)
{
    begin(ScreenshotOverlay::Mode::annotate, Handlers{std::move(onResult), {}});
}

void RegionScreenshotController::captureScroll(ResultHandler onResult)
{
    begin(ScreenshotOverlay::Mode::scrollCapture, Handlers{std::move(onResult), {}});
}

void RegionScreenshotController::captureRecord(ResultHandler onResult, RecordStartHandler onRecordStart)
{
    begin(ScreenshotOverlay::Mode::record, Handlers{std::move(onResult), {}, std::move(onRecordStart)});
}

void RegionScreenshotController::captureText(TextHandler onText, std::function<void()> onCancelled)
{
    // A picture finished in a text session (the user switched modes) has nobody to take it, as
    // before; its caller still hears that no text came.
    begin(ScreenshotOverlay::Mode::captureText,
          Handlers{
              [onCancelled = std::move(onCancelled)](const AnnotationResult&, const std::optional<QRectF>&) {
                  if (onCancelled) onCancelled();
              },
              std::move(onText)});
}

void RegionScreenshotController::translateRegion(TranslateHandler onImage, std::function<void()> onCancelled)
{
    // As in a text session, a picture finished after a switch to another mode has nobody to take
    // it; the caller hears that no region came.
    begin(ScreenshotOverlay::Mode::translate,
          Handlers{
              [onCancelled = std::move(onCancelled)](const AnnotationResult&, const std::optional<QRectF>&) {
                  if (onCancelled) onCancelled();
              },
              {},
              {},
              std::move(onImage)});
}

void RegionScreenshotController::captureFullScreen(ResultHandler onResult)
{
    if (!m_deps.permission.ensureGranted()) {
        onResult(AnnotationResult::cancelled(), std::nullopt);
        return;
    }
    auto reply = onMainThread<std::optional<FullScreenCapture>>(
        m_deps.mainQueue, m_lifetime,
        [this, onResult = std::move(onResult)](const std::optional<FullScreenCapture>& captured) {
            if (!captured) {
                m_deps.feedback.beep();
                onResult(AnnotationResult::cancelled(), std::nullopt);
                return;
            }
            onResult(AnnotationResult::finishedWith(captured->png, AnnotationAction::copy, captured->picture),
                     captured->frame);
        });
    m_deps.executor.post([capturer = m_deps.capturer, render = m_deps.renderPNG, reply = std::move(reply)] {
        reply(captureDisplayUnderPointer(*capturer, render));
    });
}

std::optional<RegionScreenshotController::FullScreenCapture>
RegionScreenshotController::captureDisplayUnderPointer(DisplayCapturing& capturer, const PNGRenderer& render)
{
    const std::optional<CapturedDisplay> display = capturer.captureScreenUnderCursor();
    if (!display) return std::nullopt;
    const annotation::AnnotationDocument document(display->image, display->scale);
    std::optional<QByteArray> png = render(document);
    if (!png) return std::nullopt;
    // The display's own pixels: a document without marks renders them as they are.
    return FullScreenCapture{std::move(*png), display->image, QRectF(display->screen.frame)};
}

void RegionScreenshotController::begin(ScreenshotOverlay::Mode mode, Handlers handlers)
{
    if (!m_windows.empty()) return;
    if (!m_deps.permission.ensureGranted()) {
        handlers.onResult(AnnotationResult::cancelled(), std::nullopt);
        return;
    }

    Surroundings surroundings;
    const double listStart = m_deps.clock->uptime();
    surroundings.windowList = m_deps.windowListing.onScreenWindows();
    const double listMS = (m_deps.clock->uptime() - listStart) * 1000;
    if (listMS > kSlowWindowListMilliseconds)
        log(QStringLiteral("window list fetch took %1ms").arg(milliseconds(listMS)));
    surroundings.screens = m_deps.capturer->screens();
    surroundings.devicePointer = m_deps.capturer->pointerLocation();

    if (WindowListQueries::hasOpenMenu(surroundings.windowList, m_deps.ownPID))
        synchronousPath(mode, std::move(handlers), std::move(surroundings));
    else
        asynchronousPath(mode, std::move(handlers), std::move(surroundings));
}

void RegionScreenshotController::synchronousPath(ScreenshotOverlay::Mode mode, Handlers handlers,
                                                 Surroundings surroundings)
{
    log(QStringLiteral("menu open → synchronous freeze path"));
    const WindowList& list = surroundings.windowList;
    std::vector<std::uint32_t> ids;
    std::set<std::uint32_t> trimmed;
    const auto note = [&](std::uint32_t id) {
        if (trimmed.insert(id).second) ids.push_back(id);
    };
    for (const std::uint32_t id : WindowListQueries::openMenuWindowIDs(list, m_deps.ownPID))
        note(id);
    for (const std::uint32_t id :
         WindowListQueries::elevatedPanelWindowIDs(list, m_deps.ownPID, displayFrames(surroundings.screens)))
        note(id);
    if (const auto frontmost = WindowListQueries::frontmostWindowID(list, m_deps.ownPID))
        ids.push_back(*frontmost);

    const auto images = WindowListQueries::captureWindowsConcurrently(ids, *m_deps.windowImages);
    std::map<std::uint32_t, QImage> toTrim;
    for (const auto& [id, image] : images) {
        if (trimmed.contains(id)) toTrim.emplace(id, image);
    }
    const auto trims = WindowImageTrimmer::trims(toTrim);

    std::vector<CapturedDisplay> displays;
    if (!surroundings.screens.empty()) {
        for (auto& grabbed : m_deps.capturer->grab(surroundings.screens)) {
            if (grabbed.capture) displays.push_back(std::move(*grabbed.capture));
        }
    }
    if (displays.empty()) {
        m_deps.feedback.beep();
        handlers.onResult(AnnotationResult::cancelled(), std::nullopt);
        return;
    }
    std::map<std::uint32_t, CapturedDisplay> preFrozen;
    for (CapturedDisplay& display : displays)
        preFrozen.insert_or_assign(display.screen.displayID, std::move(display));
    presentOverlays(mode, preFrozen, true, images, trims, surroundings, std::move(handlers));
}

void RegionScreenshotController::asynchronousPath(ScreenshotOverlay::Mode mode, Handlers handlers,
                                                  Surroundings surroundings)
{
    const double t0 = m_deps.clock->uptime();
    m_deps.stallProbe.arm(t0, kStallWatch);

    const std::optional<CaptureScreen> cursorScreen =
        screenUnder(surroundings.screens, surroundings.devicePointer);
    const std::optional<QPointF> pointer =
        surroundings.devicePointer
            ? std::optional<QPointF>(logicalPoint(surroundings.screens, *surroundings.devicePointer))
            : std::nullopt;
    const WindowList& list = surroundings.windowList;

    // The windows the user most likely picks: the one under the pointer and the frontmost one.
    std::vector<std::uint32_t> earlyIDs;
    if (pointer) {
        if (const auto under = WindowListQueries::windowUnderCursor(list, m_deps.ownPID, *pointer))
            earlyIDs.push_back(*under);
    }
    if (const auto frontmost = WindowListQueries::frontmostWindowID(list, m_deps.ownPID);
        frontmost && std::ranges::find(earlyIDs, *frontmost) == earlyIDs.end())
        earlyIDs.push_back(*frontmost);

    // The overlays about to be presented belong to the next session.
    const std::uint64_t generation = m_sessionGeneration + 1;
    if (!earlyIDs.empty()) {
        auto arrived = onMainThread<std::map<std::uint32_t, QImage>>(
            m_deps.mainQueue, m_lifetime, [this, generation](const std::map<std::uint32_t, QImage>& images) {
                if (!isCurrent(generation) || images.empty()) return;
                for (const auto& [display, overlay] : m_overlaysByDisplay)
                    overlay->addPreCapturedWindowImages(images, true);
            });
        m_deps.executor.post([windowImages = m_deps.windowImages, clock = m_deps.clock,
                              diagnostics = m_deps.diagnostics, ids = earlyIDs,
                              arrived = std::move(arrived)] {
            const double start = clock->uptime();
            auto images = WindowListQueries::captureWindowsConcurrently(ids, *windowImages);
            diagnostics->write(QStringLiteral("early window grab: %1/%2 in %3ms")
                                   .arg(images.size())
                                   .arg(ids.size())
                                   .arg(milliseconds((clock->uptime() - start) * 1000)));
            arrived(std::move(images));
        });
    }

    // The display under the pointer, grabbed at once; the main thread gives it a short while.
    std::map<std::uint32_t, CapturedDisplay> preFrozen;
    std::shared_ptr<EarlyDisplayFreeze> pendingFreeze;
    // Its picture is the session's picture of that display: the freeze task never grabs it again.
    std::shared_ptr<EarlyDisplayFreeze> freeze;
    if (cursorScreen) {
        freeze = EarlyDisplayFreeze::begin(m_deps.capturer, *cursorScreen, m_deps.executor, m_deps.mainQueue);
        const double waitStart = m_deps.clock->uptime();
        auto early = freeze->wait(std::chrono::steady_clock::now() + m_deps.earlyFreezeWait);
        const double waitMS = (m_deps.clock->uptime() - waitStart) * 1000;
        if (early) {
            preFrozen.insert_or_assign(early->screen.displayID, std::move(*early));
        } else {
            pendingFreeze = freeze;
        }
        log(QStringLiteral("early freeze %1 in %2ms")
                .arg(pendingFreeze ? QStringLiteral("missed deadline") : QStringLiteral("won"),
                     milliseconds(waitMS)));
    }

    presentOverlays(mode, preFrozen, false, {}, {}, surroundings, std::move(handlers));

    log(QStringLiteral("overlays presented +%1ms").arg(milliseconds((m_deps.clock->uptime() - t0) * 1000)));
    m_deps.mainQueue->async(m_lifetime, [this, t0] {
        log(QStringLiteral("first main turn +%1ms").arg(milliseconds((m_deps.clock->uptime() - t0) * 1000)));
    });

    if (pendingFreeze) {
        pendingFreeze->onCompletion(m_lifetime, [this, generation](const EarlyDisplayFreeze::Result& result) {
            if (result && isCurrent(generation)) attachEarlyCapture(*result);
        });
    }

    auto join = std::make_shared<FreezeJoin>();
    join->generation = generation;
    join->start = t0;
    join->freezeStart = m_deps.clock->uptime();

    // The floating panels (their pictures trimmed to their content) and the frontmost window.
    auto preGrabbed = onMainThread<PreCapturedWindows>(m_deps.mainQueue, m_lifetime,
                                                       [this, join](const PreCapturedWindows& preCaptured) {
                                                           join->preGrab = preCaptured;
                                                           advanceFreeze(join);
                                                       });
    m_deps.executor.post([windowImages = m_deps.windowImages, clock = m_deps.clock, ownPID = m_deps.ownPID,
                          frames = displayFrames(surroundings.screens), windowList = surroundings.windowList,
                          preGrabbed = std::move(preGrabbed)] {
        const double start = clock->uptime();
        std::vector<std::uint32_t> ids =
            WindowListQueries::elevatedPanelWindowIDs(windowList, ownPID, frames);
        const std::set<std::uint32_t> panels(ids.begin(), ids.end());
        if (const auto frontmost = WindowListQueries::frontmostWindowID(windowList, ownPID))
            ids.push_back(*frontmost);
        PreCapturedWindows result;
        result.images = WindowListQueries::captureWindowsConcurrently(ids, *windowImages);
        const double grabbed = clock->uptime();
        std::map<std::uint32_t, QImage> toTrim;
        for (const auto& [id, image] : result.images) {
            if (panels.contains(id)) toTrim.emplace(id, image);
        }
        result.trims = WindowImageTrimmer::trims(toTrim);
        result.grabMS = (grabbed - start) * 1000;
        result.trimMS = (clock->uptime() - grabbed) * 1000;
        preGrabbed(std::move(result));
    });

    // The freeze task: starts on the next turn of the main queue, grabs every display in the
    // background (the early freeze's display is taken from it, not grabbed again) and lands once the
    // pre-grab is in.
    m_deps.mainQueue->async(m_lifetime, [this, join, freeze] {
        if (!isCurrent(join->generation)) return;
        log(QStringLiteral("freeze task started +%1ms")
                .arg(milliseconds((m_deps.clock->uptime() - join->start) * 1000)));
        join->started = true;
        using Grabbed = std::pair<std::vector<CapturedDisplay>, std::size_t>;
        auto landed =
            onMainThread<Grabbed>(m_deps.mainQueue, m_lifetime, [this, join](const Grabbed& grabbed) {
                join->displays = grabbed.first;
                join->screenCount = grabbed.second;
                advanceFreeze(join);
            });
        if (freeze) {
            freeze->grabSession(m_lifetime, [landed](const EarlyDisplayFreeze::SessionPictures& pictures) {
                landed(Grabbed{pictures.displays, pictures.screenCount});
            });
            advanceFreeze(join);
            return;
        }
        m_deps.executor.post([capturer = m_deps.capturer, landed = std::move(landed)] {
            const auto targets = capturer->screens();
            std::vector<CapturedDisplay> displays;
            if (!targets.empty()) {
                for (auto& grabbed : capturer->grab(targets)) {
                    if (grabbed.capture) displays.push_back(std::move(*grabbed.capture));
                }
            }
            landed(Grabbed{std::move(displays), targets.size()});
        });
        advanceFreeze(join);
    });

    m_deps.mainQueue->after(kKeyFocusWatchdog, m_lifetime, [this, generation] {
        if (!isCurrent(generation) || m_windows.empty()) return;
        if (std::ranges::any_of(m_windows, [](const ScreenshotOverlay* overlay) { return overlay->isKey(); }))
            return;
        log(QStringLiteral("freeze still pending after 2s — granting key focus early"));
        grantKeyFocus();
    });
}

std::uint64_t RegionScreenshotController::presentOverlays(
    ScreenshotOverlay::Mode mode, const std::map<std::uint32_t, CapturedDisplay>& preFrozen, bool menuPath,
    const std::map<std::uint32_t, QImage>& preCapturedWindows,
    const std::map<std::uint32_t, TrimmedWindowImage>& preTrims, const Surroundings& surroundings,
    Handlers handlers)
{
    if (!m_windows.empty()) return m_sessionGeneration;
    m_sessionFinished = false;
    const std::uint64_t generation = ++m_sessionGeneration;
    m_overlaysByDisplay.clear();
    retireOverlays();
    m_sessionScreens = surroundings.screens;

    // The first outcome of this session wins: the overlays go, then the handler runs. Reports of an
    // ended or older session are dropped.
    const auto guarded = [this, generation](auto handler) {
        return m_lifetime.bind([this, generation, handler = std::move(handler)](auto&&... arguments) {
            if (!isCurrent(generation)) return;
            m_sessionFinished = true;
            dismiss();
            handler(arguments...);
        });
    };
    m_finishSession = guarded(handlers.onResult);
    TextHandler onText = handlers.onText ? handlers.onText : TextHandler([this](const QImage& image) {
        if (m_outcomes) m_outcomes->textRegionPicked(image);
    });

    const bool settledVisible =
        CaptureProcessVisibility::settledChromeSharingType(
            m_deps.settings.current<CaptureSharingSettings>()) == CaptureSharingType::readOnly;
    for (const CaptureScreen& screen : surroundings.screens) {
        const auto frozen = preFrozen.find(screen.displayID);
        std::optional<QImage> image;
        double scale = screen.scale;
        if (frozen != preFrozen.end()) {
            image = frozen->second.image;
            scale = frozen->second.scale;
        }
        auto made = m_deps.overlays.makeOverlay(screen, image, scale, mode);
        if (!made) continue;
        ScreenshotOverlay* overlay = made.get();

        ScreenshotOverlay::Callbacks callbacks;
        callbacks.onFinish = m_finishSession;
        callbacks.onTextRegion = guarded(onText);
        callbacks.onTranslateRegion =
            guarded(handlers.onTranslate ? handlers.onTranslate
                                         : TranslateHandler([this](const QImage& image, const QRectF& rect) {
                                               if (m_outcomes) m_outcomes->translateRegionPicked(image, rect);
                                           }));
        callbacks.onScrollRegion =
            guarded([this](const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen) {
                if (m_outcomes) m_outcomes->scrollRegionPicked(rect, windowID, seen);
            });
        callbacks.onRecordStart =
            guarded(handlers.onRecordStart ? handlers.onRecordStart
                                           : RecordStartHandler([this](const ScreenRecorder::Pick& pick) {
                                                 if (m_outcomes) m_outcomes->recordRegionPicked(pick);
                                             }));
        callbacks.onBeganAnnotation =
            m_lifetime.bind([this, overlay, generation] { keepOnly(overlay, generation); });
        callbacks.captureWindowImage = [windowImages = m_deps.windowImages](std::uint32_t windowID) {
            return windowImages->captureWindow(windowID);
        };
        callbacks.onCursorMoved =
            m_lifetime.bind([this](QPoint global, bool controlHeld) { routeCursor(global, controlHeld); });
        overlay->setCallbacks(std::move(callbacks));
        overlay->addPreCapturedWindowImages(preCapturedWindows, true);
        overlay->addPreCapturedTrims(preTrims);
        // Kept out of other programs' captures until frozen; the menu path is frozen from the start.
        overlay->setVisibleToOtherApps(image && menuPath && settledVisible);

        m_windows.push_back(overlay);
        m_overlaysByDisplay.insert_or_assign(screen.displayID, overlay);
        m_sessionOverlays.push_back(std::move(made));
    }

    for (const auto& [display, overlay] : m_overlaysByDisplay)
        overlay->snapshotOnScreenWindows(surroundings.windowList);

    const std::optional<QPoint> pointer =
        surroundings.devicePointer
            ? std::optional<QPoint>(logicalPoint(surroundings.screens, *surroundings.devicePointer))
            : std::nullopt;
    ScreenshotOverlay* hovered = nullptr;
    if (pointer) {
        const auto found = std::ranges::find_if(m_windows, [&](const ScreenshotOverlay* overlay) {
            return overlay->screen().frame.contains(*pointer);
        });
        if (found != m_windows.end()) hovered = *found;
    }
    if (hovered) hovered->seedInitialHover();

    for (ScreenshotOverlay* overlay : m_windows)
        overlay->show();
    if (menuPath && !m_windows.empty()) (hovered ? hovered : m_windows.front())->makeKey();

    m_cursorRouting = m_windows.size() >= 2;
    return generation;
}

void RegionScreenshotController::dismiss()
{
    m_finishSession = nullptr;
    m_cursorRouting = false;
    for (ScreenshotOverlay* overlay : m_windows)
        overlay->close();
    m_windows.clear();
    m_overlaysByDisplay.clear();
    retireOverlays();
}

void RegionScreenshotController::retireOverlays()
{
    if (m_sessionOverlays.empty()) return;
    // The overlay that reported the outcome may still be inside its own callback: the overlays are
    // let go of on a later turn.
    const bool first = m_retired.empty();
    for (std::unique_ptr<ScreenshotOverlay>& overlay : m_sessionOverlays)
        m_retired.push_back(std::move(overlay));
    m_sessionOverlays.clear();
    if (first) m_deps.mainQueue->async(m_lifetime, [this] { m_retired.clear(); });
}

void RegionScreenshotController::cancelSession()
{
    if (const ResultHandler finish = m_finishSession) finish(AnnotationResult::cancelled(), std::nullopt);
}

void RegionScreenshotController::keepOnly(ScreenshotOverlay* overlay, std::uint64_t generation)
{
    if (generation != m_sessionGeneration || std::ranges::find(m_windows, overlay) == m_windows.end()) return;
    m_cursorRouting = false;
    for (ScreenshotOverlay* other : m_windows) {
        if (other != overlay) other->close();
    }
    m_windows = {overlay};
}

void RegionScreenshotController::routeCursor(QPoint global, bool controlHeld)
{
    if (!m_cursorRouting || m_windows.size() < 2) return;
    const auto under = std::ranges::find_if(m_windows, [&](const ScreenshotOverlay* overlay) {
        return overlay->screen().frame.contains(global);
    });
    // An overlay still waiting for its picture does not take the keyboard.
    if (under != m_windows.end() && !(*under)->isKey() && (*under)->hasFrozen()) (*under)->makeKey();
    // The overlays may close the session from here: walk a copy.
    const std::vector<ScreenshotOverlay*> overlays = m_windows;
    for (ScreenshotOverlay* overlay : overlays)
        overlay->routeDrawingCursor(global, controlHeld);
}

void RegionScreenshotController::attachEarlyCapture(const CapturedDisplay& display)
{
    const auto found = m_overlaysByDisplay.find(display.screen.displayID);
    if (found != m_overlaysByDisplay.end()) found->second->attachFrozen(display.image);
}

void RegionScreenshotController::attachCaptures(const std::vector<CapturedDisplay>& displays)
{
    const bool settledVisible =
        CaptureProcessVisibility::settledChromeSharingType(
            m_deps.settings.current<CaptureSharingSettings>()) == CaptureSharingType::readOnly;
    std::set<std::uint32_t> attached;
    for (const CapturedDisplay& display : displays) {
        const std::uint32_t number = display.screen.displayID;
        attached.insert(number);
        const auto found = m_overlaysByDisplay.find(number);
        if (found == m_overlaysByDisplay.end()) continue;
        found->second->attachFrozen(display.image);
        found->second->setVisibleToOtherApps(settledVisible);
    }
    for (auto entry = m_overlaysByDisplay.begin(); entry != m_overlaysByDisplay.end();) {
        const auto [number, overlay] = *entry;
        if (attached.contains(number) || overlay->hasFrozen()) {
            ++entry;
            continue;
        }
        log(QStringLiteral("display %1 failed to freeze — dropping its overlay").arg(number));
        if (const auto window = std::ranges::find(m_windows, overlay); window != m_windows.end()) {
            overlay->close();
            m_windows.erase(window);
        }
        entry = m_overlaysByDisplay.erase(entry);
    }
}

void RegionScreenshotController::applyPreCaptured(const PreCapturedWindows& preCaptured)
{
    if (preCaptured.images.empty()) return;
    for (const auto& [display, overlay] : m_overlaysByDisplay) {
        overlay->addPreCapturedWindowImages(preCaptured.images, false);
        overlay->addPreCapturedTrims(preCaptured.trims);
        overlay->tightenPickableWindows();
    }
    log(QStringLiteral("pre-grabbed %1 window(s) off-thread: grab %2ms + trim %3ms (trimmed %4)")
            .arg(preCaptured.images.size())
            .arg(milliseconds(preCaptured.grabMS), milliseconds(preCaptured.trimMS))
            .arg(preCaptured.trims.size()));
}

void RegionScreenshotController::advanceFreeze(const std::shared_ptr<FreezeJoin>& join)
{
    if (!join->started || join->landed || !isCurrent(join->generation)) return;
    if (!join->preGrabApplied) {
        if (!join->preGrab) return;
        join->preGrabApplied = true;
        applyPreCaptured(*join->preGrab);
        join->preGrab.reset();
    }
    if (!join->displays) return;
    join->landed = true;
    const std::vector<CapturedDisplay> displays = std::move(*join->displays);
    join->displays.reset();

    log(QStringLiteral("freeze landed in %1ms displays=%2/%3")
            .arg(milliseconds((m_deps.clock->uptime() - join->freezeStart) * 1000))
            .arg(displays.size())
            .arg(join->screenCount));
    const bool anyFrozen =
        std::ranges::any_of(m_overlaysByDisplay, [](const auto& entry) { return entry.second->hasFrozen(); });
    if (displays.empty() && !anyFrozen) {
        endUnfrozen();
        return;
    }
    attachCaptures(displays);
    // No overlay matched a captured display and none was frozen early: nothing is left to pick in,
    // and the caller would wait for an outcome that never comes.
    if (m_windows.empty()) {
        endUnfrozen();
        return;
    }
    grantKeyFocus();
}

void RegionScreenshotController::endUnfrozen()
{
    m_deps.feedback.beep();
    if (const ResultHandler finish = m_finishSession) finish(AnnotationResult::cancelled(), std::nullopt);
    m_deps.feedback.showToast(m_deps.localizer.text(QStringLiteral("screenshot.freeze.failed")),
                              kFreezeFailedToastSeconds);
}

void RegionScreenshotController::grantKeyFocus()
{
    if (m_sessionFinished || m_windows.empty()) return;
    const QPoint pointer = logicalPointer();
    const auto under = std::ranges::find_if(m_windows, [&](const ScreenshotOverlay* overlay) {
        return overlay->screen().frame.contains(pointer);
    });
    (under != m_windows.end() ? *under : m_windows.front())->makeKey();
}

bool RegionScreenshotController::isCurrent(std::uint64_t generation) const
{
    return generation == m_sessionGeneration && !m_sessionFinished;
}

QPoint RegionScreenshotController::logicalPointer() const
{
    const auto device = m_deps.capturer->pointerLocation();
    // Nowhere on the desktop: the first overlay is chosen.
    if (!device) return QPoint(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    return logicalPoint(m_sessionScreens, *device);
}

void RegionScreenshotController::log(const QString& line) const
{
    m_deps.diagnostics->write(line);
}

} // namespace tulvo
