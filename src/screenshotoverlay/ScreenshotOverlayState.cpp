#include "screenshotoverlay/ScreenshotOverlayState.h"

#include "screenshotoverlay/PickableWindowList.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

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

} // namespace screenshot_overlay_state_detail

ScreenshotOverlayState::ScreenshotOverlayState(CaptureScreen screen, std::optional<QImage> frozen,
                                               double scale, ScreenshotOverlay::Mode mode,
                                               std::vector<QRectF> displayBounds, OverlayServices services)
    : m_screen(std::move(screen)), m_scale(scale > 0 ? scale : 1.0), m_mode(mode),
      m_displayBounds(std::move(displayBounds)), m_services(std::move(services))
{
    if (frozen && !frozen->isNull()) m_frozen = std::move(*frozen);
}

void ScreenshotOverlayState::setCallbacks(ScreenshotOverlay::Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void ScreenshotOverlayState::setLog(std::function<void(const QString& line)> log)
{
    m_log = std::move(log);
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
}

void ScreenshotOverlayState::addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims)
{
    for (const auto& [id, trim] : trims)
        m_trims[id] = trim;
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
        if (m_hoveredWindowID == window.id && m_hoveredRect) m_hoveredRect = tightened;
    }
}

void ScreenshotOverlayState::snapshotOnScreenWindows(const WindowList& windows)
{
    using namespace screenshot_overlay_state_detail;
    // The overlay is not told the program's own process, so none of the windows is held back as
    // the program's own.
    const PickableWindowList::Context context{.overlayFrame = QRectF(m_screen.frame),
                                              .ownPID = std::nullopt,
                                              .ownPickableWindows = {},
                                              .displays = m_displayBounds};
    m_windows = PickableWindowList::pickableWindows(windows, context);
    m_untightened.clear();
    for (const PickableWindow& window : m_windows)
        m_untightened.push_back(window.rect);
    tightenPickableWindows();
    log(QStringLiteral("overlay frame=%1 windows=%2").arg(describe(m_screen.frame)).arg(m_windows.size()));
}

void ScreenshotOverlayState::pointerMoved(QPointF local)
{
    if (m_phase != Phase::drawing || m_start) return;
    if (!bounds().contains(local)) {
        clearHover();
        return;
    }
    updateHover(local);
}

void ScreenshotOverlayState::pointerLeft()
{
    if (m_phase != Phase::drawing || m_start) return;
    clearHover();
}

void ScreenshotOverlayState::pressed(QPointF local, bool shift)
{
    if (m_phase != Phase::drawing || m_pending) return;
    m_start = clamped(local);
    m_current = m_start;
    m_constrained = shift;
}

void ScreenshotOverlayState::dragged(QPointF local, bool shift)
{
    if (m_phase != Phase::drawing || !m_start) return;
    m_current = clamped(local);
    m_constrained = shift;
    if (liveSelection()) clearHover();
}

void ScreenshotOverlayState::released(QPointF local, bool shift)
{
    if (m_phase != Phase::drawing || m_pending) return;
    if (m_start) {
        m_current = clamped(local);
        m_constrained = shift;
    }
    const std::optional<QRectF> selection = liveSelection();
    m_start.reset();
    m_current.reset();
    if (selection) {
        clearHover();
        commit(snapped(*selection), std::nullopt);
    } else {
        commitHoveredOrWhole();
    }
}

void ScreenshotOverlayState::commitHoveredOrWhole()
{
    if (!m_hoveredRect) {
        commit(bounds(), std::nullopt);
        return;
    }
    const QRectF rect = snapped(*m_hoveredRect);
    const std::optional<std::uint32_t> id = m_hoveredWindowID;
    clearHover();
    commit(rect, id);
}

void ScreenshotOverlayState::rightPressed()
{
    reportCancel();
}

