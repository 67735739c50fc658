#pragma once

// The heads-up display of a screen recording as a floating window: a rounded plate with the move
// grip at its leading edge (region recordings only) and the bar (RecordingHUDBar). It never takes the
// keyboard and is kept out of the window manager's hands, like the capture toolbars, so clicks on it
// leave the recorded program focused. Placement follows RecordingChromeGeometry::hudPlacement on the
// free area of the screen the region is on.
//
// The grip: pressing it starts a drag (onMoveBegan), every move reports the pointer's total offset
// since the press (onMove); when the display flips to the other side of the region during a drag the
// pointer is carried along so it stays on the same spot of the grip, and the offsets continue without
// a jump.
//
// Coordinates are Qt's global ones (y down), as RecordingWindows.h. Main thread.

#include "recordingchrome/RecordingWindowsDeps.h"
#include "recordingsession/RecordingChromeGeometry.h"
#include "recordingsession/RecordingWindows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class RecordingHUDBar;

// The dotted handle that drags the recorded region. Public for its tests.
class RecordingMoveGrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 16;
    static constexpr int kHeight = 24;
    static constexpr double kDotDiameter = 3;
    static constexpr double kDotSpacing = 3;
    static constexpr double kDotRowSpacing = 6;
    static constexpr double kCornerRadius = 5;
    static constexpr double kHoverOpacity = 0.10;
    static constexpr double kDragOpacity = 0.18;
    // A pointer closer than this to where the grip now is stays where it is.
    static constexpr double kJumpTolerance = 1;

    // `pointer` tells where the pointer is; `warp` puts it somewhere.
    RecordingMoveGrip(std::function<QPointF()> pointer, std::function<void(QPointF)> warp, bool dark,
                      QWidget* parent = nullptr);

    std::function<void()> onDragBegan;
    std::function<void(QSizeF)> onDrag;

    bool isDragging() const { return m_dragging; }
    bool isHovering() const { return m_hovering; }
    // The display has flipped sides: during a drag, the pointer follows the grip.
    void followBarJump();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF screenOrigin() const;

    std::function<QPointF()> m_pointer;
    std::function<void(QPointF)> m_warp;
    bool m_dark;
    bool m_dragging = false;
    bool m_hovering = false;
    QPointF m_dragStartMouse;
    QPointF m_dragAnchorInGrip;
};

class QtRecordingHUDPanel final : public RecordingHUDPanel {
public:
    // The plate.
    static constexpr double kCornerRadius = 10;
    static constexpr int kGripLeading = 7;
    static constexpr int kBarLeadingWithGrip = 35;
    static constexpr int kBarLeading = 10;
    static constexpr int kBarTrailing = 10;
    static constexpr int kBarVertical = 6;

    explicit QtRecordingHUDPanel(RecordingWindowsDeps deps);
    ~QtRecordingHUDPanel() override;
    QtRecordingHUDPanel(const QtRecordingHUDPanel&) = delete;
    QtRecordingHUDPanel& operator=(const QtRecordingHUDPanel&) = delete;

    void show(const QRectF& region, std::shared_ptr<RecordingHUDModel> model,
              RecordingHUDActions actions) override;
    void reposition(const QRectF& region) override;
    void close() override;
    std::optional<QRectF> frame() const override;
    std::optional<Side> side() const override;

    // The window, its bar and its grip while shown; null otherwise (the grip also without onMove).
    QWidget* window() const;
    RecordingHUDBar* bar() const;
    RecordingMoveGrip* grip() const;

private:
    class Window;

    QRectF usableArea(const QRectF& region) const;
    void place(const QRectF& region, std::optional<RecordingChromeGeometry::HUDSide> keeping);

    RecordingWindowsDeps m_deps;
    std::unique_ptr<Window> m_window;
    QMetaObject::Connection m_modelWatch;
    std::optional<RecordingChromeGeometry::HUDSide> m_side;
    QRectF m_region;
};

} // namespace tulvo
