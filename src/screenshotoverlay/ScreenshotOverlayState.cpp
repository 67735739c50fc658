#include "screenshotoverlay/ScreenshotOverlayState.h"

#include "localization/Localizer.h"
#include "recordingtargets/RecordingFormat.h"
#include "screenshotoverlay/OverlayCommands.h"

#include "recordingsession/RecordingArmedModel.h"
#include "recordingsession/RecordingArming.h"
#include "screenshotoverlay/OverlayEdgeSnapping.h"
#include "screenshotoverlay/RecordArmingBar.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"

#include <QPalette>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace tulvo {

namespace screenshot_overlay_state_detail {

QString describe(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// Accessibility debugging: one line on standard error while TULVO_AX_DEBUG is set.
void axDebug(const QString& message)
{
    if (!qEnvironmentVariableIsSet("TULVO_AX_DEBUG")) return;
    const QByteArray line = "[AX] " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace screenshot_overlay_state_detail

ScreenshotOverlayState::ScreenshotOverlayState(CaptureScreen screen, std::optional<QImage> frozen,
                                               double scale, ScreenshotOverlay::Mode mode,
                                               std::vector<QRectF> displayBounds, OverlayServices services,
                                               bool controlHeldAtStart)
    : m_screen(std::move(screen)), m_scale(scale > 0 ? scale : 1.0), m_mode(mode),
      m_services(std::move(services)),
      // None of the program's own windows is offered: with the process known and no window of it
      // named as pickable, the list leaves them all out.
      m_windows(PickableWindowList::Context{.overlayFrame = QRectF(m_screen.frame),
                                            .ownPID = m_services.ownPid > 0
                                                          ? std::optional<std::int64_t>(m_services.ownPid)
                                                          : std::nullopt,
                                            .ownPickableWindows = {},
                                            .displays = std::move(displayBounds)},
                m_scale),
      m_region(QSizeF(m_screen.frame.size()), m_scale), m_loupe(m_services.settings),
      m_elements(controlHeldAtStart)
{
    if (m_services.commands) m_open = m_services.commands->enter(*this);
    if (frozen && !frozen->isNull()) m_frozen = std::move(*frozen);
    m_elements.useDesktopElements(
        m_services, QRectF(m_screen.frame),
        OverlayElementMode::Host{
            .choosing = [this] { return m_phase == Phase::drawing && !m_region.isDragging(); },
            .windows = [this]() -> const std::vector<PickableWindow>& { return m_windows.windows(); },
            .changed =
                [this] {
                    elementModeChanged();
                    repaint();
                },
            .textCopied = [this] { elementTextCopied(); },
        },
        [this]() -> const std::vector<PickableWindow>& { return m_windows.windows(); });
}

ScreenshotOverlayState::~ScreenshotOverlayState()
{
    // The editor's widgets and any answer on its way go before the rest of the state.
    m_delivery.reset();
    // Closed while armed: the bar and the previews go with the overlay.
    if (m_armed) endRecordArming(false);
}

void ScreenshotOverlayState::setEditorParent(QWidget* parent)
{
    m_editorParent = parent;
}

void ScreenshotOverlayState::setRepaint(std::function<void()> repaint)
{
    m_repaint = std::move(repaint);
}

void ScreenshotOverlayState::setReleaseWindow(std::function<void()> releaseWindow)
{
    m_releaseWindow = std::move(releaseWindow);
}

void ScreenshotOverlayState::repaint()
{
    if (m_repaint) m_repaint();
}

void ScreenshotOverlayState::setCallbacks(ScreenshotOverlay::Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void ScreenshotOverlayState::setLog(std::function<void(const QString& line)> log)
{
    m_log = std::move(log);
}

void ScreenshotOverlayState::setElementMode(ElementMode* elementMode)
{
    m_elements.setElementMode(elementMode);
}

void ScreenshotOverlayState::setEdgeSnap(EdgeSnap* edgeSnap)
{
    m_elements.setEdgeSnap(edgeSnap);
}

void ScreenshotOverlayState::setHintRefresh(std::function<void()> refresh)
{
    m_hintRefresh = std::move(refresh);
}

QRectF ScreenshotOverlayState::bounds() const
{
    return QRectF(QPointF(0, 0), QSizeF(m_screen.frame.size()));
}

bool ScreenshotOverlayState::attachFrozen(const QImage& image)
{
    if (m_frozen || image.isNull()) return false;
    m_frozen = image;
    if (m_pending) {
        const Pending pending = *m_pending;
        m_pending.reset();
        complete(pending.rect, pending.windowID);
    }
    return true;
}

void ScreenshotOverlayState::addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images,
                                                        bool replace)
{
    m_windows.addImages(images, replace);
    // A region being annotated takes windows into its composition from these.
    if (m_delivery) m_delivery->addPreCapturedWindowImages(images, replace);
}

void ScreenshotOverlayState::addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    m_windows.addTrims(trims);
    if (m_delivery) m_delivery->addPreCapturedTrims(trims);
}

void ScreenshotOverlayState::tightenPickableWindows()
{
    m_windows.tighten();
}

void ScreenshotOverlayState::snapshotOnScreenWindows(const WindowList& windows)
{
    using namespace screenshot_overlay_state_detail;
    m_windows.snapshot(windows);
    log(QStringLiteral("overlay frame=%1 windows=%2")
            .arg(describe(m_screen.frame))
            .arg(m_windows.windows().size()));
}

std::optional<WindowPick> ScreenshotOverlayState::pick(std::optional<std::uint32_t> windowID) const
{
    return m_windows.pick(windowID);
}

// Hover and pointer routing ------------------------------------------------------------------------

void ScreenshotOverlayState::pointerMoved(QPointF local)
{
    if (m_armed) return;
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(local, controlHeld());
        // The region asks for its own repaint when a handle or its grip lights up.
        m_delivery->region().hovered(local);
        return;
    }
    if (m_phase != Phase::drawing || isDragging()) return;
    if (!bounds().contains(local)) {
        clearDrawingHover();
        return;
    }
    performDrawingHover(local);
}

void ScreenshotOverlayState::pointerMoved(QPointF local, bool controlHeld)
{
    if (m_armed) return;
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(local, controlHeld);
        m_delivery->region().hovered(local);
        return;
    }
    m_elements.controlSeen(controlHeld);
    if (m_phase != Phase::drawing) return;
    followControl(controlHeld);
    pointerMoved(local);
}

