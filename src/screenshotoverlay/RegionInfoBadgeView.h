#pragma once

// The small dark badge beside a region committed for annotation: the region's size in device
// pixels and a check box that switches the drop shadow of finished screenshots (the setting
// ScreenCaptureSettings::dropShadow, read when the badge is made and written on every click). A press that
// moves 4 pixels or more drags the badge: the badge reports where it would go and where the drag
// ended, and its owner places it.
//
// A child of the overlay; its frame is in the overlay's coordinates. Main thread.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo {

class SettingsService;

class RegionInfoBadgeView final : public QWidget {
public:
    // The localization key of the check box's label ("{appName}" filled by the localization).
    static constexpr auto kToggleLabelTextKey = "capture.badge.shadow";
    // A press that moves this far becomes a drag; less is a click.
    static constexpr double kDragThreshold = 4;

    // `settings` outlives the badge. Without a label the badge has no check box.
    RegionInfoBadgeView(SettingsService& settings, std::optional<QString> toggleLabel,
                        QWidget* parent = nullptr);

    const QString& sizeText() const { return m_sizeText; }
    // Repaints only when the text changed.
    void setSizeText(const QString& text);
    const std::optional<QString>& toggleLabel() const { return m_toggleLabel; }
    bool shadowOn() const { return m_shadowOn; }
    bool toggleHovered() const { return m_toggleHovered; }
    // Set by the overlay's pointer tracking.
    void setToggleHovered(bool hovered);
    bool isDragging() const { return m_dragging; }

    // The check box area in the overlay's coordinates; none without a label.
    std::optional<QRectF> toggleArea() const;

    // After a click on the check box, with the new state (already stored).
    std::function<void(bool)> onToggle;
    // During a drag: the frame the badge would have.
    std::function<void(const QRectF&)> onDragMoved;
    // At the end of a drag: the centre of the badge's frame.
    std::function<void(QPointF)> onDragEnded;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The event's point in the overlay's coordinates.
    std::optional<QPointF> inParent(const QMouseEvent& event) const;
    void toggle();

    SettingsService& m_settings;
    QString m_sizeText;
    std::optional<QString> m_toggleLabel;
    bool m_shadowOn = false;
    bool m_toggleHovered = false;
    std::optional<QPointF> m_dragStartPoint;
    QRectF m_dragStartFrame;
    bool m_dragging = false;
};

} // namespace tulvo
