#pragma once

// Darkens a display except for a clear circle around the pointer: a black wash at alpha 0.55 with a
// hole of `radius` points, shown only while switched on (`isOn`) and asked to be visible. The view
// never takes a mouse event: clicks and drags reach what lies below. Main thread only.

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace tulvo::liveoverlayview {

class LiveSpotlightView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWashAlpha = 0.55;
    static constexpr double kDefaultRadius = 150;

    explicit LiveSpotlightView(QWidget* parent = nullptr);

    double radius = kDefaultRadius;
    // Read at the next update(at:visible:): switching it on shows the wash only then.
    bool isOn = false;

    // Moves the hole to `at` (view coordinates) and shows or hides the wash. Hidden, the last hole
    // stays for the next time the wash shows.
    void update(QPointF at, bool visible);
    using QWidget::update;

    bool isWashVisible() const { return m_washVisible; }
    // The wash's outline: the view's bounds and the hole's circle, filled even-odd; empty before the
    // first update with the spotlight on.
    const QPainterPath& holePath() const { return m_hole; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildHole();

    bool m_washVisible = false;
    std::optional<QPointF> m_center;
    double m_holeRadius = kDefaultRadius;
    QPainterPath m_hole;
};

} // namespace tulvo::liveoverlayview
