#pragma once

// The window of one selection overlay: a frameless window that stays on top, kept out of the window
// manager's hands, exactly over its display. It shows the frozen picture under a dark veil, clears
// the veil over the region being dragged out (or lightens it over the window a click would take),
// outlines that region and labels it with its size in device pixels. Pointer and key input go to
// the overlay's state, which owns the outcome.
//
// It owns that state, so an outcome reported from inside one of its input handlers may close the
// overlay: the overlay then hides it and has it deleted once the handler has returned.

#include "screenshotoverlay/ScreenshotOverlayState.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace tulvo {

class ScreenshotOverlayView final : public QWidget {
public:
    // The veil over the display, and the lighter one over a candidate (alpha of 255).
    static constexpr int kVeilAlpha = 115;
    static constexpr int kCandidateVeilAlpha = 46;
    // The size label: its text inset, corner radius, distance from the region and from the display's
    // edges, and the alpha of its black backing.
    static constexpr int kLabelInsetX = 6;
    static constexpr int kLabelInsetY = 3;
    static constexpr double kLabelRadius = 4.0;
    static constexpr int kLabelGap = 4;
    static constexpr int kLabelMargin = 4;
    static constexpr int kLabelAlpha = 191;
    static constexpr int kLabelFontPixels = 12;

    explicit ScreenshotOverlayView(std::unique_ptr<ScreenshotOverlayState> state);
    ~ScreenshotOverlayView() override;

    ScreenshotOverlayState& state() { return *m_state; }
    const ScreenshotOverlayState& state() const { return *m_state; }

    // The frozen picture arrived (or the window's size changed): prepares it for painting.
    void frozenChanged();
    // Repaints what the state shows now.
    void stateChanged();

    // The size label's text for a local rectangle: its width and height in device pixels.
    static QString sizeText(const QRectF& local, double scale);
    // Where the size label of `region` goes in a view of `bounds`: above its top-left corner when
    // that fits, else below it, else inside it.
    static QRectF labelFrame(const QSizeF& labelSize, const QRectF& region, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawHighlighted(QPainter& painter, const QRectF& rect, bool candidate);
    void drawSizeLabel(QPainter& painter, const QRectF& rect);
    // The part of the view the selection, candidate and their labels cover now.
    QRect decorationArea() const;

    std::unique_ptr<ScreenshotOverlayState> m_state;
    // The frozen picture, scaled to the window once.
    QPixmap m_picture;
    QRect m_paintedDecoration;
};

} // namespace tulvo
