#include "screenshotoverlay/OverlayKeyboard.h"

#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <QLineF>

#include <algorithm>

namespace tulvo {

bool OverlayKeyboard::canPerform(OverlayKeyAction action, const Situation& situation)
{
    if (situation.annotating)
        return action == OverlayKeyAction::take || action == OverlayKeyAction::cancel ||
               (action == OverlayKeyAction::toggleHints && situation.hasSettings);
    if (!situation.choosing) return false;
    switch (action) {
    case OverlayKeyAction::take:
    case OverlayKeyAction::cancel:
    case OverlayKeyAction::takeLastRegion: return true;
    case OverlayKeyAction::lastRegion:
    case OverlayKeyAction::wholeScreen: return !situation.dragging;
    case OverlayKeyAction::copy:
    case OverlayKeyAction::copyRGB:
    case OverlayKeyAction::copyHSL:
        return situation.elementPicked ||
               (!situation.dragging && situation.mode == ScreenshotOverlay::Mode::annotate &&
                !situation.elementModeActive && situation.loupeShown);
    case OverlayKeyAction::loupeZoomIn:
    case OverlayKeyAction::loupeZoomOut: return situation.loupeShown;
    case OverlayKeyAction::largerElement:
    case OverlayKeyAction::smallerElement: return situation.elementModeActive;
    case OverlayKeyAction::toggleHints: return situation.hasSettings;
    }
    return false;
}

bool OverlayKeyboard::isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

QPointF OverlayKeyboard::arrowStep(int key, Qt::KeyboardModifiers modifiers, double scale)
{
    const double step = (modifiers.testFlag(Qt::ShiftModifier) ? 10.0 : 1.0) / std::max(1.0, scale);
    return key == Qt::Key_Left    ? QPointF(-step, 0)
           : key == Qt::Key_Right ? QPointF(step, 0)
           : key == Qt::Key_Up    ? QPointF(0, -step)
                                  : QPointF(0, step);
}

std::optional<QRectF> OverlayKeyboard::lastRegion(const std::optional<QString>& stored, const QRect& frame)
{
    if (!stored) return std::nullopt;
    const std::optional<QRectF> region = ScreenshotSelectionGeometry::parseRegionText(*stored);
    if (!region || region->width() < kLastRegionMinimumSide || region->height() < kLastRegionMinimumSide)
        return std::nullopt;
    if (!region->intersects(QRectF(frame))) return std::nullopt;
    const QSizeF area(frame.size());
    QRectF local = region->translated(-QPointF(frame.topLeft()));
    local.setSize(QSizeF(std::min(local.width(), area.width()), std::min(local.height(), area.height())));
    local = ScreenshotSelectionGeometry::clampToBounds(local, area);
    if (local.width() < kLastRegionMinimumSide || local.height() < kLastRegionMinimumSide)
        return std::nullopt;
    return local;
}

void OverlayKeyboard::summon(const QRectF& rect, QPointF pointer)
{
    m_candidate = rect;
    m_anchor = pointer;
}

void OverlayKeyboard::dropCandidate()
{
    m_candidate.reset();
    m_anchor.reset();
}

bool OverlayKeyboard::candidateStaysFor(QPointF local) const
{
    return m_candidate && m_anchor && QLineF(*m_anchor, local).length() <= kCandidateAnchorReach;
}

bool OverlayKeyboard::absorbsEcho(QPoint global)
{
    if (!m_warpedTo) return false;
    if (global == *m_warpedTo) return true;
    m_warpedTo.reset();
    return false;
}

} // namespace tulvo