void ScreenshotOverlayState::pointerLeft()
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(std::nullopt, controlHeld());
        return;
    }
    if (m_phase != Phase::drawing || isDragging()) return;
    clearDrawingHover();
}

void ScreenshotOverlayState::routeDrawingCursor(QPoint global, bool controlHeld)
{
    if (m_phase == Phase::annotating) {
        // What a Ctrl-click would add follows the pointer and Ctrl wherever they change.
        trackAnnotatingPointer(m_screen.frame.contains(global)
                                   ? std::optional<QPointF>(QPointF(global - m_screen.frame.topLeft()))
                                   : std::nullopt,
                               controlHeld);
        return;
    }
    m_elements.controlSeen(controlHeld);
    if (m_phase != Phase::drawing || isDragging()) return;
    if (!m_screen.frame.contains(global)) {
        clearDrawingHover();
        return;
    }
    followControl(controlHeld);
    performDrawingHover(QPointF(global - m_screen.frame.topLeft()));
}

void ScreenshotOverlayState::seedInitialHover(QPoint global)
{
    if (m_phase != Phase::drawing || isDragging() || isElementModeActive()) return;
    const QPointF local = QPointF(global - m_screen.frame.topLeft());
    if (bounds().contains(local)) performDrawingHover(local);
}

void ScreenshotOverlayState::performDrawingHover(QPointF local)
{
    if (isElementModeActive()) {
        m_loupe.show(local);
        m_elements.elementMode()->pointerMoved(local);
        return;
    }
    if (m_keyboard.candidate()) {
        if (m_keyboard.candidateStaysFor(local)) return;
        m_keyboard.dropCandidate();
    }
    m_loupe.show(local);
    m_windows.hoverAt(local);
}

void ScreenshotOverlayState::clearDrawingHover()
{
    if (m_phase != Phase::drawing || isDragging()) return;
    m_keyboard.dropCandidate();
    if (!m_windows.hoveredRect() && !m_loupe.point() && !m_elements.hasChain()) return;
    m_windows.clearHover();
    m_loupe.hide();
    if (ElementMode* mode = m_elements.elementMode()) mode->clear();
}

