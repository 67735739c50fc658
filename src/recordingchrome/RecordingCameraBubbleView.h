#pragma once

// The camera bubble's window and content: the camera picture cut to a circle or a rounded rectangle,
// with an optional border and shadow, a person placeholder until the first frame arrives and a pause
// glyph while the recording is paused. It turns the pointer's gestures over the picture into the
// callbacks of RecordingCameraBubbleWindow::Gestures: drag moves, Alt-drag pans the crop, the wheel
// changes size (zoom with Alt), a pinch goes to onMagnify, a right click asks for the menu. It holds
// no camera logic.
//
// A frameless top-level that never takes focus and stays on top; the recording includes it (it is no
// capture chrome). The picture sits 10 points inside the window on every side: the margin is room for
// the shadow, and clicks there do nothing. Without a compositing desktop the window is cut to the
// picture's shape (no shadow), never a dark square.
//
// Qt's y-down coordinates end here: gesture deltas and pointer positions are handed on with y up
// (origin at the bottom left of the primary screen), through yUpPoint().
//
// Main thread.

#include "recordingsession/RecordingCameraController.h"
#include "settings/SettingsChoices.h"
#include "ui/CaptureChromePanel.h"

#include <QColor>
#include <QImage>
#include <QPointF>

class QNativeGestureEvent;

namespace tulvo {

class PinnedStickerMagnifyEventRouter;

// What the bubble looks like, from the options in force.
struct RecordingCameraBubbleLook {
    RecordingCameraShape shape = RecordingCameraShape::circle;
    // 0: no border.
    double borderWidth = 3;
    QColor borderColor = QColor::fromRgbF(1, 1, 1, 0.92f);
    // 0: no shadow.
    double shadowOpacity = 0.38;
    // The background is removed: no black behind the picture, no border and no shadow.
    bool cutOut = false;
    bool operator==(const RecordingCameraBubbleLook&) const = default;
};

// A global point of Qt (y down) in y-up global points.
QPointF yUpPoint(QPointF yDown);
// A y-up global rectangle in Qt's y-down global coordinates, and back.
QRectF yDownRect(const QRectF& yUp);
QRectF yUpRect(const QRectF& yDown);

class RecordingCameraBubbleView final : public CaptureChromePanel {
public:
    static constexpr double kShadowPadding = 10;
    static constexpr double kShadowRadius = 7;
    static constexpr double kShadowOffsetDown = 2;
    static constexpr double kPlaceholderPoints = 40;
    static constexpr double kPlaceholderOpacity = 0.32;
    static constexpr double kPausedOpacity = 0.55;
    static constexpr double kPauseGlyphPoints = 22;
    // Wheel steps: zoom and points per line step (a wheel notch) and per precise (touchpad) pixel.
    static constexpr double kZoomStepLine = 0.05;
    static constexpr double kZoomStepPrecise = 0.004;
    static constexpr double kSizeStepLine = 6.0;
    static constexpr double kSizeStepPrecise = 0.5;
    static constexpr double kFineFactor = 0.25;

    // `router` may be null (no pinches); `composites`: the desktop draws translucent windows.
    RecordingCameraBubbleView(RecordingCameraBubbleLook look, PinnedStickerMagnifyEventRouter* router,
                              bool composites);
    ~RecordingCameraBubbleView() override;

    void setGestures(RecordingCameraBubbleWindow::Gestures gestures);
    // A new shape clears the picture until the next frame.
    void applyLook(const RecordingCameraBubbleLook& look);
    const RecordingCameraBubbleLook& look() const { return m_look; }
    void showFrame(const QImage& frame);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    bool showsPlaceholder() const { return m_frame.isNull(); }
    bool isDragging() const { return m_dragging; }
    bool isPanning() const { return m_panning; }

    // The picture in widget coordinates: the bounds inset by the shadow margin.
    QRectF pictureRect() const;

    // A wheel step, as the view hands it on: `lineSteps` are notches (none for a touchpad), `pixels`
    // the precise delta (y up); modifiers decide zoom and fine steps.
    void wheel(QPointF lineSteps, QPointF pixels, Qt::KeyboardModifiers modifiers);
    // A pinch step addressed to `target`; true when the controller used it.
    bool pinch(const QNativeGestureEvent& event, QWindow* target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPainterPath picturePath() const;
    void updateCursor(QPointF local, Qt::KeyboardModifiers modifiers);
    void updateMask();
    bool canPan() const;

    RecordingCameraBubbleLook m_look;
    PinnedStickerMagnifyEventRouter* m_router;
    const bool m_composites;
    RecordingCameraBubbleWindow::Gestures m_gestures;
    QImage m_frame;
    QImage m_placeholder;
    bool m_paused = false;
    bool m_dragging = false;
    bool m_panning = false;
    QPointF m_dragStartMouse;
    QPointF m_lastPanMouse;
};

} // namespace tulvo
