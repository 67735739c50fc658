#include "screenshotoverlay/ScreenshotOverlayState.h"

#include "screenshotoverlay/OverlayCommands.h"

#include "screenshotoverlay/OverlayEdgeSnapping.h"
#include "screenshotoverlay/OverlayElementMode.h"
#include "screenshotoverlay/PickableWindowList.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tulvo {

namespace screenshot_overlay_state_detail {

// Products of a logical coordinate and the scale land a hair off whole pixels; that hair must not
// push an edge out by a whole pixel.
constexpr double kPixelTolerance = 1e-6;

int floorPixel(double value)
{
    return static_cast<int>(std::floor(value + kPixelTolerance));
}
int ceilPixel(double value)
{
    return static_cast<int>(std::ceil(value - kPixelTolerance));
}

QString describe(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The loupe's zoom as stored: a number, or nothing.
std::optional<double> storedZoom(const SettingsService* settings)
{
    return settings ? settings->current().screenshotLoupeZoom : std::nullopt;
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

// Element mode over the desktop's elements, as the state drives it: the state decides when it
// starts and ends (Ctrl, drags, the phase), element mode finds and offers the elements.
class DesktopElementMode final : public ScreenshotOverlayState::ElementMode {
public:
    // The state keeps whether Ctrl was released since the overlay opened, and only asks for element
    // mode once it was: element mode itself starts armed.
    DesktopElementMode(OverlayElementSource& source, const OverlayServices& services, OverlayElementMode::Host host)
        : m_mode(source, services, false, std::move(host))
    {
    }

    bool isActive() const override { return m_mode.isActive(); }
    bool enter(QPointF local) override { return m_mode.enter(local); }
    void exit() override { m_mode.exit(); }
    void pointerMoved(QPointF local) override { m_mode.pointerMoved(local, true); }
    void clear() override { m_mode.clearChain(); }
    std::optional<QRectF> pickedFrame() const override { return m_mode.pickedRect(); }
    bool hasChain() const override { return !m_mode.chain().empty(); }
    bool needsPermission() const override { return m_mode.needsPermission(); }
    void stepLevel(int delta) override { m_mode.stepLevel(delta); }
    void copyPickedText() override { m_mode.keyPressed(Qt::Key_C); }

private:
    OverlayElementMode m_mode;
};

// Edge snapping over the desktop's elements. The state decides when a drag point snaps at all
// (the setting, Shift or Alt, element mode, a nudge); this finds the edges and moves the point.
class DesktopEdgeSnap final : public ScreenshotOverlayState::EdgeSnap {
public:
    DesktopEdgeSnap(OverlayElementSource& source, const SettingsService* settings,
                    std::function<const std::vector<PickableWindow>&()> windows)
        : m_snapping(source, settings), m_windows(std::move(windows))
    {
    }

    void reset() override { m_snapping.dragStarted(); }
    QPointF snapped(QPointF local) override { return m_snapping.dragPoint(local, false, false, m_windows()); }

private:
    OverlayEdgeSnapping m_snapping;
    std::function<const std::vector<PickableWindow>&()> m_windows;
};

} // namespace screenshot_overlay_state_detail

ScreenshotOverlayState::ScreenshotOverlayState(CaptureScreen screen, std::optional<QImage> frozen,
                                               double scale, ScreenshotOverlay::Mode mode,
                                               std::vector<QRectF> displayBounds, OverlayServices services,
                                               bool controlHeldAtStart)
    : m_screen(std::move(screen)), m_scale(scale > 0 ? scale : 1.0), m_mode(mode),
      m_displayBounds(std::move(displayBounds)), m_services(std::move(services)),
      m_zoom(LoupeGeometry::initialZoom(screenshot_overlay_state_detail::storedZoom(m_services.settings))),
      m_controlHeld(controlHeldAtStart), m_elementModeArmed(!controlHeldAtStart), m_textCapture(m_services)
{
    if (m_services.commands) m_open = m_services.commands->enter(*this);
    if (frozen && !frozen->isNull()) m_frozen = std::move(*frozen);
    setUpElementParts();
}

ScreenshotOverlayState::~ScreenshotOverlayState()
{
    // The editor's widgets and any answer on its way go before the rest of the state.
    m_delivery.reset();
}

void ScreenshotOverlayState::setUpElementParts()
{
    using namespace screenshot_overlay_state_detail;
    if (!m_services.elements) return;
    m_elementSource = std::make_unique<OverlayElementSource>(m_services.elements, QRectF(m_screen.frame));
    m_ownElementMode = std::make_unique<DesktopElementMode>(
        *m_elementSource, m_services,
        OverlayElementMode::Host{
            .choosing = [this] { return m_phase == Phase::drawing && !m_start; },
            .windows = [this]() -> const std::vector<PickableWindow>& { return m_windows; },
            .changed =
                [this] {
                    elementModeChanged();
                    repaint();
                },
            .textCopied = [this] { elementTextCopied(); },
        });
    m_ownEdgeSnap = std::make_unique<DesktopEdgeSnap>(
        *m_elementSource, m_services.settings,
        [this]() -> const std::vector<PickableWindow>& { return m_windows; });
    m_elementMode = m_ownElementMode.get();
    m_edgeSnap = m_ownEdgeSnap.get();
}

void ScreenshotOverlayState::setEditorParent(QWidget* parent)
{
    m_editorParent = parent;
}

void ScreenshotOverlayState::setRepaint(std::function<void()> repaint)
{
    m_repaint = std::move(repaint);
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
    m_elementMode = elementMode;
}

void ScreenshotOverlayState::setEdgeSnap(EdgeSnap* edgeSnap)
{
    m_edgeSnap = edgeSnap;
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
    for (const auto& [id, image] : images) {
        if (replace)
            m_windowImages[id] = image;
        else
            m_windowImages.emplace(id, image);
    }
    // A region being annotated takes windows into its composition from these.
    if (m_delivery) m_delivery->addPreCapturedWindowImages(images, replace);
}

void ScreenshotOverlayState::addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    for (const auto& [id, trim] : trims)
        m_trims[id] = trim;
    if (m_delivery) m_delivery->addPreCapturedTrims(trims);
}

void ScreenshotOverlayState::tightenPickableWindows()
{
    if (m_trims.empty()) return;
    for (std::size_t index = 0; index < m_windows.size(); ++index) {
        PickableWindow& window = m_windows[index];
        const auto image = m_windowImages.find(window.id);
        const auto trim = m_trims.find(window.id);
        if (image == m_windowImages.end() || trim == m_trims.end()) continue;
        // Measured against the rectangle before any earlier tightening, so that doing it again
        // (as more pictures arrive) moves nothing twice.
        const QRectF base = m_untightened[index];
        const bool matches = std::abs(base.width() - image->second.width() / m_scale) <= 2.0 &&
                             std::abs(base.height() - image->second.height() / m_scale) <= 2.0;
        if (!matches) continue;
        const QRect box = trim->second.box;
        const QRectF tightened(base.x() + box.x() / m_scale, base.y() + box.y() / m_scale,
                               box.width() / m_scale, box.height() / m_scale);
        if (tightened == window.rect) continue;
        window.rect = tightened;
        if (m_hoveredWindowID == window.id && m_hoveredRect) {
            m_hoveredRect = tightened;
        }
    }
}

void ScreenshotOverlayState::snapshotOnScreenWindows(const WindowList& windows)
{
    using namespace screenshot_overlay_state_detail;
    // None of the program's own windows is offered: with the process known and no window of it
    // named as pickable, the list leaves them all out.
    const PickableWindowList::Context context{
        .overlayFrame = QRectF(m_screen.frame),
        .ownPID = m_services.ownPid > 0 ? std::optional<std::int64_t>(m_services.ownPid) : std::nullopt,
        .ownPickableWindows = {},
        .displays = m_displayBounds};
    m_windows = PickableWindowList::pickableWindows(windows, context);
    m_untightened.clear();
    for (const PickableWindow& window : m_windows)
        m_untightened.push_back(window.rect);
    tightenPickableWindows();
    log(QStringLiteral("overlay frame=%1 windows=%2").arg(describe(m_screen.frame)).arg(m_windows.size()));
}

std::optional<WindowPick> ScreenshotOverlayState::pick(std::optional<std::uint32_t> windowID) const
{
    if (!windowID) return std::nullopt;
    const auto found = std::ranges::find(m_windows, *windowID, &PickableWindow::id);
    if (found == m_windows.end()) return std::nullopt;
    return WindowPick{.id = found->id,
                      .rect = found->rect,
                      .fullRect = found->fullRect,
                      .z = static_cast<int>(found - m_windows.begin())};
}

// Hover and pointer routing ------------------------------------------------------------------------

void ScreenshotOverlayState::pointerMoved(QPointF local)
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(local, m_controlHeld);
        // The region asks for its own repaint when a handle or its grip lights up.
        m_delivery->region().hovered(local);
        return;
    }
    if (m_phase != Phase::drawing || m_start) return;
    if (!bounds().contains(local)) {
        clearDrawingHover();
        return;
    }
    performDrawingHover(local);
}

