#pragma once

// The view an annotation document is shown and edited on: it draws the document through the
// engine's renderer with the editing chrome on top, and turns pointer, wheel and key events into
// calls on its controller; it opens inline text fields for texts, step badges and the watermark.
// The same canvas serves the editor window and the selection overlay's in-place editing.
//
// View space is the widget's own (logical pixels, origin top-left, y down); image space is the base
// image's pixels. The whole base image is fitted into the view, centred, then magnified by
// `zoomScale`. Main thread only.

#include "annotation/Coordinates.h"
#include "annotation/SelectionHandles.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class AnnotationCanvasView : public QWidget {
    Q_OBJECT

public:
    // The controller stays the host's; the canvas changes the document only through it (and the
    // crop rectangle a crop-region host edits).
    explicit AnnotationCanvasView(editor::AnnotationEditorController& controller, QWidget* parent = nullptr);
    ~AnnotationCanvasView() override;

    // ---- Host callbacks (any may stay empty).
    // Leave the editor: a right click; Escape with no inline field open. Without it Escape clears
    // the selection.
    std::function<void()> onEscape;
    // Finish: a double click on a spot with no element.
    std::function<void()> onConfirm;
    // A wheel step the select tool does not use itself; without it the canvas zooms itself.
    std::function<void(double delta)> onRegionZoom;
    // True where a host control over the canvas owns the point (canvas coordinates): no hover or
    // cursor of the canvas there.
    std::function<bool(QPointF point)> hostChromeClaimsPoint;
    bool isCropRegionMode = false;

    // ---- Coordinates.
    QRectF contentRect() const;
    double imageScale() const;
    annotation::Point imagePoint(QPointF viewPoint) const;
    QPointF viewPoint(annotation::Point imagePoint) const;
    annotation::Rect imageRect(const QRectF& viewRect) const;
    QRectF viewRect(const annotation::Rect& imageRect) const;
    double zoomScale() const { return m_zoomScale; }

    // The controller changed what the canvas shows.
    void controllerDidChange();
    // Zoom of the fitted image, within 1...6.
    void adjustSize(double step);

    // An inline text field is open.
    bool isEditingText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    editor::AnnotationEditorController& m_controller;
    double m_zoomScale = 1;

    // ---- Hover, cursors, drawing, wheel (AnnotationCanvasView.cpp, CanvasHover.cpp, CanvasDrawing.cpp,
    // CanvasWheel.cpp)

    // ---- Press routing, drags, inline fields, keys, drops (CanvasPointer.cpp, CanvasInlineFields.cpp,
    // CanvasKeyboard.cpp, CanvasImageDrop.cpp)
};

} // namespace tulvo::editorview
