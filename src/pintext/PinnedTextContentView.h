#pragma once

// The scrolling text view of a text pin. It wraps its text at its width (no horizontal scrolling)
// inside 12 x 8 pixels of room, and has two modes:
//  - read-only: the text can be neither edited nor selected; dragging it moves the pin window and
//    the pointer shows an arrow;
//  - editing: an ordinary plain-text editor (typing, selection, undo).
// In both, thin strips along the edges (PinnedTextResizeStrips) resize the pin instead: they win over
// the text and the scroll bar. A double click only reports itself (it never selects a word), a
// secondary click only reports itself (the editor's own menu never shows), and Escape only reports
// itself. The view changes no pin state itself: the pin view connects these reports to the session.
//
// Zoom enlarges the text, its room and nothing else, as the window grows with it, so the text wraps
// at the same words at every zoom. While the content is hidden for a transparent pin's reveal the
// view draws nothing but still takes the pointer, so the revealed pin can be clicked and dragged.
//
// Coordinates are Qt's, y down; screen points are global logical coordinates. GUI thread only.

#include "pin/PinnedContentKeyRouting.h"
#include "pin/PinnedImageResizeGeometry.h"

#include <QPointF>
#include <QRectF>
#include <QTextEdit>

#include <functional>
#include <optional>

namespace tulvo {

class PinnedTextContentView final : public QTextEdit {
    Q_OBJECT

public:
    // Room between the view's edges and its text, at zoom 1.
    static constexpr double kHorizontalInset = 12;
    static constexpr double kVerticalInset = 8;

    explicit PinnedTextContentView(QWidget* parent = nullptr);
    ~PinnedTextContentView() override;

    PinnedTextViewMode mode() const { return m_mode; }
    void setMode(PinnedTextViewMode mode);
    bool contentHiddenForTransparentReveal() const { return m_contentHidden; }
    void setContentHiddenForTransparentReveal(bool hidden);
    // The size of the text at zoom 1 (prose in the application's font, code in a monospaced one) and
    // the zoom it is shown at.
    void setTextFont(double points, bool isCode);
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale);
    // The colour of text without a colour of its own, and of the selection.
    void setTextColours(const QColor& text, const QColor& selection, const QColor& selectedText);
    // Replaces the text without reporting it as an edit.
    void replaceText(const QString& text);
    // Puts the insertion point at `position` (UTF-16 offset), selecting nothing.
    void collapseSelection(int position);

    // The resize strip under a point of the view (its own coordinates), if any.
    std::optional<PinnedImageResizeEdge> resizeEdge(QPointF point) const;
    bool isResizing() const { return m_resizeStart.has_value(); }
    // Whether a read-only drag is moving the window.
    bool isMovingWindow() const { return m_dragStartScreen.has_value(); }

    // Reports (may be empty).
    std::function<void(const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF start, QPointF current)>
        onResizeEdge;
    std::function<void()> onPointerMoved;
    std::function<void(bool inside)> onHoverChanged;
    std::function<void(QPoint screen)> onRightClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onEscape;
    // The whole text after the user changed it.
    std::function<void(const QString&)> onTextEdited;
    // The view gave up the keyboard while editing.
    std::function<void()> onFinishEditing;

protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct ResizeStart {
        PinnedImageResizeEdge edge;
        QRectF windowFrame;
        QPointF screenLocation;
    };

    // Mouse events of the viewport and the scroll bar, in this view's coordinates; whether the
    // strips took the event.
    bool handleStripPress(QMouseEvent& event, QPointF local);
    bool handleStripMove(QMouseEvent& event, QPointF local, QWidget& target);
    bool handleStripRelease(QMouseEvent& event, QPointF local, QWidget& target);
    void updateCursor(QWidget& target, QPointF local);
    void applyZoomedFont();
    void applyInsets();
    void clearDrag();

    PinnedTextViewMode m_mode = PinnedTextViewMode::readOnly;
    bool m_contentHidden = false;
    double m_points = 0;
    bool m_isCode = false;
    double m_zoomScale = 1;
    bool m_replacing = false;
    std::optional<ResizeStart> m_resizeStart;
    std::optional<QPointF> m_dragStartScreen;
    std::optional<QPoint> m_dragStartWindowOrigin;
};

} // namespace tulvo
