#pragma once

// The widget of a live canvas: it paints the canvas (ink, drafts, selection chrome, marquees, erase
// preview, laser trail, size hint) over a transparent background, repainting only the areas the
// canvas reports, and forwards the pointer, the wheel, drops and the pointer's entering and leaving
// to it. The canvas's cursor data becomes a QCursor; its inline text field is shown as a borderless
// field over the canvas. Hosts keep the view and reach the model with canvas().
//
// Qt's widgets are y-down like the canvas's document: a widget point IS an image point. Resizing
// the widget resizes the canvas (the same size changes nothing). Main thread only.

#include "liveoverlay/LiveAnnotationCanvas.h"
#include "widgets/InlineTextField.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tulvo::widgets {
class CanvasCursors;
} // namespace tulvo::widgets

namespace tulvo::liveoverlayview {

class LiveAnnotationCanvasView final : public QWidget {
    Q_OBJECT

public:
    LiveAnnotationCanvasView(QSize size, LiveCanvasServices services, QWidget* parent = nullptr);
    ~LiveAnnotationCanvasView() override;

    LiveAnnotationCanvas& canvas() { return *m_canvas; }
    const LiveAnnotationCanvas& canvas() const { return *m_canvas; }

    // A right press, after an open text field was committed: the host's context menu at a widget point.
    std::function<void(QPoint)> onContextMenuRequest;

    // The inline field while text is typed, for hosts that route keys.
    widgets::InlineTextField* textField() const { return m_field; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCursor(const LiveCanvasCursor& cursor);
    // Makes the shown field match the canvas's: opened, moved, restyled or closed.
    void syncTextField();
    void closeField();

    std::unique_ptr<LiveAnnotationCanvas> m_canvas;
    std::unique_ptr<widgets::CanvasCursors> m_cursors;
    QPointer<widgets::InlineTextField> m_field;
    bool m_syncingField = false;
};

} // namespace tulvo::liveoverlayview
