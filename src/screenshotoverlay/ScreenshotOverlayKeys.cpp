// The selection overlay's keys and wheel. The single keys (mode keys, taking and cancelling,
// summoning the last region or the whole display, copying the colour under the loupe, the loupe's
// zoom, the element level, showing or hiding the hint panel) are overlay commands; the arrows nudge
// a drag by device pixels and step the loupe or the element level, and the wheel does the same.
// OverlayKeyboard keeps what the keys decide on their own; this joins them to the rest of the state.

#include "localization/Localizer.h"
#include "screenshotoverlay/OverlayCommands.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "screenshotoverlay/ScreenshotOverlayState.h"
#include "settings/SettingsService.h"

namespace tulvo {

namespace screenshot_overlay_keys_detail {

// The toasts after a copy: the colour's text, and an element's text as a region's text is told.
const QString kColorCopiedTextKey = QStringLiteral("color.formatCopied");
const QString kTextCopiedTextKey = QStringLiteral("screenshot.captureText.copied");

} // namespace screenshot_overlay_keys_detail

bool ScreenshotOverlayState::keyPressed(const OverlayKey& key)
{
    if (m_phase != Phase::drawing && m_phase != Phase::annotating) return false;
    // A key whose command is not registered, or cannot run now, passes.
    if (m_services.commands && m_services.commands->triggerKey(*this, key)) return true;
    if (m_armed) {
        // Ctrl+R turns the armed region into a screenshot.
        if (key.key == Qt::Key_R && (key.modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            switchToScreenshotMode();
            return true;
        }
        return false;
    }
    if (m_phase == Phase::annotating) {
        if (!OverlayKeyboard::isArrow(key.key)) return false;
        if (m_delivery->region().activeHandle()) {
            nudgeHandleDrag(OverlayKeyboard::arrowStep(key.key, key.modifiers, m_scale));
            return true;
        }
        return m_delivery->region().arrowKey(key.key, key.modifiers.testFlag(Qt::ShiftModifier));
    }
    if ((key.key == Qt::Key_Up || key.key == Qt::Key_Down) && isElementModeActive()) {
        m_elements.elementMode()->stepLevel(key.key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    if (OverlayKeyboard::isArrow(key.key)) return handleArrowKey(key.key, key.modifiers);
    return false;
}

OverlayKeyboard::Situation ScreenshotOverlayState::keySituation() const
{
    return OverlayKeyboard::Situation{.choosing = m_phase == Phase::drawing,
                                      .annotating = m_phase == Phase::annotating,
                                      .dragging = isDragging(),
                                      .mode = m_mode,
                                      .elementModeActive = isElementModeActive(),
                                      .elementPicked = m_elements.picked().has_value(),
                                      .loupeShown = m_loupe.point().has_value(),
                                      .hasSettings = m_services.settings != nullptr};
}

bool ScreenshotOverlayState::canPerform(OverlayKeyAction action) const
{
    return OverlayKeyboard::canPerform(action, keySituation());
}

void ScreenshotOverlayState::perform(OverlayKeyAction action)
{
    if (!canPerform(action)) return;
    if (m_armed) {
        if (action == OverlayKeyAction::take)
            startRecordingFromArmed();
        else if (action == OverlayKeyAction::toggleHints)
            toggleHints();
        else
            cancel();
        return;
    }
    if (m_phase == Phase::annotating) {
        if (action == OverlayKeyAction::take)
            m_delivery->finish(AnnotationAction::copy);
        else if (action == OverlayKeyAction::toggleHints)
            toggleHints();
        else
            m_delivery->cancel();
        return;
    }
    switch (action) {
    case OverlayKeyAction::take: commitFromReturn(); return;
    case OverlayKeyAction::cancel: reportCancel(); return;
    case OverlayKeyAction::takeLastRegion:
        m_keyboard.dropCandidate();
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
    case OverlayKeyAction::loupeZoomIn: m_loupe.adjustZoom(1); return;
    case OverlayKeyAction::loupeZoomOut: m_loupe.adjustZoom(-1); return;
    case OverlayKeyAction::largerElement: m_elements.elementMode()->stepLevel(1); return;
    case OverlayKeyAction::smallerElement: m_elements.elementMode()->stepLevel(-1); return;
    case OverlayKeyAction::toggleHints: toggleHints(); return;
    }
}

void ScreenshotOverlayState::toggleHints()
{
    m_services.settings->update<ScreenshotOverlaySettings>(
        [](ScreenshotOverlaySettings& settings) { settings.hintPanelHidden = !settings.hintPanelHidden; });
    scheduleHintRefresh();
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
    if (const std::optional<QRectF> element = m_elements.picked()) {
        commitSelection(m_region.snapped(*element));
        return;
    }
    if (const std::optional<QRectF> candidate = m_keyboard.candidate()) {
        m_keyboard.dropCandidate();
        commitSelection(*candidate);
        return;
    }
    if (const std::optional<QRectF> hovered = m_windows.hoveredRect()) {
        const QRectF rect = m_region.snapped(*hovered);
        const std::optional<std::uint32_t> windowID = m_windows.hoveredID();
        m_windows.clearHover();
        m_loupe.hide();
        commit(rect, windowID);
        return;
    }
    commitSelection(bounds());
}

void ScreenshotOverlayState::summonCandidate(std::optional<QRectF> rect)
{
    if (m_phase != Phase::drawing || isDragging()) return;
    if (!rect) {
        if (m_services.desktop) m_services.desktop->beep();
        return;
    }
    m_keyboard.summon(*rect, pointerLocal());
    m_windows.clearHover();
}

QPointF ScreenshotOverlayState::pointerLocal() const
{
    if (!m_services.desktop) return QPointF(0, 0);
    return QPointF(m_services.desktop->pointerPosition() - m_screen.frame.topLeft());
}

bool ScreenshotOverlayState::handleArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (isDragging()) {
        nudgeDrawingDrag(OverlayKeyboard::arrowStep(key, modifiers, m_scale));
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_loupe.point() && !isElementModeActive()) {
        m_loupe.adjustZoom(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    return false;
}

void ScreenshotOverlayState::nudgeDrawingDrag(QPointF delta)
{
    const std::optional<QPointF> point = m_region.nudge(delta);
    if (!point) return;
    m_loupe.show(*point);
    // The drag now goes where the keys put it, not to the nearest edge.
    if (EdgeSnap* snap = m_elements.edgeSnap()) snap->reset();
    if (!m_services.desktop) return;
    const QPoint global = (*point + QPointF(m_screen.frame.topLeft())).toPoint();
    m_services.desktop->warpPointer(global);
    m_keyboard.warpedTo(global);
}

void ScreenshotOverlayState::nudgeHandleDrag(QPointF delta)
{
    const std::optional<QPointF> point = m_delivery->region().nudgeHandleDrag(delta, pointerLocal());
    if (!point || !m_services.desktop) return;
    const QPoint global = (*point + QPointF(m_screen.frame.topLeft())).toPoint();
    m_services.desktop->warpPointer(global);
    m_keyboard.warpedTo(global);
}

void ScreenshotOverlayState::copyUnderPointer(ColorForm form)
{
    if (m_elements.picked())
        m_elements.elementMode()->copyPickedText();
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
    if (m_services.texts)
        m_services.desktop->showToast(
            m_services.texts->text(screenshot_overlay_keys_detail::kColorCopiedTextKey, text));
    reportCancel();
}

void ScreenshotOverlayState::elementTextCopied()
{
    if (m_services.texts && m_services.desktop)
        m_services.desktop->showToast(
            m_services.texts->text(screenshot_overlay_keys_detail::kTextCopiedTextKey));
    reportCancel();
}

void ScreenshotOverlayState::elementModeChanged() {}

bool ScreenshotOverlayState::scrolled(double dy, bool precise)
{
    if (m_armed) return false;
    if (m_phase == Phase::annotating) return m_delivery->region().scrolled(dy, precise);
    if (m_phase != Phase::drawing) return false;
    if (isElementModeActive() && m_elements.hasChain()) {
        if (dy != 0) m_elements.elementMode()->stepLevel(dy > 0 ? 1 : -1);
        return true;
    }
    if (m_loupe.point()) {
        m_loupe.adjustZoom(OverlayLoupe::scrollSteps(dy, precise));
        return true;
    }
    return false;
}

bool ScreenshotOverlayState::pinched(double magnification)
{
    if (m_armed || m_phase != Phase::drawing || !m_loupe.point()) return false;
    m_loupe.adjustZoom(magnification * OverlayLoupe::kPinchStepsPerUnit);
    return true;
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

std::optional<QRectF> ScreenshotOverlayState::lastRegionLocal() const
{
    if (!m_services.settings) return std::nullopt;
    return OverlayKeyboard::lastRegion(
        m_services.settings->current<ScreenshotOverlaySettings>().lastRegionGlobal, m_screen.frame);
}

} // namespace tulvo