// Element mode joins here --------------------------------------------------------------------------

bool ScreenshotOverlayState::isElementModeActive() const
{
    return m_elements.isActive();
}

bool ScreenshotOverlayState::elementNeedsPermission() const
{
    return m_elements.needsPermission();
}

std::optional<QRectF> ScreenshotOverlayState::elementRect() const
{
    return m_elements.picked();
}

void ScreenshotOverlayState::followControl(bool held)
{
    if (held && !isDragging() && !isElementModeActive())
        enterElementMode();
    else if (!held && isElementModeActive())
        exitElementMode();
}

void ScreenshotOverlayState::enterElementMode()
{
    if (m_phase != Phase::drawing || isDragging() || !m_elements.mayEnter()) return;
    const QPointF point = m_loupe.point().value_or(pointerLocal());
    const std::optional<QRectF> hoveredRect = m_windows.hoveredRect();
    const std::optional<std::uint32_t> hoveredID = m_windows.hoveredID();
    m_windows.clearHover();
    if (!m_elements.elementMode()->enter(point)) {
        // Elements cannot be picked here: the window under the pointer stays the candidate.
        m_windows.hover(hoveredRect, hoveredID);
        return;
    }
    m_keyboard.dropCandidate();
}

void ScreenshotOverlayState::exitElementMode()
{
    if (!isElementModeActive()) return;
    m_elements.elementMode()->exit();
    // Back to the window under the pointer.
    if (const std::optional<QPointF> point = m_loupe.point()) m_windows.hoverAt(*point);
}

void ScreenshotOverlayState::controlChanged(bool held)
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(m_annotatingPointer, held);
        return;
    }
    m_elements.controlSeen(held);
    if (m_phase != Phase::drawing) return;
    followControl(held);
}

// Pointer buttons ----------------------------------------------------------------------------------

void ScreenshotOverlayState::pressed(QPointF local, bool shift, bool alt, int clickCount)
{
    if (m_armed) {
        // The armed region stays as picked; a double-click starts the recording.
        if (clickCount > 1) startRecordingFromArmed();
        return;
    }
    if (m_phase == Phase::annotating) {
        m_delivery->region().pressed(local, {.shift = shift, .alt = alt, .control = controlHeld()},
                                     clickCount);
        return;
    }
    if (m_phase != Phase::drawing || m_pending) return;
    const QPointF point = m_region.clamped(local);
    if (const std::optional<QRectF> element = m_elements.picked()) {
        commitSelection(m_region.snapped(*element));
        return;
    }
    if (const std::optional<QRectF> candidate = m_keyboard.candidate()) {
        m_keyboard.dropCandidate();
        // Taken as summoned: it is on whole pixels or was stored that way.
        if (candidate->contains(point)) {
            commitSelection(*candidate);
            return;
        }
    }
    beginSelectionDrag(point, shift, alt);
}

void ScreenshotOverlayState::beginSelectionDrag(QPointF local, bool shift, bool alt)
{
    m_region.begin(local, shift, alt, elementSnapEnabled());
    m_loupe.show(local);
    m_keyboard.forgetWarp();
    if (EdgeSnap* snap = m_elements.edgeSnap()) snap->reset();
}

void ScreenshotOverlayState::dragged(QPointF local, bool shift, bool alt)
{
    if (m_armed) return;
    if (m_phase == Phase::annotating) {
        // The desktop's report of the pointer an arrow key moved a handle to.
        if (m_keyboard.absorbsEcho((local + QPointF(m_screen.frame.topLeft())).toPoint())) return;
        // A Ctrl-drag outside the region may drop it from inside this call; the region asks for
        // its own repaints.
        m_delivery->region().dragged(local, {.shift = shift, .alt = alt, .control = controlHeld()});
        return;
    }
    if (m_phase != Phase::drawing || !isDragging()) return;
    // The desktop's report of the pointer an arrow key moved: the drag already stands there, finer
    // than the report.
    if (m_keyboard.absorbsEcho((local + QPointF(m_screen.frame.topLeft())).toPoint())) return;
    const QPointF point = m_region.clamped(local);
    m_loupe.show(point);
    m_region.moveTo(snappedDragPoint(point, shift, alt), shift, alt);
    if (m_region.live() && m_windows.hoveredRect()) m_windows.clearHover();
}

