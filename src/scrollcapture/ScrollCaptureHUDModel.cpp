#include "scrollcapture/ScrollCaptureHUDModel.h"

#include <cmath>
#include <utility>

namespace tulvo {

bool ScrollCaptureHUDState::operator==(const ScrollCaptureHUDState& other) const
{
    // QImage compares by pixels; two thumbnails are the same only when both are absent or the same
    // image data.
    const bool samePreview = preview.has_value() == other.preview.has_value() &&
                             (!preview || preview->cacheKey() == other.preview->cacheKey());
    return capturedPoints == other.capturedPoints && samePreview && reachedBottom == other.reachedBottom &&
           paused == other.paused && awaitingPointer == other.awaitingPointer && autoMode == other.autoMode &&
           autoAvailable == other.autoAvailable && progress == other.progress &&
           sidebarDetected == other.sidebarDetected && fixedBarIsToolbar == other.fixedBarIsToolbar &&
           recordingFrames == other.recordingFrames;
}

namespace ScrollCaptureHUD {

QString symbolName(StatusSymbol symbol)
{
    switch (symbol) {
    case StatusSymbol::warning: return QString::fromLatin1(warningSymbolName);
    case StatusSymbol::automatic: return QString::fromLatin1(automaticSymbolName);
    case StatusSymbol::manual: break;
    }
    return QString::fromLatin1(manualSymbolName);
}

QString hintKey(const ScrollCaptureHUDState& state)
{
    if (state.awaitingPointer) return QStringLiteral("scroll.hud.pointerOutside");
    if (state.paused) return QStringLiteral("scroll.hud.paused");
    if (state.reachedBottom) return QStringLiteral("scroll.hud.bottom");
    if (state.sidebarDetected)
        return state.fixedBarIsToolbar ? QStringLiteral("scroll.hud.toolbar")
                                       : QStringLiteral("scroll.hud.sidebar");
    if (state.autoMode) return QStringLiteral("scroll.hud.autoHint");
    return QStringLiteral("scroll.hud.hint");
}

bool showsWarning(const ScrollCaptureHUDState& state)
{
    return state.paused || state.awaitingPointer;
}

StatusSymbol statusSymbol(const ScrollCaptureHUDState& state)
{
    if (showsWarning(state)) return StatusSymbol::warning;
    return state.autoMode ? StatusSymbol::automatic : StatusSymbol::manual;
}

QString sizeLine(double capturedPoints, std::optional<double> progress)
{
    // The whole points, the fraction dropped.
    const double points = std::isfinite(capturedPoints) ? std::trunc(capturedPoints) : 0.0;
    QString line = QString::number(static_cast<long long>(points)) + QStringLiteral(" pt");
    if (progress && std::isfinite(*progress)) {
        // std::round rounds halves away from zero.
        const auto percent = static_cast<long long>(std::round(*progress * 100.0));
        line += QStringLiteral(" \u00B7 ") + QString::number(percent) + QLatin1Char('%');
    }
    return line;
}

QString modeSymbolName(bool autoMode)
{
    return QString::fromLatin1(autoMode ? switchToManualSymbolName : automaticSymbolName);
}

QString modeCaptionKey(bool autoMode)
{
    return autoMode ? QStringLiteral("scroll.hud.switchManual") : QStringLiteral("scroll.hud.switchAuto");
}

QString finishKeyHint()
{
    return QStringLiteral(" (\u21A9\uFE0E)");
}

} // namespace ScrollCaptureHUD

template <typename T> void ScrollCaptureHUDModel::write(T ScrollCaptureHUDState::*field, T value)
{
    if (m_state.*field == value) return;
    m_state.*field = std::move(value);
    Q_EMIT changed();
}

void ScrollCaptureHUDModel::setCapturedPoints(double points)
{
    write(&ScrollCaptureHUDState::capturedPoints, points);
}

void ScrollCaptureHUDModel::setPreview(std::optional<QImage> preview)
{
    if (!preview && !m_state.preview) return;
    m_state.preview = std::move(preview);
    Q_EMIT changed();
}

void ScrollCaptureHUDModel::setReachedBottom(bool value)
{
    write(&ScrollCaptureHUDState::reachedBottom, value);
}

void ScrollCaptureHUDModel::setPaused(bool value)
{
    write(&ScrollCaptureHUDState::paused, value);
}

void ScrollCaptureHUDModel::setAwaitingPointer(bool value)
{
    write(&ScrollCaptureHUDState::awaitingPointer, value);
}

void ScrollCaptureHUDModel::setAutoMode(bool value)
{
    write(&ScrollCaptureHUDState::autoMode, value);
}

void ScrollCaptureHUDModel::setAutoAvailable(bool value)
{
    write(&ScrollCaptureHUDState::autoAvailable, value);
}

void ScrollCaptureHUDModel::setProgress(std::optional<double> progress)
{
    write(&ScrollCaptureHUDState::progress, progress);
}

void ScrollCaptureHUDModel::setSidebarDetected(bool value)
{
    write(&ScrollCaptureHUDState::sidebarDetected, value);
}

void ScrollCaptureHUDModel::setFixedBarIsToolbar(bool value)
{
    write(&ScrollCaptureHUDState::fixedBarIsToolbar, value);
}

void ScrollCaptureHUDModel::setRecordingFrames(bool value)
{
    write(&ScrollCaptureHUDState::recordingFrames, value);
}

void ScrollCaptureHUDModel::resetForSession()
{
    ScrollCaptureHUDState next = m_state;
    next.capturedPoints = 0;
    next.preview.reset();
    next.reachedBottom = false;
    next.paused = false;
    next.awaitingPointer = false;
    next.progress.reset();
    next.sidebarDetected = false;
    if (next == m_state) return;
    m_state = std::move(next);
    Q_EMIT changed();
}

} // namespace tulvo