void ScreenshotOverlayState::pointerMoved(QPointF local, bool controlHeld)
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(local, controlHeld);
        m_delivery->region().hovered(local);
        return;
    }
    m_controlHeld = controlHeld;
    if (!controlHeld) m_elementModeArmed = true;
    if (m_phase != Phase::drawing) return;
    if (controlHeld && !m_start && !isElementModeActive())
        enterElementMode();
    else if (!controlHeld && isElementModeActive())
        exitElementMode();
    pointerMoved(local);
}

void ScreenshotOverlayState::pointerLeft()
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(std::nullopt, m_controlHeld);
        return;
    }
    if (m_phase != Phase::drawing || m_start) return;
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
    m_controlHeld = controlHeld;
    if (!controlHeld) m_elementModeArmed = true;
    if (m_phase != Phase::drawing || m_start) return;
    if (!m_screen.frame.contains(global)) {
        clearDrawingHover();
        return;
    }
    const QPointF local = QPointF(global - m_screen.frame.topLeft());
    if (controlHeld && !isElementModeActive())
        enterElementMode();
    else if (!controlHeld && isElementModeActive())
        exitElementMode();
    performDrawingHover(local);
}

void ScreenshotOverlayState::seedInitialHover(QPoint global)
{
    if (m_phase != Phase::drawing || m_start || isElementModeActive()) return;
    const QPointF local = QPointF(global - m_screen.frame.topLeft());
    if (bounds().contains(local)) performDrawingHover(local);
}

