#pragma once

// The card window's own controls: the resize grip at its bottom-right corner, and the window drag
// that the card's header and Ctrl+drag start. Both act on the card's TranslationCardPanel.

#include <QPoint>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo {

class TranslationCardPanel;

// Resizes the card from its bottom-right corner: the top-left corner stays, the size follows the
// pointer (TranslationCardPanel::resizeFromBottomRight) and is stored when the button is released.
class CardResizeGrip final : public QWidget {
    Q_OBJECT
public:
    explicit CardResizeGrip(TranslationCardPanel& panel, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TranslationCardPanel& m_panel;
    // The card's y-up frame and the pointer (Qt's global coordinates) when the drag began.
    QRectF m_initialFrame;
    QPointF m_anchor;
    bool m_dragging = false;
};

// Moves a window with the pointer. The window manager moves it when it answers
// (QWindow::startSystemMove); where none does, the window follows the pointer's moves until the
// button is released. `finished` runs when a move that this drag drove by hand ends (the end of a
// system move is not reported: the window watches its own moves).
class CardWindowDrag {
public:
    // Starts a move of `window` from the pointer at `globalPosition`.
    void begin(QWidget& window, QPoint globalPosition, std::function<void()> finished);
    // Mouse moves and the release while a manual drag runs; true when the event was used.
    bool handleMove(QWidget& window, QPoint globalPosition);
    bool handleRelease();
    bool isManual() const { return m_manual.has_value(); }

private:
    struct Manual {
        QPoint pointerStart;
        QPoint windowStart;
    };
    std::optional<Manual> m_manual;
    std::function<void()> m_finished;
};

} // namespace tulvo