QPointF ScreenshotOverlayState::snappedDragPoint(QPointF local, bool shift, bool alt)
{
    using namespace screenshot_overlay_state_detail;
    EdgeSnap* snap = m_elements.edgeSnap();
    if (!snap) return local;
    const bool elementMode = isElementModeActive();
    if (!m_region.snapsNow(shift, alt) || elementMode) {
        axDebug(QStringLiteral("drag no-snap enabled=%1 elementMode=%2")
                    .arg(flag(m_region.snappingOn()), flag(elementMode)));
        return local;
    }
    // The edge snapping tells the accessibility debug log where it moved the point.
    return snap->snapped(local);
}

void ScreenshotOverlayState::released(QPointF local, bool shift, bool alt)
{
    if (m_armed) return;
    if (m_phase == Phase::annotating) {
        m_keyboard.forgetWarp();
        m_delivery->region().released(local);
        return;
    }
    if (m_phase != Phase::drawing || m_pending) return;
    // A release away from the last reported drag point moved the pointer once more.
    if (isDragging() && m_loupe.point() && m_region.clamped(local) != *m_loupe.point())
        dragged(local, shift, alt);
    const std::optional<QRectF> selection = m_region.live();
    QRectF rect = bounds();
    std::optional<std::uint32_t> windowID;
    if (selection) {
        rect = *selection;
    } else if (const std::optional<QRectF> hovered = m_windows.hoveredRect()) {
        rect = *hovered;
        windowID = m_windows.hoveredID();
    }
    m_region.end();
    m_loupe.hide();
    m_keyboard.forgetWarp();
    m_windows.clearHover();
    if (EdgeSnap* snap = m_elements.edgeSnap()) snap->reset();
    commit(m_region.snapped(rect), windowID);
}

void ScreenshotOverlayState::rightPressed()
{
    cancel();
}

void ScreenshotOverlayState::cancel()
{
    if (m_armed) {
        endRecordArming(false);
        reportCancel();
        return;
    }
    if (m_phase == Phase::annotating) {
        m_delivery->cancel();
        return;
    }
    reportCancel();
}

// What is drawn ------------------------------------------------------------------------------------

std::optional<QRectF> ScreenshotOverlayState::liveSelection() const
{
    return m_region.live();
}

std::optional<QRectF> ScreenshotOverlayState::candidate() const
{
    if (m_pending) return m_pending->rect;
    if (m_region.live()) return std::nullopt;
    if (const std::optional<QRectF> summoned = m_keyboard.candidate()) return summoned;
    if (const std::optional<QRectF> element = m_elements.picked()) return element;
    return m_windows.hoveredRect();
}

std::optional<QRectF> ScreenshotOverlayState::committedSelection() const
{
    if (m_armed) return m_armed->rect;
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->committedRegion();
}

std::optional<QRectF> ScreenshotOverlayState::pendingRegion() const
{
    if (!isAnnotating() || m_armed) return std::nullopt;
    return m_delivery->region().pendingRegion();
}

double ScreenshotOverlayState::regionCornerRadius() const
{
    // Recordings are rectangular.
    if (m_armed) return 0;
    return m_delivery ? m_delivery->region().cornerRadius() : AnnotatingRegion::initialCornerRadius;
}

std::optional<annotation::RectHandle> ScreenshotOverlayState::hoveredRegionHandle() const
{
    if (!isAnnotating() || m_armed) return std::nullopt;
    return m_delivery->region().hoveredHandle();
}

std::optional<annotation::RectHandle> ScreenshotOverlayState::activeRegionHandle() const
{
    if (!isAnnotating() || m_armed) return std::nullopt;
    return m_delivery->region().activeHandle();
}

std::optional<QPointF> ScreenshotOverlayState::resizeGuidePoint() const
{
    if (!isAnnotating() || m_armed) return std::nullopt;
    return m_delivery->region().resizeGuidePoint();
}

bool ScreenshotOverlayState::radiusGripHovered() const
{
    return isAnnotating() && !m_armed && m_delivery->region().radiusGripHovered();
}

bool ScreenshotOverlayState::isAdjustingRadius() const
{
    return isAnnotating() && !m_armed && m_delivery->region().isAdjustingRadius();
}