void ScreenshotOverlayState::performDrawingHover(QPointF local)
{
    if (!m_controlHeld) m_elementModeArmed = true;
    if (isElementModeActive()) {
        m_loupePoint = local;
        m_elementMode->pointerMoved(local);
        return;
    }
    if (m_keyboardCandidate) {
        // A summoned region stays while the pointer keeps near where it was summoned.
        if (m_keyboardCandidateAnchor && QLineF(*m_keyboardCandidateAnchor, local).length() <= kCandidateAnchorReach)
            return;
        dropKeyboardCandidate();
    }
    m_loupePoint = local;
    const PickableWindow* window = m_start ? nullptr : windowAt(local);
    if (window)
        setHover(window->rect, window->id);
    else
        setHover(std::nullopt, std::nullopt);
}

void ScreenshotOverlayState::clearDrawingHover()
{
    if (m_phase != Phase::drawing || m_start) return;
    dropKeyboardCandidate();
    const bool chain = m_elementMode && m_elementMode->hasChain();
    if (!m_hoveredRect && !m_loupePoint && !chain) return;
    clearHover();
    m_loupePoint.reset();
    if (m_elementMode) m_elementMode->clear();
}

void ScreenshotOverlayState::clearHover()
{
    setHover(std::nullopt, std::nullopt);
}

