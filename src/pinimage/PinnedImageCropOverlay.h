#pragma once

// The crop chrome of an image pin edited in place: a transparent frameless panel 16 pixels larger
// than the pin window on every side, which the pin window moves along with itself. It dims the
// image outside the crop, draws the crop's accent border, its eight handles and the corner-radius
// grip, and turns drags of a handle or the grip into a new crop rectangle (never narrower or lower
// than 24 pixels, kept inside the image) or corner radius (0 up to half the shorter crop side),
// reported through its callbacks. It decides nothing about the edited image itself.
//
// Rectangles are in the pin window's coordinates, y down. GUI thread only.

#include "annotation/SelectionHandles.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// The panel's content: drawing and the drags.
class PinnedImageCropChromeView : public QWidget {
    Q_OBJECT

public:
    using RectHandle = annotation::RectHandle;

    // How far the panel reaches beyond the pin window.
    static constexpr double kMargin = 16;
    // The smallest crop side a handle drag leaves.
    static constexpr double kMinimumCropSide = 24;
    // Handle reach.
    static constexpr double kHandleTolerance = 10;
    static constexpr double kHandleLeg = 20;
    // The grip sits this far inside the crop's upper-left corner while the radius is smaller.
    static constexpr double kGripInset = 14;
    // Half the side of the grip's hit square.
    static constexpr double kGripReach = 8;

    // Reach of the window's shape around the border and the grip without translucency.
    static constexpr double kShapeReach = 4;

    explicit PinnedImageCropChromeView(QWidget* parent = nullptr);

    // Without a compositing manager the panel cannot be translucent: it is cut to the border, the
    // handles and the grip instead, and the image outside the crop is not dimmed.
    void setShaped(bool shaped);
    bool isShaped() const { return m_shaped; }
    // The parts of this view the shaped panel keeps.
    QRegion chromeRegion() const;

    QRectF imageRect() const { return m_imageRect; }
    QRectF cropRect() const { return m_cropRect; }
    double cornerRadius() const { return m_cornerRadius; }
    void setRects(const QRectF& imageRect, const QRectF& cropRect);
    void setCornerRadius(double radius);
    void setHoverHandle(std::optional<RectHandle> handle);
    void setRadiusHovered(bool hovered);

    // In this view's coordinates.
    QRectF cropViewRect() const { return m_cropRect.translated(kMargin, kMargin); }
    QRectF imageViewRect() const { return m_imageRect.translated(kMargin, kMargin); }
    QPointF gripCentre() const;
    bool isGripHit(QPointF local) const;
    std::optional<RectHandle> handleAt(QPointF local) const;

    std::function<void(const QRectF& cropRect)> onCropRectChanged;
    std::function<void(double cornerRadius)> onCornerRadiusChanged;
    std::function<void(bool dragging)> onDragStateChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct RadiusDragBase {
        double radius;
        QPointF grip;
    };

    void dragHandle(QPointF local);
    void dragGrip(QPointF local);
    void updateShape();

    QRectF m_imageRect;
    QRectF m_cropRect;
    double m_cornerRadius = 0;
    std::optional<RectHandle> m_hoverHandle;
    bool m_radiusHovered = false;
    std::optional<RectHandle> m_activeHandle;
    std::optional<RadiusDragBase> m_radiusDragBase;
    bool m_shaped = false;
};

class PinnedImageCropOverlay {
public:
    // `translucent`: the desktop composites windows (see PinnedImageCropChromeView::setShaped).
    explicit PinnedImageCropOverlay(bool translucent = true);
    ~PinnedImageCropOverlay();
    PinnedImageCropOverlay(const PinnedImageCropOverlay&) = delete;
    PinnedImageCropOverlay& operator=(const PinnedImageCropOverlay&) = delete;

    QWidget& panel() const { return *m_panel; }
    PinnedImageCropChromeView& chrome() const { return *m_view; }

    // Places the panel around the pin window (its frame grown by the margin) and shows it above; from
    // then until hide() the panel moves and grows with the pin window, which must outlive the overlay
    // or be hidden from first.
    void show(const QWidget& pinWindow);
    // Only the placement of show(), which the panel repeats whenever the pin window moves or grows.
    void reposition(const QWidget& pinWindow);
    void update(const QRectF& imageRect, const QRectF& cropRect);
    // The handle or grip under a global point.
    std::optional<annotation::RectHandle> handle(QPointF screen) const;
    bool isRadiusGrip(QPointF screen) const;
    // False lets every pointer event through to the pin; the owner switches it on over a handle.
    void setHandleInteractive(bool interactive);
    void setHoverHandle(std::optional<annotation::RectHandle> handle) { m_view->setHoverHandle(handle); }
    void setRadiusHovered(bool hovered) { m_view->setRadiusHovered(hovered); }
    void hide();

private:
    class Follower;

    std::unique_ptr<QWidget> m_panel;
    PinnedImageCropChromeView* m_view = nullptr;
    std::unique_ptr<Follower> m_follower;
};

} // namespace tulvo