void ScreenshotOverlayState::trackAnnotatingPointer(std::optional<QPointF> local, bool controlHeld)
{
    m_annotatingPointer = local;
    m_elements.controlSeen(controlHeld);
}

std::optional<QRectF> ScreenshotOverlayState::reselectHoverRect() const
{
    if (!isAnnotating() || m_armed || !controlHeld() || !m_annotatingPointer) return std::nullopt;
    const std::optional<QRectF> region = m_delivery->committedRegion();
    if (!region || region->contains(*m_annotatingPointer)) return std::nullopt;
    const PickableWindow* window = m_windows.windowAt(*m_annotatingPointer);
    if (!window) return std::nullopt;
    return window->rect;
}

const CaptureComposition* ScreenshotOverlayState::composition() const
{
    return isAnnotating() && !m_armed ? &m_delivery->composition() : nullptr;
}

InPlaceAnnotationSession* ScreenshotOverlayState::annotationSession() const
{
    return isAnnotating() && !m_armed ? m_delivery->session() : nullptr;
}

const annotation::AnnotationDocument* ScreenshotOverlayState::annotationDocument() const
{
    const InPlaceAnnotationSession* session = annotationSession();
    return session ? &session->editor().document() : nullptr;
}

std::optional<Qt::CursorShape> ScreenshotOverlayState::annotatingCursor() const
{
    if (!isAnnotating() || m_armed) return std::nullopt;
    return m_delivery->region().cursor();
}

std::optional<PixelColor> ScreenshotOverlayState::loupeColor() const
{
    const std::optional<QPointF> point = m_loupe.point();
    if (!point) return std::nullopt;
    return pixelColor(*point);
}

std::optional<PixelColor> ScreenshotOverlayState::pixelColor(QPointF local) const
{
    if (!m_frozen) return std::nullopt;
    return OverlayLoupe::pixelColor(*m_frozen, m_scale, local);
}

QRect ScreenshotOverlayState::pixelRect(const QRectF& local) const
{
    return m_region.pixelRect(local, m_frozen ? std::optional<QSize>(m_frozen->size()) : std::nullopt);
}

bool ScreenshotOverlayState::elementSnapEnabled() const
{
    return m_services.elements && OverlayEdgeSnapping::settingAllows(m_services.settings);
}

// Committing ---------------------------------------------------------------------------------------

void ScreenshotOverlayState::commitSelection(const QRectF& rect)
{
    commit(rect, std::nullopt);
}

void ScreenshotOverlayState::commit(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    // A region already chosen is still waiting for its picture: it stays the one taken.
    if (m_phase != Phase::drawing || m_pending) return;
    if (!m_frozen) {
        m_pending = Pending{rect, windowID};
        return;
    }
    complete(rect, windowID);
}

void ScreenshotOverlayState::complete(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    if (m_phase != Phase::drawing) return;
    if (m_mode == ScreenshotOverlay::Mode::record) {
        beginRecordArming(rect, windowID);
        return;
    }
    // A region dropped by a Ctrl-drag leaves its delivery behind; each choice gets a fresh one.
    m_delivery = makeDelivery();
    m_delivery->completeSelection(rect, windowID);
}

std::optional<QString> ScreenshotOverlayState::badgeToggleLabel() const
{
    if (!m_services.texts) return std::nullopt;
    return m_services.texts->text(QString::fromLatin1(RegionInfoBadgeView::kToggleLabelTextKey));
}