void ScreenshotOverlayState::setHover(std::optional<QRectF> rect, std::optional<std::uint32_t> id)
{
    m_hoveredWindowID = id;
    if (rect == m_hoveredRect) return;
    m_hoveredRect = rect;
}

const PickableWindow* ScreenshotOverlayState::windowAt(QPointF local) const
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const PickableWindow& window) {
        return window.rect.contains(local);
    });
    return found == m_windows.end() ? nullptr : &*found;
}

// Element mode joins here --------------------------------------------------------------------------

bool ScreenshotOverlayState::isElementModeActive() const
{
    return m_elementMode && m_elementMode->isActive();
}

bool ScreenshotOverlayState::elementNeedsPermission() const
{
    return isElementModeActive() && m_elementMode->needsPermission();
}

std::optional<QRectF> ScreenshotOverlayState::elementRect() const
{
    return pickedElement();
}

std::optional<QRectF> ScreenshotOverlayState::pickedElement() const
{
    if (!isElementModeActive()) return std::nullopt;
    return m_elementMode->pickedFrame();
}

void ScreenshotOverlayState::enterElementMode()
{
    if (!m_elementMode || m_phase != Phase::drawing || m_start || isElementModeActive() || !m_elementModeArmed)
        return;
    const QPointF point = m_loupePoint.value_or(pointerLocal());
    const std::optional<QRectF> hoveredRect = m_hoveredRect;
    const std::optional<std::uint32_t> hoveredID = m_hoveredWindowID;
    clearHover();
    if (!m_elementMode->enter(point)) {
        // Elements cannot be picked here: the window under the pointer stays the candidate.
        setHover(hoveredRect, hoveredID);
        return;
    }
    dropKeyboardCandidate();
}

void ScreenshotOverlayState::exitElementMode()
{
    if (!isElementModeActive()) return;
    m_elementMode->exit();
    // Back to the window under the pointer.
    if (m_loupePoint) {
        if (const PickableWindow* window = windowAt(*m_loupePoint))
            setHover(window->rect, window->id);
        else
            clearHover();
    }
}

void ScreenshotOverlayState::controlChanged(bool held)
{
    if (m_phase == Phase::annotating) {
        trackAnnotatingPointer(m_annotatingPointer, held);
        return;
    }
    m_controlHeld = held;
    if (!held) m_elementModeArmed = true;
    if (m_phase != Phase::drawing) return;
    if (!held && isElementModeActive())
        exitElementMode();
    else if (held && !m_start && !isElementModeActive())
        enterElementMode();
}

// Pointer buttons ----------------------------------------------------------------------------------

void ScreenshotOverlayState::pressed(QPointF local, bool shift, bool alt, int clickCount)
{
    if (m_phase == Phase::annotating) {
        m_delivery->region().pressed(local, {.shift = shift, .alt = alt, .control = m_controlHeld}, clickCount);
        return;
    }
    if (m_phase != Phase::drawing || m_pending) return;
    const QPointF point = clamped(local);
    if (const std::optional<QRectF> element = pickedElement()) {
        commitSelection(snapped(*element));
        return;
    }
    if (m_keyboardCandidate) {
        const QRectF candidate = *m_keyboardCandidate;
        dropKeyboardCandidate();
        // Taken as summoned: it is on whole pixels or was stored that way.
        if (candidate.contains(point)) {
            commitSelection(candidate);
            return;
        }
    }
    beginSelectionDrag(point, shift, alt);
}

