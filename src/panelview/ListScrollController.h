#pragma once

// The clip list's own slim scroll bar and what drives it. The list's scroll area shows no system
// scroll bar; ListScrollController follows its scrolling and resizing, publishes where the thumb
// stands as fractions of the content (at most once per turn of the event loop, and only when the
// value changed), reports the visible offset and height (metrics) and scrolls to an offset.
// ListScrollbar draws the thumb at the list's trailing edge and lets the user drag it.
//
// The scroll area's vertical scroll bar carries the offset: its range runs from 0 to the content
// height minus the viewport height, and its page step is the viewport height.
//
// Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;
class QVariantAnimation;

namespace tulvo {

// Where the visible part begins and how much of the content it shows, as fractions of the
// content's height.
struct ListScrollThumb {
    double topRatio = 0;
    double heightRatio = 1;

    bool operator==(const ListScrollThumb&) const = default;

    // None when the content fits the viewport (within a point).
    static std::optional<ListScrollThumb> of(double scrollY, double viewportHeight, double contentHeight);
};

// The visible offset and height; both absent while no scroll area is attached.
struct ListScrollMetrics {
    std::optional<double> scrollY;
    std::optional<double> viewportHeight;
};

// Where the thumb is drawn in a track of a given height.
struct ListScrollThumbGeometry {
    double top = 0;
    double height = 0;
    double maxTop = 0; // how far the thumb can travel

    static ListScrollThumbGeometry of(const ListScrollThumb& thumb, double trackHeight,
                                      double minThumbHeight);
};

// The offset a thumb drag asks for: moving the thumb through its whole travel scrolls through the
// whole scrollable range (not clamped; the controller clamps).
double thumbDragOffset(double startOffset, double dy, double maxTop, double maxOffset);

class ListScrollController : public QObject {
    Q_OBJECT

public:
    explicit ListScrollController(QObject* parent = nullptr);

    // Follows that scroll area from now on (attaching it again only updates the thumb).
    void attach(QAbstractScrollArea* area);
    ListScrollMetrics metrics() const;
    // The scrollable range: content height minus viewport height, at least 0.
    double maxOffset() const;
    // Scrolls so that the visible part begins at `offsetY`, clamped to the scrollable range.
    void scrollTo(double offsetY);
    const std::optional<ListScrollThumb>& thumb() const { return m_thumb; }

    // Recomputes the thumb from the scroll area (the list calls it after changing its content).
    void updateThumb();

Q_SIGNALS:
    void thumbChanged();

private:
    void setThumb(std::optional<ListScrollThumb> thumb);

    QPointer<QAbstractScrollArea> m_area;
    std::optional<ListScrollThumb> m_thumb;
    std::optional<ListScrollThumb> m_pendingThumb;
    bool m_thumbUpdateScheduled = false;
};

class ListScrollbar : public QWidget {
    Q_OBJECT

public:
    static constexpr double kTrackWidth = 6;
    static constexpr double kMinThumbHeight = 24;
    static constexpr double kIdleOpacity = 0.4;
    static constexpr double kActiveOpacity = 0.55;
    static constexpr int kFadeMs = 120;

    ListScrollbar(ListScrollController& controller, QWidget* parent = nullptr);

    // The thumb's colour (a mid-grey of the current appearance); drawn at the opacities above.
    void setThumbColor(const QColor& color);
    // The thumb's rectangle in this widget, including its side margins; empty without a thumb.
    QRectF thumbRect() const;
    bool isActive() const { return m_hovering || m_dragStartOffset.has_value(); }
    double thumbOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void activeChanged(bool wasActive);

    ListScrollController& m_controller;
    QColor m_color;
    bool m_hovering = false;
    std::optional<double> m_dragStartOffset;
    double m_dragStartY = 0;
    double m_opacity = kIdleOpacity;
    QVariantAnimation* m_fade = nullptr;
};

} // namespace tulvo