std::unique_ptr<OverlayDelivery> ScreenshotOverlayState::makeDelivery()
{
    OverlayDelivery::Hooks hooks{
        .onFinish = [this](const AnnotationResult& result,
                           const std::optional<QRectF>& rect) { finish(result, rect); },
        .captureText = [this](const QImage& image) { startTextCapture(image); },
        .translateRegion = [this](const QImage& image,
                                  const QRectF& rect) { startTranslateRegion(image, rect); },
        .scrollRegion = [this](const QRectF& rect, std::optional<std::uint32_t> windowID,
                               const QImage& seen) { startScrollCapture(rect, windowID, seen); },
        .switchToRecording = {},
        .switchToScrollCapture = {},
        .onBeganAnnotation = [this] { beganAnnotation(); },
        .releaseWindow =
            [this] {
                if (const auto releaseWindow = m_releaseWindow) releaseWindow();
            },
        .onReselect = [this](QPointF anchor, QPointF current, bool constrained,
                             bool fromCenter) { reselect(anchor, current, constrained, fromCenter); },
        .requestWindowImage = {},
        .pickableWindows = [this] { return m_windows.windows(); },
        .beginSnapping =
            [this] {
                m_region.restartSnapping(elementSnapEnabled());
                if (EdgeSnap* snap = m_elements.edgeSnap()) snap->reset();
            },
        .snappedDragPoint =
            [this](QPointF point, AnnotatingRegion::Modifiers modifiers) {
                return snappedDragPoint(point, modifiers.shift, modifiers.alt);
            },
        .update = [this] { repaint(); },
        .log = [this](const QString& line) { log(line); },
    };
    // The switches are offered only where they lead somewhere: a recorder to arm, an owner that
    // takes a scrolling capture; and, with the overlay's commands, where the capture has that mode.
    const auto hasMode = [this](bool (OverlayCommands::*offered)() const) {
        return !m_services.commands || (m_services.commands->*offered)();
    };
    if (m_mode == ScreenshotOverlay::Mode::annotate && m_services.recording &&
        hasMode(&OverlayCommands::screenRecords))
        hooks.switchToRecording = [this] { switchAnnotationToRecording(); };
    if (m_mode == ScreenshotOverlay::Mode::annotate && m_callbacks.onScrollRegion &&
        hasMode(&OverlayCommands::scrollCaptures))
        hooks.switchToScrollCapture = [this] { switchAnnotationToScrollCapture(); };
    if (m_services.executor && m_services.mainQueue && m_callbacks.captureWindowImage) {
        // The executor outlives every overlay: it is lent, not shared.
        hooks.requestWindowImage = OverlayDelivery::backgroundWindowImages(
            std::shared_ptr<BackgroundExecutor>(std::shared_ptr<void>(), m_services.executor),
            m_services.mainQueue, m_callbacks.captureWindowImage);
    }
    auto delivery =
        std::make_unique<OverlayDelivery>(OverlayDelivery::Setup{.displayFrame = QRectF(m_screen.frame),
                                                                 .scale = m_scale,
                                                                 .mode = m_mode,
                                                                 .mainQueue = m_services.mainQueue,
                                                                 .executor = m_services.executor,
                                                                 .settings = m_services.settings,
                                                                 .view = m_editorParent,
                                                                 .editors = m_services.editors,
                                                                 .badgeToggleLabel = badgeToggleLabel()},
                                          std::move(hooks));
    if (m_frozen) delivery->attachFrozen(*m_frozen);
    delivery->addPreCapturedWindowImages(m_windows.images(), true);
    delivery->addPreCapturedTrims(m_windows.trims());
    return delivery;
}

void ScreenshotOverlayState::beganAnnotation()
{
    if (m_phase != Phase::drawing) return;
    m_phase = Phase::annotating;
    m_pending.reset();
    m_loupe.hide();
    m_keyboard.dropCandidate();
    m_windows.clearHover();
    if (isElementModeActive()) m_elements.elementMode()->exit();
    if (const auto onBeganAnnotation = m_callbacks.onBeganAnnotation) onBeganAnnotation();
}

void ScreenshotOverlayState::startTextCapture(const QImage& image)
{
    if (m_phase != Phase::drawing) return;
    // The region is taken: its owner closes the overlay and has the text read, so the keyboard and
    // the pointer are free while the recognizer works.
    m_phase = Phase::finished;
    m_pending.reset();
    if (const auto onTextRegion = m_callbacks.onTextRegion) onTextRegion(image);
}

void ScreenshotOverlayState::startTranslateRegion(const QImage& image, const QRectF& rect)
{
    if (m_phase != Phase::drawing) return;
    // The region is taken: its owner closes the overlay and opens the region's translation card.
    m_phase = Phase::finished;
    m_pending.reset();
    if (const auto onTranslateRegion = m_callbacks.onTranslateRegion) onTranslateRegion(image, rect);
}

