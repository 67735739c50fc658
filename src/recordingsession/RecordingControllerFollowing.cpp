// The recorded area on the move: a region dragged by the heads-up display's grip, and a recorded
// window followed every quarter of a second. Both repoint the capture and every piece of chrome.
// Rectangles are the desktop's (root window, y down); only the camera bubble takes y up.

#include "recordingsession/RecordingController.h"

#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "recordingsession/RecordingAnnotationController.h"
#include "recordingsession/RecordingCameraController.h"
#include "recordingsession/RecordingChromeRules.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingsession/RecordingWindows.h"
#include "recordingtypes/RecordingGeometry.h"

#include <variant>

namespace tulvo {

namespace {

// A window must be missing on this many ticks in a row before the recording ends.
constexpr int kMissesBeforeStop = 2;

} // namespace

void RecordingController::moveRegion(const QSizeF& offset)
{
    if (!m_sessionTarget || !m_sessionTarget->isMovableRegion()) return;
    const std::uint32_t displayID = m_sessionTarget->displayID();
    const std::optional<QRect> screen = RecordingChromeRules::screenFrame(m_deps.displays, displayID);
    if (!screen) return;
    repointCapture(RecordingGeometry::movedRegion(m_dragStartRect, offset, QRectF(*screen)), displayID);
}

void RecordingController::repointCapture(const QRectF& rect, std::uint32_t displayID)
{
    if (!m_sessionTarget || rect == m_sessionTarget->screenRect()) return;
    const std::optional<QRect> screen = RecordingChromeRules::screenFrame(m_deps.displays, displayID);
    if (!screen) return;

    if (m_chromeWindow) m_chromeWindow->move(rect);
    if (m_hudPanel) m_hudPanel->reposition(rect);
    if (m_annotationController) m_annotationController->follow(rect.toAlignedRect());
    if (m_effectsController) m_effectsController->follow(rect.toAlignedRect());
    if (m_cameraController)
        m_cameraController->follow(
            RecordingChromeRules::yUp(rect, RecordingChromeRules::primaryBottom(m_deps.displays)));

    const QRectF source = RecordingGeometry::sourceRect(rect, QRectF(*screen));
    updateEngineSourceRect(source);
    m_sessionTarget = m_sessionTarget->repositioned(source, rect);
}

void RecordingController::startFollowingCapturedWindow()
{
    if (!m_sessionTarget) return;
    const auto* window = std::get_if<RecordingTarget::Window>(&m_sessionTarget->value());
    if (!window) return;
    const std::optional<QRectF> frame = RecordingTarget::windowScreenRect(window->id, m_deps.windowList);
    // A window gone already is not followed, and its closing does not end the recording.
    if (!frame) return;
    m_followedWindowStart = FollowedWindow{window->id, frame->topLeft(), m_sessionTarget->screenRect()};
    m_followedWindowMisses = 0;
    scheduleWindowFollow();
}

void RecordingController::scheduleWindowFollow()
{
    m_windowFollowTimer = m_deps.mainQueue->after(kWindowFollowInterval, m_lifetime, [this] {
        if (!m_followedWindowStart) return;
        scheduleWindowFollow();
        followCapturedWindow();
    });
}

void RecordingController::followCapturedWindow()
{
    if (!m_followedWindowStart || !m_sessionTarget) return;
    const std::uint32_t displayID = m_sessionTarget->displayID();
    const std::optional<QRect> screen = RecordingChromeRules::screenFrame(m_deps.displays, displayID);
    if (!screen) return;

    const std::optional<QRectF> frame =
        RecordingTarget::windowScreenRect(m_followedWindowStart->id, m_deps.windowList);
    if (!frame) {
        if (++m_followedWindowMisses >= kMissesBeforeStop) {
            TulvoLog::plain(
                QStringLiteral("[Tulvo] recorded window closed; finishing with what was captured"));
            stopAndDeliver();
        }
        return;
    }
    m_followedWindowMisses = 0;
    // The recorded area follows the window's moves; a change of its size leaves the area alone.
    const QPointF moved = frame->topLeft() - m_followedWindowStart->origin;
    const QRectF rect = RecordingGeometry::movedRegion(m_followedWindowStart->rect,
                                                       QSizeF(moved.x(), moved.y()), QRectF(*screen));
    repointCapture(rect, displayID);
}

} // namespace tulvo
