#pragma once

// The zoom percentage of a pin, shown while the user zooms or resizes it: a small dark capsule with
// the whole percentage, centred just above the point where the change happens, that goes away one
// second after the last change. One per pin, owned by the pin's state; it never takes a click nor
// the keyboard, and it stays above the pin and its chrome.
//
// The capsule is measured again only when the percentage changes, and its window moved only when the
// frame changes: the pin's state shows it on every step of a zoom. X11 has no child windows that
// follow their parent: given the pin's window, the capsule keeps to the same place of the pin while
// the pin moves or is resized under it. Main thread.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "pinsession/PinnedImageZoomHUDPresenting.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QObject;

namespace tulvo {

// The capsule: "n%" in white on black at 0.55, inset 8 points left and right and 4 above and below.
class PinnedZoomHUD final : public QWidget {
public:
    static constexpr double horizontalInset = 8;
    static constexpr double verticalInset = 4;
    static constexpr double backgroundOpacity = 0.55;
    static constexpr double textPoints = 10;

    explicit PinnedZoomHUD(int percent, QWidget* parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent;
};

class PinnedImageZoomHUDWindow final : public PinnedImageZoomHUDPresenting {
public:
    // The capsule's bottom edge stands this far above the point it is shown for, and it leaves this
    // long after the last show.
    static constexpr double gapAbovePoint = 12;
    static constexpr double hideDelaySeconds = 1.0;

    // `mainQueue` times the hide; it must outlive the window.
    explicit PinnedImageZoomHUDWindow(std::shared_ptr<MainQueue> mainQueue);
    ~PinnedImageZoomHUDWindow() override;
    PinnedImageZoomHUDWindow(const PinnedImageZoomHUDWindow&) = delete;
    PinnedImageZoomHUDWindow& operator=(const PinnedImageZoomHUDWindow&) = delete;

    // Shows "percent%" centred above `above` (global coordinates, y down) and restarts the one-second
    // timer.
    void show(int percent, const QPointF& above) override;
    // Cancels the timer and takes the capsule off the screen.
    void hide() override;

    // The pin window the capsule moves with (not owned; it must outlive the display or be unset
    // first); null: the capsule stays where it was shown.
    void follow(QWidget* pinWindow);

    // The frame of a capsule of `size` shown above `above`: centred on it horizontally, its bottom
    // `gapAbovePoint` above it, the corner rounded to whole points.
    static QRectF frame(const QSizeF& size, const QPointF& above);

    // For tests and the pin's owner.
    QWidget& panel() const;
    PinnedZoomHUD& hostingView() const;
    std::optional<int> renderedPercent() const { return m_renderedPercent; }
    QSizeF renderedSize() const { return m_renderedSize; }
    // How often the capsule has been measured.
    int measureCount() const { return m_measureCount; }

private:
    class Follower;

    void place(const QPointF& above);
    void pinWindowChanged();

    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<QWidget> m_panel;
    PinnedZoomHUD* m_hostingView = nullptr;
    Cancellable m_hideTask;
    std::optional<int> m_renderedPercent;
    QSizeF m_renderedSize;
    int m_measureCount = 0;
    std::unique_ptr<Follower> m_follower;
    // Where the capsule was last shown, as a fraction of the followed window's width and height.
    std::optional<QPointF> m_anchorInPin;
    Lifetime m_lifetime;
};

} // namespace tulvo