void ScreenshotOverlayState::startScrollCapture(const QRectF& rect, std::optional<std::uint32_t> windowID,
                                                const QImage& seen)
{
    if (m_phase != Phase::drawing) return;
    // The region is taken: its owner closes the overlay, and the live screen under it is captured.
    m_phase = Phase::finished;
    m_pending.reset();
    if (const auto onScrollRegion = m_callbacks.onScrollRegion) onScrollRegion(rect, windowID, seen);
}

void ScreenshotOverlayState::switchAnnotationToRecording()
{
    if (m_phase != Phase::annotating || m_armed || m_mode != ScreenshotOverlay::Mode::annotate ||
        !m_services.recording)
        return;
    const std::optional<QRectF> region = m_delivery->committedRegion();
    if (!region) return;
    const QRectF rect = *region;
    // The editor goes with its marks; the region is armed as it stands now.
    m_delivery->abandonCommittedRegion();
    m_mode = ScreenshotOverlay::Mode::record;
    m_phase = Phase::drawing;
    beginRecordArming(rect, std::nullopt);
    scheduleHintRefresh();
    repaint();
}

void ScreenshotOverlayState::switchAnnotationToScrollCapture()
{
    if (m_phase != Phase::annotating || m_armed || m_mode != ScreenshotOverlay::Mode::annotate) return;
    const std::optional<QRectF> region = m_delivery->committedRegion();
    if (!region) return;
    // The region is taken, not its marks: the owner closes the overlay, editor and all, and the
    // live screen under it is captured from the frozen picture of it.
    const QImage seen = m_delivery->frozenAsStreamed(*region);
    m_phase = Phase::finished;
    m_pending.reset();
    if (const auto onScrollRegion = m_callbacks.onScrollRegion)
        onScrollRegion(region->translated(QPointF(m_screen.frame.topLeft())), std::nullopt, seen);
}

// Record arming ------------------------------------------------------------------------------------

std::optional<std::uint32_t> ScreenshotOverlayState::recordWindowID() const
{
    return m_armed ? m_armed->windowID : std::nullopt;
}

QRectF ScreenshotOverlayState::armedGlobalRect() const
{
    return m_armed ? m_armed->rect.translated(QPointF(m_screen.frame.topLeft())) : QRectF();
}

void ScreenshotOverlayState::beginRecordArming(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    RecordingArming* recording = m_services.recording;
    if (!recording) {
        // Nothing here can record: the pick ends the overlay as a cancel.
        log(QStringLiteral("overlay: record mode without a recorder"));
        reportCancel();
        return;
    }
    m_armed = Armed{rect, windowID};
    m_phase = Phase::annotating;
    m_pending.reset();
    m_loupe.hide();
    m_keyboard.dropCandidate();
    m_windows.clearHover();
    if (isElementModeActive()) m_elements.elementMode()->exit();
    if (!m_recordModel) m_recordModel = recording->makeModel();
    if (m_editorParent) {
        const bool dark = m_editorParent->palette().color(QPalette::Window).lightness() < 128;
        RecordingArmedBarActions actions{
            .onStart = m_lifetime.bind([this] { startRecordingFromArmed(); }),
            .onCancel = m_lifetime.bind([this] { cancel(); }),
            .onSwitchToScreenshot = m_lifetime.bind([this] { switchToScreenshotMode(); }),
            .onCameraMenu = m_lifetime.bind([this] { presentCameraMenu(); }),
            .onDrag = m_lifetime.bind([this](QSizeF translation, bool isFirst) {
                if (m_armedBar) m_armedBar->drag(translation, isFirst);
            }),
            .onDragEnded = m_lifetime.bind([this] {
                if (m_armedBar) m_armedBar->endDrag();
            }),
        };
        m_armedBar = std::make_unique<RecordArmingBar>(*m_editorParent, rect, [&](QWidget* container) {
            return recording->makeBar(*m_recordModel, std::move(actions), dark, container);
        });
    }
    m_recordModel->onCameraChanged = m_lifetime.bind([this](bool on) { updateCameraPreview(on); });
    updateCameraPreview(m_recordModel->camera());
    m_recordModel->onEffectsChanged = m_lifetime.bind([this] { refreshEffectsPreview(); });
    refreshEffectsPreview();
    repaint();
    if (const auto onBeganAnnotation = m_callbacks.onBeganAnnotation) onBeganAnnotation();
}

