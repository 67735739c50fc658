#pragma once

// The window of one selection overlay: a frameless window that stays on top, kept out of the window
// manager's hands, exactly over its display. It shows the frozen picture under a dark veil, clears
// the veil over the region being dragged out (or lightens it over the window a click would take),
// outlines that region and labels it with its size in device pixels. Pointer, wheel and key input go
// to the overlay's state, which owns the outcome. Keys arrive as they are, never through an input
// method, so that single letters stay commands whatever input method the desktop has.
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
    // The size label (its text and box are RegionSizeLabel's, its place RegionBadgeLayout's): the
    // alpha of its black backing and its text size.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Passes the pointer's place on to the session, which routes it to every overlay.
    void reportCursor(QPoint global, Qt::KeyboardModifiers modifiers);
    void drawHighlighted(QPainter& painter, const QRectF& rect, bool candidate);
    void drawSizeLabel(QPainter& painter, const QRectF& rect);
    // Where the size label of a local rectangle goes: above its top-left corner when that fits,
    // else below it, else inside it.
    QRectF labelFrame(const QString& text, const QRectF& rect) const;
    // The part of the view the selection, candidate and their labels cover now.
    QRect decorationArea() const;

    std::unique_ptr<ScreenshotOverlayState> m_state;
    // The frozen picture, scaled to the window once.
    QPixmap m_picture;
    QRect m_paintedDecoration;
};

} // namespace tulvo