void ScreenshotOverlayState::beginSelectionDrag(QPointF local, bool shift, bool alt)
{
    m_start = local;
    m_current = local;
    m_loupePoint = local;
    m_constrained = shift;
    m_fromCenter = alt;
    m_dragSnapSuppressed = false;
    m_dragSnapEnabled = elementSnapEnabled();
    m_warpedTo.reset();
    if (m_edgeSnap) m_edgeSnap->reset();
}

void ScreenshotOverlayState::dragged(QPointF local, bool shift, bool alt)
{
    if (m_phase == Phase::annotating) {
        // A Ctrl-drag outside the region may drop it from inside this call; the region asks for
        // its own repaints.
        m_delivery->region().dragged(local, {.shift = shift, .alt = alt, .control = m_controlHeld});
        return;
    }
    if (m_phase != Phase::drawing || !m_start) return;
    if (m_warpedTo) {
        // The desktop's report of the pointer an arrow key moved: the drag already stands there,
        // finer than the report.
        if ((local + QPointF(m_screen.frame.topLeft())).toPoint() == *m_warpedTo) return;
        m_warpedTo.reset();
    }
    const QPointF point = clamped(local);
    m_constrained = shift;
    m_fromCenter = alt;
    m_loupePoint = point;
    m_current = snappedDragPoint(point, shift, alt);
    const std::optional<QRectF> selection = liveSelection();
    if (selection && m_hoveredRect) clearHover();
}

QPointF ScreenshotOverlayState::snappedDragPoint(QPointF local, bool shift, bool alt)
{
    using namespace screenshot_overlay_state_detail;
    if (!m_edgeSnap) return local;
    const bool elementMode = isElementModeActive();
    if (!m_dragSnapEnabled || m_dragSnapSuppressed || elementMode || shift || alt) {
        axDebug(QStringLiteral("drag no-snap enabled=%1 elementMode=%2").arg(flag(m_dragSnapEnabled), flag(elementMode)));
        return local;
    }
    // The edge snapping tells the accessibility debug log where it moved the point.
    return m_edgeSnap->snapped(local);
}

void ScreenshotOverlayState::released(QPointF local, bool shift, bool alt)
{
    if (m_phase == Phase::annotating) {
        m_delivery->region().released(local);
        return;
    }
    if (m_phase != Phase::drawing || m_pending) return;
    // A release away from the last reported drag point moved the pointer once more.
    if (m_start && m_loupePoint && clamped(local) != *m_loupePoint) dragged(local, shift, alt);
    const std::optional<QRectF> selection = liveSelection();
    QRectF rect = bounds();
    std::optional<std::uint32_t> windowID;
    if (selection) {
        rect = *selection;
    } else if (m_hoveredRect) {
        rect = *m_hoveredRect;
        windowID = m_hoveredWindowID;
    }
    m_start.reset();
    m_current.reset();
    m_loupePoint.reset();
    m_warpedTo.reset();
    clearHover();
    if (m_edgeSnap) m_edgeSnap->reset();
    commit(snapped(rect), windowID);
}

void ScreenshotOverlayState::rightPressed()
{
    cancel();
}

void ScreenshotOverlayState::cancel()
{
    if (m_phase == Phase::annotating) {
        m_delivery->cancel();
        return;
    }
    reportCancel();
}

// What is drawn ------------------------------------------------------------------------------------

std::optional<QRectF> ScreenshotOverlayState::liveSelection() const
{
    if (!m_start || !m_current) return std::nullopt;
    return ScreenshotSelectionGeometry::liveSelection(*m_start, *m_current, bounds(), m_constrained, m_fromCenter);
}

std::optional<QRectF> ScreenshotOverlayState::candidate() const
{
    if (m_pending) return m_pending->rect;
    if (liveSelection()) return std::nullopt;
    if (m_keyboardCandidate) return m_keyboardCandidate;
    if (const std::optional<QRectF> element = pickedElement()) return element;
    return m_hoveredRect;
}