void ScreenshotOverlayState::endRecordArming(bool startedRecording)
{
    if (!m_armed) return;
    m_armed.reset();
    m_armedBar.reset();
    m_pendingCameraMenu = false;
    if (m_recordModel) {
        m_recordModel->onCameraChanged = nullptr;
        m_recordModel->onEffectsChanged = nullptr;
    }
    if (m_services.recording) m_services.recording->endPreviews(startedRecording);
}

void ScreenshotOverlayState::startRecordingFromArmed()
{
    if (!m_armed || m_mode != ScreenshotOverlay::Mode::record || !m_recordModel) return;
    const QRectF global = armedGlobalRect();
    if (m_services.settings)
        m_services.settings->set(&ScreenshotOverlaySettings::lastRegionGlobal,
                                 ScreenshotSelectionGeometry::regionText(global));
    const ScreenRecorder::Pick pick{global, m_armed->windowID,
                                    m_recordModel->format() == RecordingFormat::gif,
                                    m_recordModel->pinAfterGIF()};
    log(QStringLiteral("gifPin armed start: format=%1 pin=%2")
            .arg(rawName(m_recordModel->format()),
                 pick.pinAfterGIF ? QStringLiteral("true") : QStringLiteral("false")));
    endRecordArming(true);
    m_phase = Phase::finished;
    // The session usually closes this overlay from inside the call.
    if (const auto onRecordStart = m_callbacks.onRecordStart) onRecordStart(pick);
}

void ScreenshotOverlayState::switchToScreenshotMode()
{
    if (!m_armed || m_mode != ScreenshotOverlay::Mode::record || !m_frozen) return;
    const QRectF rect = m_armed->rect;
    if (pixelRect(rect).isEmpty()) return;
    endRecordArming(false);
    m_mode = ScreenshotOverlay::Mode::annotate;
    m_phase = Phase::drawing;
    complete(rect, std::nullopt);
    scheduleHintRefresh();
    repaint();
}

void ScreenshotOverlayState::presentCameraMenu()
{
    if (!m_armed || !m_recordModel || !m_services.recording) return;
    if (m_services.recording->presentCameraMenu()) return;
    m_pendingCameraMenu = true;
    if (!m_recordModel->camera()) {
        // The model asks for the camera and reports through onCameraChanged; a refusal beeps there.
        m_recordModel->setCamera(true);
        return;
    }
    updateCameraPreview(true);
    if (m_pendingCameraMenu) {
        m_pendingCameraMenu = false;
        if (m_services.desktop) m_services.desktop->beep();
    }
}

void ScreenshotOverlayState::updateCameraPreview(bool enabled)
{
    RecordingArming* recording = m_services.recording;
    if (!recording) return;
    if (enabled && m_armed && m_mode == ScreenshotOverlay::Mode::record) {
        recording->updateCameraPreview(true, armedGlobalRect());
        if (m_pendingCameraMenu && recording->presentCameraMenu()) m_pendingCameraMenu = false;
        return;
    }
    recording->updateCameraPreview(false, armedGlobalRect());
    m_pendingCameraMenu = false;
}

void ScreenshotOverlayState::refreshEffectsPreview()
{
    if (!m_services.recording || !m_armed) return;
    m_services.recording->refreshEffectsPreview(armedGlobalRect());
}

void ScreenshotOverlayState::reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter)
{
    if (m_phase != Phase::annotating) return;
    m_phase = Phase::drawing;
    m_annotatingPointer.reset();
    pressed(anchor, constrained, fromCenter);
    dragged(current, constrained, fromCenter);
    repaint();
}

void ScreenshotOverlayState::finish(const AnnotationResult& result, const std::optional<QRectF>& globalRect)
{
    if (m_phase == Phase::finished) return;
    m_phase = Phase::finished;
    m_pending.reset();
    m_region.end();
    // The session usually closes this overlay from inside the call.
    const auto onFinish = m_callbacks.onFinish;
    if (onFinish) onFinish(result, globalRect);
}

void ScreenshotOverlayState::reportCancel()
{
    if (m_phase == Phase::finished) return;
    finish(AnnotationResult::cancelled(), std::nullopt);
}

void ScreenshotOverlayState::log(const QString& line) const
{
    if (m_log) m_log(line);
}

} // namespace tulvo
