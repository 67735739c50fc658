#pragma once

// The live preview of a scrolling capture: a window beside the region (right of it, or left when
// the right side has no room) showing the thumbnail of what is stitched so far, or the document
// symbol before there is one. It lets every click through to the window below. Made when a session
// starts, shown once, not moved while it runs, closed when it ends. Main thread.

#include "scrollcaptureview/ScrollCaptureChrome.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

namespace tulvo {

class ScrollCaptureHUDModel;

// The content of the preview window: the thumbnail fitted (aspect kept, centred) inside a rounded
// card, 6 points in from every edge.
class ScrollCapturePreviewView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double inset = 6;
    static constexpr double cornerRadius = 10;
    static constexpr double strokeWidth = 1;
    static constexpr double strokeOpacity = 0.25;
    static constexpr double symbolPoints = 22;

    // `model` must outlive the view.
    ScrollCapturePreviewView(ScrollCaptureHUDModel& model, bool dark, QWidget* parent = nullptr);

    // Where the thumbnail is drawn in the view; none while there is none.
    std::optional<QRectF> imageRect() const;
    const PanelTheme& theme() const { return m_theme; }

    // The rectangle of an image of `imageSize` fitted into `box`, centred.
    static QRectF fitted(const QSizeF& imageSize, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScrollCaptureHUDModel& m_model;
    PanelTheme m_theme;
};

class ScrollCapturePreviewPanel {
public:
    static constexpr double width = 200;
    static constexpr double minimumHeight = 200;
    // The panel is at most the visible height less this.
    static constexpr double heightAllowance = 24;
    static constexpr double regionGap = 12;
    static constexpr double screenMargin = 8;

    explicit ScrollCapturePreviewPanel(ScrollCaptureChromeDeps deps);
    ~ScrollCapturePreviewPanel();
    ScrollCapturePreviewPanel(const ScrollCapturePreviewPanel&) = delete;
    ScrollCapturePreviewPanel& operator=(const ScrollCapturePreviewPanel&) = delete;

    void show(const QRectF& region, ScrollCaptureHUDModel& model);
    void show(const QRectF& region, ScrollCaptureHUDModel& model,
              const std::vector<ScrollChromeScreen>& screens);
    void close();

    // As for the bar: the preview lies over the region only where neither side has room.
    bool overlapsRegion() const;
    void setHiddenWhileGrabbing(bool hidden);

    // The panel's height for `region` within `visible`: at least 200, at most the visible height
    // less 24.
    static double height(const QRectF& region, const QRectF& visible);
    // The top-left corner of a panel of `size` beside `region` within `visible`.
    static QPointF placement(const QSizeF& size, const QRectF& region, const QRectF& visible);

    QWidget* window() const;
    ScrollCapturePreviewView* view() const;

private:
    class Window;
    ScrollCaptureChromeDeps m_deps;
    std::unique_ptr<Window> m_window;
    QRectF m_region;
};

} // namespace tulvo
