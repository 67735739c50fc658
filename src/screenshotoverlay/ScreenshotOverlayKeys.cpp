// The selection overlay's keys and wheel. The single keys (mode keys, taking and cancelling,
// summoning the last region or the whole display, copying the colour under the loupe, the loupe's
// zoom, the element level, showing or hiding the hint panel) are overlay commands; the arrows nudge
// a drag by device pixels and step the loupe or the element level, and the wheel does the same.

#include "screenshotoverlay/OverlayCommands.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"
#include "settings/SettingsService.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace screenshot_overlay_keys_detail {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace screenshot_overlay_keys_detail

bool ScreenshotOverlayState::keyPressed(const OverlayKey& key)
{
    using namespace screenshot_overlay_keys_detail;
    if (m_phase != Phase::drawing && m_phase != Phase::annotating) return false;
    // A key whose command is not registered, or cannot run now, passes.
    if (takeCommandKey(key)) return true;
    if (m_phase == Phase::annotating) {
        if (!isArrow(key.key)) return false;
        return m_delivery->region().arrowKey(key.key, key.modifiers.testFlag(Qt::ShiftModifier));
    }
    if ((key.key == Qt::Key_Up || key.key == Qt::Key_Down) && isElementModeActive()) {
        m_elementMode->stepLevel(key.key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    if (isArrow(key.key)) return handleArrowKey(key.key, key.modifiers);
    return false;
}

bool ScreenshotOverlayState::canPerform(OverlayKeyAction action) const
{
    if (m_phase == Phase::annotating)
        return action == OverlayKeyAction::take || action == OverlayKeyAction::cancel;
    if (m_phase != Phase::drawing) return false;
    switch (action) {
    case OverlayKeyAction::take:
    case OverlayKeyAction::cancel:
    case OverlayKeyAction::takeLastRegion: return true;
    case OverlayKeyAction::lastRegion:
    case OverlayKeyAction::wholeScreen: return !m_start;
    case OverlayKeyAction::copy:
    case OverlayKeyAction::copyRGB:
    case OverlayKeyAction::copyHSL:
        return pickedElement() || (!m_start && m_mode == ScreenshotOverlay::Mode::annotate &&
                                   !isElementModeActive() && m_loupePoint);
    case OverlayKeyAction::loupeZoomIn:
    case OverlayKeyAction::loupeZoomOut: return m_loupePoint.has_value();
    case OverlayKeyAction::largerElement:
    case OverlayKeyAction::smallerElement: return isElementModeActive();
    case OverlayKeyAction::toggleHints: return m_services.settings != nullptr;
    }
    return false;
}

void ScreenshotOverlayState::perform(OverlayKeyAction action)
{
    if (!canPerform(action)) return;
    if (m_phase == Phase::annotating) {
        if (action == OverlayKeyAction::take)
            m_delivery->finish(AnnotationAction::copy);
        else
            m_delivery->cancel();
        return;
    }
    switch (action) {
    case OverlayKeyAction::take: commitFromReturn(); return;
    case OverlayKeyAction::cancel: reportCancel(); return;
    case OverlayKeyAction::takeLastRegion:
        dropKeyboardCandidate();
        if (const std::optional<QRectF> last = lastRegionLocal())
            commitSelection(*last);
        else if (m_services.desktop)
            m_services.desktop->beep();
        return;
    case OverlayKeyAction::lastRegion: summonCandidate(lastRegionLocal()); return;
    case OverlayKeyAction::wholeScreen: summonCandidate(bounds()); return;
    case OverlayKeyAction::copy: copyUnderPointer(ColorForm::hex); return;
    case OverlayKeyAction::copyRGB: copyUnderPointer(ColorForm::rgb); return;
    case OverlayKeyAction::copyHSL: copyUnderPointer(ColorForm::hsl); return;
    case OverlayKeyAction::loupeZoomIn: adjustLoupeZoom(1); return;
    case OverlayKeyAction::loupeZoomOut: adjustLoupeZoom(-1); return;
    case OverlayKeyAction::largerElement: m_elementMode->stepLevel(1); return;
    case OverlayKeyAction::smallerElement: m_elementMode->stepLevel(-1); return;
    case OverlayKeyAction::toggleHints: toggleHints(); return;
    }
}

void ScreenshotOverlayState::toggleHints()
{
    m_services.settings->update(SettingsGroup::overlay, [](AppSettings& settings) {
        settings.screenshotHintPanelHidden = !settings.screenshotHintPanelHidden;
    });
    scheduleHintRefresh();
}

bool ScreenshotOverlayState::takeCommandKey(const OverlayKey& key)
{
    return m_services.commands && m_services.commands->triggerKey(*this, key);
}

void ScreenshotOverlayState::switchMode(ScreenshotOverlay::Mode mode)
{
    if (m_phase != Phase::drawing || mode == m_mode) return;
    exitElementMode();
    m_mode = mode;
    scheduleHintRefresh();
}

void ScreenshotOverlayState::commitFromReturn()
{
    // A region already chosen is still waiting for its picture.
    if (m_pending) return;
    if (const std::optional<QRectF> element = pickedElement()) {
        commitSelection(snapped(*element));
        return;
    }
    if (m_keyboardCandidate) {
        const QRectF candidate = *m_keyboardCandidate;
        dropKeyboardCandidate();
        commitSelection(candidate);
        return;
    }
    if (m_hoveredRect) {
        const QRectF rect = snapped(*m_hoveredRect);
        const std::optional<std::uint32_t> windowID = m_hoveredWindowID;
        clearHover();
        m_loupePoint.reset();
        commit(rect, windowID);
        return;
    }
    commitSelection(bounds());
}

void ScreenshotOverlayState::summonCandidate(std::optional<QRectF> rect)
{
    if (m_phase != Phase::drawing || m_start) return;
    if (!rect) {
        if (m_services.desktop) m_services.desktop->beep();
        return;
    }
    m_keyboardCandidate = rect;
    m_keyboardCandidateAnchor = pointerLocal();
    clearHover();
}

void ScreenshotOverlayState::dropKeyboardCandidate()
{
    if (!m_keyboardCandidate && !m_keyboardCandidateAnchor) return;
    m_keyboardCandidate.reset();
    m_keyboardCandidateAnchor.reset();
}

QPointF ScreenshotOverlayState::pointerLocal() const
{
    if (!m_services.desktop) return QPointF(0, 0);
    return QPointF(m_services.desktop->pointerPosition() - m_screen.frame.topLeft());
}

bool ScreenshotOverlayState::handleArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    // One device pixel, ten with Shift.
    const double step = (modifiers.testFlag(Qt::ShiftModifier) ? 10.0 : 1.0) / std::max(1.0, m_scale);
    const QPointF delta = key == Qt::Key_Left    ? QPointF(-step, 0)
                          : key == Qt::Key_Right ? QPointF(step, 0)
                          : key == Qt::Key_Up    ? QPointF(0, -step)
                                                 : QPointF(0, step);
    if (m_start) {
        nudgeDrawingDrag(delta);
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_loupePoint && !isElementModeActive()) {
        adjustLoupeZoom(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    return false;
}

void ScreenshotOverlayState::nudgeDrawingDrag(QPointF delta)
{
    if (!m_current) return;
    const QPointF point = clamped(*m_current + delta);
    m_current = point;
    m_loupePoint = point;
    // The drag now goes where the keys put it, not to the nearest edge.
    m_dragSnapSuppressed = true;
    if (m_edgeSnap) m_edgeSnap->reset();
    warpPointer(point);
}

void ScreenshotOverlayState::warpPointer(QPointF local)
{
    if (!m_services.desktop) return;
    const QPoint global = (local + QPointF(m_screen.frame.topLeft())).toPoint();
    m_services.desktop->warpPointer(global);
    m_warpedTo = global;
}

void ScreenshotOverlayState::copyUnderPointer(ColorForm form)
{
    if (pickedElement())
        m_elementMode->copyPickedText();
    else
        copyColorUnderLoupe(form);
}

void ScreenshotOverlayState::copyColorUnderLoupe(ColorForm form)
{
    const std::optional<PixelColor> color = loupeColor();
    if (!color) return;
    const QString text = form == ColorForm::hsl   ? ColorTexts::hsl(*color)
                         : form == ColorForm::rgb ? ColorTexts::rgb(*color)
                                                  : ColorTexts::hex(*color);
    if (!m_services.desktop || !m_services.desktop->copyText(text)) {
        // Nothing was copied: the capture stays open rather than end as if it had been.
        log(QStringLiteral("overlay: the clipboard did not take the colour"));
        if (m_services.desktop) m_services.desktop->beep();
        return;
    }
    reportCancel();
}

void ScreenshotOverlayState::elementTextCopied()
{
    reportCancel();
}

void ScreenshotOverlayState::elementModeChanged() {}

void ScreenshotOverlayState::adjustLoupeZoom(double steps)
{
    if (!m_loupePoint || steps == 0) return;
    const std::optional<double> zoom = m_zoom.adjust(steps);
    if (!zoom) return;
    if (m_services.settings)
        m_services.settings->update(SettingsGroup::overlay,
                                    [zoom](AppSettings& settings) { settings.screenshotLoupeZoom = zoom; });
}

bool ScreenshotOverlayState::scrolled(double dy, bool precise)
{
    if (m_phase == Phase::annotating) {
        const bool used = m_delivery->region().scrolled(dy, precise);
        return used;
    }
    if (m_phase != Phase::drawing) return false;
    if (isElementModeActive() && m_elementMode->hasChain()) {
        if (dy != 0) {
            m_elementMode->stepLevel(dy > 0 ? 1 : -1);
        }
        return true;
    }
    if (m_loupePoint) {
        adjustLoupeZoom(precise ? dy * kPreciseScrollStep : dy / kLinesPerZoomStep);
        return true;
    }
    return false;
}

void ScreenshotOverlayState::scheduleHintRefresh()
{
    if (m_hintRefreshScheduled) return;
    if (!m_services.mainQueue) {
        if (m_hintRefresh) m_hintRefresh();
        return;
    }
    m_hintRefreshScheduled = true;
    m_services.mainQueue->async(m_lifetime, [this] {
        m_hintRefreshScheduled = false;
        if (m_hintRefresh) m_hintRefresh();
    });
}

// The last region ----------------------------------------------------------------------------------

std::optional<QRectF> ScreenshotOverlayState::lastRegionLocal() const
{
    if (!m_services.settings) return std::nullopt;
    const std::optional<QString>& text = m_services.settings->current().screenshotLastRegionGlobal;
    if (!text) return std::nullopt;
    const std::optional<QRectF> stored = ScreenshotSelectionGeometry::parseRegionText(*text);
    if (!stored || stored->width() < kLastRegionMinimumSide || stored->height() < kLastRegionMinimumSide)
        return std::nullopt;
    if (!stored->intersects(QRectF(m_screen.frame))) return std::nullopt;
    const QRectF area = bounds();
    QRectF local = stored->translated(-QPointF(m_screen.frame.topLeft()));
    local.setSize(QSizeF(std::min(local.width(), area.width()), std::min(local.height(), area.height())));
    local = ScreenshotSelectionGeometry::clampToBounds(local, area.size());
    if (local.width() < kLastRegionMinimumSide || local.height() < kLastRegionMinimumSide)
        return std::nullopt;
    return local;
}

} // namespace tulvo