bool ScreenshotOverlayState::keyPressed(int key)
{
    if (m_phase != Phase::drawing) return false;
    switch (key) {
    case Qt::Key_Escape: reportCancel(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A region already chosen is still waiting for its picture.
        if (m_pending) return true;
        commitHoveredOrWhole();
        return true;
    default: return false;
    }
}

void ScreenshotOverlayState::cancel()
{
    reportCancel();
}

std::optional<QRectF> ScreenshotOverlayState::liveSelection() const
{
    if (!m_start || !m_current) return std::nullopt;
    return ScreenshotSelectionGeometry::liveSelection(*m_start, *m_current, bounds(), m_constrained, false);
}

std::optional<QRectF> ScreenshotOverlayState::candidate() const
{
    if (m_pending) return m_pending->rect;
    if (liveSelection()) return std::nullopt;
    return m_hoveredRect;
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

void ScreenshotOverlayState::updateHover(QPointF local)
{
    if (const PickableWindow* window = windowAt(local)) {
        m_hoveredRect = window->rect;
        m_hoveredWindowID = window->id;
    } else {
        clearHover();
    }
}

void ScreenshotOverlayState::clearHover()
{
    m_hoveredRect.reset();
    m_hoveredWindowID.reset();
}

const PickableWindow* ScreenshotOverlayState::windowAt(QPointF local) const
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const PickableWindow& window) {
        return window.rect.contains(local);
    });
    return found == m_windows.end() ? nullptr : &*found;
}

void ScreenshotOverlayState::commit(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    if (m_phase != Phase::drawing) return;
    if (!m_frozen) {
        m_pending = Pending{rect, windowID};
        return;
    }
    complete(rect, windowID);
}

void ScreenshotOverlayState::complete(const QRectF& rect, std::optional<std::uint32_t> windowID)
{
    if (m_phase != Phase::drawing) return;
    if (m_mode == ScreenshotOverlay::Mode::captureText) {
        // Reading text needs the recognition step, which this overlay does not run yet.
        log(QStringLiteral("overlay: text capture is not available; selection cancelled"));
        reportCancel();
        return;
    }
    if (windowID) {
        const auto image = m_windowImages.find(*windowID);
        if (image != m_windowImages.end() && !image->second.isNull()) {
            const auto trim = m_trims.find(*windowID);
            if (trim == m_trims.end()) {
                finish(image->second, QRectF(rect.topLeft(), QSizeF(image->second.size()) / m_scale));
                return;
            }
            const QRect box = trim->second.box;
            const QImage& trimmed = trim->second.image;
            log(QStringLiteral("windowGrab trimmed transparent margin %1x%2 → %3x%4 at %5,%6")
                    .arg(image->second.width())
                    .arg(image->second.height())
                    .arg(box.width())
                    .arg(box.height())
                    .arg(box.x())
                    .arg(box.y()));
            const QSizeF size = QSizeF(trimmed.size()) / m_scale;
            const bool alreadyTight = std::abs(rect.width() - box.width() / m_scale) <= 2.0 &&
                                      std::abs(rect.height() - box.height() / m_scale) <= 2.0;
            const QPointF origin = alreadyTight
                                       ? rect.topLeft()
                                       : rect.topLeft() + QPointF(box.x() / m_scale, box.y() / m_scale);
            finish(trimmed, QRectF(origin, size));
            return;
        }
    }
    const QRect pixels = pixelRect(rect);
    if (pixels.isEmpty()) {
        log(QStringLiteral("overlay: the selection lies outside the frozen picture; selection cancelled"));
        reportCancel();
        return;
    }
    finish(m_frozen->copy(pixels), rect);
}

void ScreenshotOverlayState::finish(const QImage& image, const QRectF& rect)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        log(QStringLiteral("overlay: the selection could not be encoded; selection cancelled"));
        reportCancel();
        return;
    }
    m_phase = Phase::finished;
    m_pending.reset();
    const QRectF global = rect.translated(m_screen.frame.topLeft());
    // The session usually closes this overlay from inside the call.
    const auto onFinish = m_callbacks.onFinish;
    if (onFinish) onFinish(AnnotationResult::finishedWith(std::move(png), AnnotationAction::copy), global);
}

void ScreenshotOverlayState::reportCancel()
{
    if (m_phase != Phase::drawing) return;
    m_phase = Phase::finished;
    m_pending.reset();
    m_start.reset();
    m_current.reset();
    const auto onFinish = m_callbacks.onFinish;
    if (onFinish) onFinish(AnnotationResult::cancelled(), std::nullopt);
}

void ScreenshotOverlayState::log(const QString& line) const
{
    if (m_log) m_log(line);
}

} // namespace tulvo
