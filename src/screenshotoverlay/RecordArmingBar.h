#pragma once

// The armed bar of record mode in the overlay's floating toolbar container: the bar the recording
// side makes, on the container's rounded panel with its border and shadow, placed beside the armed
// region by the toolbar's rules (FloatingToolbarPlacement) and moved where the user drags it.
// Destroying it takes the container away.
//
// Coordinates are the overlay view's logical pixels, y down. Main thread only.

#include "screenshotoverlay/FloatingToolbarPlacement.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;

namespace tulvo {

class RecordArmingBar {
public:
    // The container is at least this wide and high.
    static constexpr int kMinimumWidth = 240;
    static constexpr int kMinimumHeight = 34;
    // The panel's padding around the bar.
    static constexpr int kInsetX = 5;
    static constexpr int kInsetY = 4;

    // Makes the bar, a child of the container it is given.
    using MakeBar = std::function<QWidget*(QWidget* container)>;

    RecordArmingBar(QWidget& view, const QRectF& region, const MakeBar& makeBar);
    ~RecordArmingBar();
    RecordArmingBar(const RecordArmingBar&) = delete;
    RecordArmingBar& operator=(const RecordArmingBar&) = delete;

    QWidget* container() const { return m_container.data(); }
    QWidget* bar() const { return m_bar.data(); }
    // The container's frame while it shows.
    std::optional<QRectF> shownFrame() const;

    // Places the container for the region (or where the user dragged it).
    void layout();
    // The bar dragged by `translation` since the drag began (y down), and the drag's end.
    void drag(QSizeF translation, bool isFirst);
    void endDrag();

private:
    QWidget& m_view;
    QRectF m_region;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_bar;
    std::optional<QPointF> m_manualAnchor;
    FloatingToolbarPlacement::Drag m_drag;
};

} // namespace tulvo