std::optional<QRectF> ScreenshotOverlayState::committedSelection() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->committedRegion();
}

std::optional<QRectF> ScreenshotOverlayState::pendingRegion() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->region().pendingRegion();
}

double ScreenshotOverlayState::regionCornerRadius() const
{
    return m_delivery ? m_delivery->region().cornerRadius() : AnnotatingRegion::initialCornerRadius;
}

std::optional<annotation::RectHandle> ScreenshotOverlayState::hoveredRegionHandle() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->region().hoveredHandle();
}

std::optional<annotation::RectHandle> ScreenshotOverlayState::activeRegionHandle() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->region().activeHandle();
}

std::optional<QPointF> ScreenshotOverlayState::resizeGuidePoint() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->region().resizeGuidePoint();
}

bool ScreenshotOverlayState::radiusGripHovered() const
{
    return isAnnotating() && m_delivery->region().radiusGripHovered();
}

bool ScreenshotOverlayState::isAdjustingRadius() const
{
    return isAnnotating() && m_delivery->region().isAdjustingRadius();
}

void ScreenshotOverlayState::trackAnnotatingPointer(std::optional<QPointF> local, bool controlHeld)
{
    m_annotatingPointer = local;
    m_controlHeld = controlHeld;
    if (!controlHeld) m_elementModeArmed = true;
}

std::optional<QRectF> ScreenshotOverlayState::reselectHoverRect() const
{
    if (!isAnnotating() || !m_controlHeld || !m_annotatingPointer) return std::nullopt;
    const std::optional<QRectF> region = m_delivery->committedRegion();
    if (!region || region->contains(*m_annotatingPointer)) return std::nullopt;
    const PickableWindow* window = windowAt(*m_annotatingPointer);
    if (!window) return std::nullopt;
    return window->rect;
}

const CaptureComposition* ScreenshotOverlayState::composition() const
{
    return isAnnotating() ? &m_delivery->composition() : nullptr;
}

InPlaceAnnotationSession* ScreenshotOverlayState::annotationSession() const
{
    return isAnnotating() ? m_delivery->session() : nullptr;
}

const annotation::AnnotationDocument* ScreenshotOverlayState::annotationDocument() const
{
    const InPlaceAnnotationSession* session = annotationSession();
    return session ? &session->editor().document() : nullptr;
}

std::optional<Qt::CursorShape> ScreenshotOverlayState::annotatingCursor() const
{
    if (!isAnnotating()) return std::nullopt;
    return m_delivery->region().cursor();
}

std::optional<PixelColor> ScreenshotOverlayState::loupeColor() const
{
    if (!m_loupePoint) return std::nullopt;
    return pixelColor(*m_loupePoint);
}

std::optional<PixelColor> ScreenshotOverlayState::pixelColor(QPointF local) const
{
    if (!m_frozen) return std::nullopt;
    const std::optional<QPoint> pixel = LoupeGeometry::pixelUnder(local, m_scale, m_frozen->size());
    if (!pixel) return std::nullopt;
    QColor color = m_frozen->pixelColor(*pixel);
    // Read out as sRGB whatever space the picture is in.
    const QColorSpace space = m_frozen->colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        color = space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)).map(color);
    color = color.toRgb();
    return PixelColor{.red = static_cast<std::uint8_t>(color.red()),
                      .green = static_cast<std::uint8_t>(color.green()),
                      .blue = static_cast<std::uint8_t>(color.blue())};
}

QRect ScreenshotOverlayState::pixelRect(const QRectF& local) const
{
    using namespace screenshot_overlay_state_detail;
    const QRectF r = local.normalized();
    const QRect pixels(QPoint(floorPixel(r.left() * m_scale), floorPixel(r.top() * m_scale)),
                       QPoint(ceilPixel(r.right() * m_scale) - 1, ceilPixel(r.bottom() * m_scale) - 1));
    const QRect picture = m_frozen ? m_frozen->rect()
                                   : QRect(QPoint(0, 0), QSize(ceilPixel(m_screen.frame.width() * m_scale),
                                                               ceilPixel(m_screen.frame.height() * m_scale)));
    return pixels.intersected(picture);
}

