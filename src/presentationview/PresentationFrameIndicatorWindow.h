#pragma once

// The outline around a presented display while drawing is on: a click-through window covering the
// display that draws an accent-coloured border with a soft glow inside it, faded in and out over
// 0.15 s. Without a compositing manager the window is shaped to the border band, so the display
// shows through inside it.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread.

#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class QPropertyAnimation;
class QPainter;

namespace tulvo {
class CaptureChromePanel;
}

namespace tulvo::presentationview {

// Draws the border and its glow over the whole of its rectangle.
class PresentationFrameView final : public QWidget {
public:
    // The glow: six rectangles of width 2 inset 4, 6, ..., 14, fading from 0.22; the border: inset
    // 1.5, width 3, opacity 0.9.
    static constexpr int kGlowRings = 6;
    static constexpr double kGlowFirstInset = 4;
    static constexpr double kGlowInsetStep = 2;
    static constexpr double kGlowLineWidth = 2;
    static constexpr double kGlowOpacity = 0.22;
    static constexpr double kBorderInset = 1.5;
    static constexpr double kBorderLineWidth = 3;
    static constexpr double kBorderOpacity = 0.9;
    // The band that holds everything drawn: the last glow ring's outer edge.
    static constexpr int kBandWidth = 16;

    explicit PresentationFrameView(QColor accent, QWidget* parent = nullptr);
    void setAccent(QColor accent);
    static void paintOutline(QPainter& painter, const QRectF& bounds, QColor accent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
};

class PresentationFrameIndicatorWindow final : public ::tulvo::PresentationFrameIndicator {
public:
    static constexpr int kFadeMilliseconds = 150;

    // Built hidden and fully transparent over `screenFrame`.
    PresentationFrameIndicatorWindow(const PresentationViewContext& context, const QRect& screenFrame);
    ~PresentationFrameIndicatorWindow() override;
    PresentationFrameIndicatorWindow(const PresentationFrameIndicatorWindow&) = delete;
    PresentationFrameIndicatorWindow& operator=(const PresentationFrameIndicatorWindow&) = delete;

    void setFrame(const QRect& screenFrame) override;
    QRect frame() const;
    // True shows the window and fades it in; false fades it out and hides it once the fade ends,
    // unless it was shown again meanwhile.
    void setVisible(bool visible) override;
    bool isVisible() const override { return m_wanted; }
    // While hidden for a grab the window is off screen whatever setVisible() says; afterwards it is
    // back as setVisible() left it, at full opacity when wanted.
    void setHiddenForCapture(bool hidden) override;
    // Hides the window at once and lets it go.
    void close() override;

    // The window while it exists (tests look at it).
    QWidget* panel() const;
    // The window's opacity now (0 while hidden).
    double opacity() const;

private:
    void applyShape();

    PresentationViewContext m_context;
    QPointer<CaptureChromePanel> m_panel;
    PresentationFrameView* m_view = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    bool m_wanted = false;
    bool m_hiddenForCapture = false;
};

} // namespace tulvo::presentationview