QRectF ScreenshotOverlayState::snapped(const QRectF& local) const
{
    return ScreenshotSelectionGeometry::snapToPixels(local, m_scale);
}

QPointF ScreenshotOverlayState::clamped(QPointF local) const
{
    return ScreenshotSelectionGeometry::clampToBounds(local, bounds().size());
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
    // A region dropped by a Ctrl-drag leaves its delivery behind; each choice gets a fresh one.
    m_delivery = makeDelivery();
    m_delivery->completeSelection(rect, windowID);
}

std::unique_ptr<OverlayDelivery> ScreenshotOverlayState::makeDelivery()
{
    OverlayDelivery::Hooks hooks{
        .onFinish = [this](const AnnotationResult& result, const std::optional<QRectF>& rect) { finish(result, rect); },
        .captureText = [this](const QImage& image) { startTextCapture(image); },
        .onBeganAnnotation = [this] { beganAnnotation(); },
        .onReselect = [this](QPointF anchor, QPointF current, bool constrained,
                             bool fromCenter) { reselect(anchor, current, constrained, fromCenter); },
        .requestWindowImage = {},
        .pickableWindows = [this] { return m_windows; },
        .beginSnapping =
            [this] {
                m_dragSnapSuppressed = false;
                m_dragSnapEnabled = elementSnapEnabled();
                if (m_edgeSnap) m_edgeSnap->reset();
            },
        .snappedDragPoint = [this](QPointF point,
                                   AnnotatingRegion::Modifiers modifiers) { return snappedDragPoint(point, modifiers.shift, modifiers.alt); },
        .update =
            [this] {
                repaint();
            },
        .log = [this](const QString& line) { log(line); },
    };
    if (m_services.executor && m_services.mainQueue && m_callbacks.captureWindowImage) {
        // The executor outlives every overlay: it is lent, not shared.
        hooks.requestWindowImage = OverlayDelivery::backgroundWindowImages(
            std::shared_ptr<BackgroundExecutor>(std::shared_ptr<void>(), m_services.executor), m_services.mainQueue,
            m_callbacks.captureWindowImage);
    }
    auto delivery =
        std::make_unique<OverlayDelivery>(OverlayDelivery::Setup{.displayFrame = QRectF(m_screen.frame),
                                                                 .scale = m_scale,
                                                                 .mode = m_mode,
                                                                 .mainQueue = m_services.mainQueue,
                                                                 .settings = m_services.settings,
                                                                 .view = m_editorParent,
                                                                 .editors = m_services.editors},
                                          std::move(hooks));
    if (m_frozen) delivery->attachFrozen(*m_frozen);
    delivery->addPreCapturedWindowImages(m_windowImages, true);
    delivery->addPreCapturedTrims(m_trims);
    return delivery;
}

void ScreenshotOverlayState::beganAnnotation()
{
    if (m_phase != Phase::drawing) return;
    m_phase = Phase::annotating;
    m_pending.reset();
    m_loupePoint.reset();
    m_keyboardCandidate.reset();
    m_keyboardCandidateAnchor.reset();
    clearHover();
    if (isElementModeActive()) m_elementMode->exit();
    if (const auto onBeganAnnotation = m_callbacks.onBeganAnnotation) onBeganAnnotation();
}

void ScreenshotOverlayState::startTextCapture(const QImage& image)
{
    if (m_phase != Phase::drawing) return;
    // The region is taken: the outcome comes from the text capture, later.
    m_phase = Phase::finished;
    m_pending.reset();
    m_textCapture.start(image, m_callbacks, m_log);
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
    m_start.reset();
    m_current.reset();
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
