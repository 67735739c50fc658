#pragma once

// The view an annotation document is shown and edited on: it draws the document through the
// engine's renderer with the editing chrome on top, and turns pointer, wheel and key events into
// calls on its controller; it opens inline text fields for texts, step badges and the watermark.
// The same canvas serves the editor window and the selection overlay's in-place editing.
//
// View space is the widget's own (logical pixels, origin top-left, y down); image space is the base
// image's pixels. The whole base image is fitted into the view, centred, then magnified by
// `zoomScale`. Main thread only.

#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationStyle.h"
#include "annotation/Coordinates.h"
#include "annotation/RGBAColor.h"
#include "annotation/SelectionHandles.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace tulvo {
class Localizer;
}
namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::editorview {

class InlineTextField;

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
    // One size step (a wheel line, a key press, a pinch); false when nothing took it.
    bool adjustSize(double step);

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
public:
    // The placeholders of empty text and watermark fields; without texts a field shows none.
    const Localizer* texts = nullptr;
    // The open inline field, nothing when none is open.
    InlineTextField* inlineField() const { return m_textField; }

private:
    // Shared with the hover and drawing code, which declares them too (until the two meet).
    enum class InlineKind { text, watermark, stepBadge };
    struct InlineFieldSnapshot {
        InlineKind kind = InlineKind::text;
        std::optional<annotation::Point> anchor;
        QString text;
        QString placeholder;
        std::optional<double> fontPointSize;
        std::optional<annotation::AnnotationStyle> liveStyle;
    };
    void mouseDragEvent(QMouseEvent* event);
    std::optional<InlineFieldSnapshot> inlineFieldSnapshot() const;
    void inlineFieldFontSizeChanged(double fontSize);
    void refreshInlineFieldAfterControllerChange();
    std::optional<annotation::Handle> nearestMidPointHandle(annotation::Point point) const;
    bool insertionSpot(const annotation::AnnotationElement& element, annotation::Point point) const;
    std::optional<annotation::Handle> handleHit(QPointF point) const;
    std::optional<annotation::RectHandle> rotateZoneHit(QPointF point) const;
    void updateCursor(bool overElement, const std::optional<annotation::Handle>& handle,
                      Qt::KeyboardModifiers modifiers);
    void refreshHoverCursorForModifierChange(Qt::KeyboardModifiers modifiers);
    void setWatermarkDialCursor();
    std::optional<QRectF> interactionDirtyRect() const;
    std::optional<QUuid> m_hoveredID;
    std::optional<annotation::Handle> m_hoveredHandle;
    bool m_draggingLensPan = false;
    bool m_draggingLensDial = false;
    double m_dialStartZoom = 4;
    std::optional<QUuid> m_pathEditID;
    std::optional<annotation::Point> m_lastDragImagePoint;
    bool m_suppressBlanketInvalidation = false;

    // Press routing, drag steps and release (CanvasPointer.cpp).
    void primaryPress(QMouseEvent* event, int clickCount);
    bool doubleClickPress(QPointF viewPoint, annotation::Point point, const std::optional<QUuid>& hit);
    bool optionClickPress(QPointF viewPoint, annotation::Point point);
    bool handlePress(QPointF viewPoint, annotation::Point point);
    bool rotationPress(annotation::Point point, annotation::RectHandle corner);
    void secondaryPress(QMouseEvent* event);
    void primaryRelease(QMouseEvent* event);
    // One drag step at m_lastDragImagePoint; also re-run when Shift or Alt changes mid-drag.
    void performActiveDrag(Qt::KeyboardModifiers modifiers);
    void rotationStep(annotation::Point point, bool constrained);
    void handleStep(annotation::Point point, Qt::KeyboardModifiers modifiers);
    void applyLensDial(double imageX);
    // Opens the editor of the text or step badge with that id; false when it has none.
    bool openElementEditor(const QUuid& id);
    double secondsNow() const;

    bool m_awaitingTextDraftEdit = false;
    bool m_draggingHandle = false;
    bool m_spacePanDragging = false;
    double m_dialStartImageX = 0;
    bool m_draggingRotation = false;
    annotation::Point m_rotationDragCenter;
    double m_rotationDragStartAngle = 0;
    double m_rotationDragStartRotation = 0;
    annotation::RectHandle m_rotationDragCorner = annotation::RectHandle::topRight;
    std::optional<QUuid> m_pendingClickEditID;
    QPointF m_mouseDownViewPoint;
    // When an inline field last closed, on the controller's clock; a press soon after only closes.
    std::optional<double> m_lastTextEntryEndedAt;

    // Inline text fields (CanvasInlineFields.cpp).
    void beginInlineField(annotation::Point imageAnchor, const QString& initialText, double fontSize,
                          const annotation::RGBAColor& color,
                          const std::optional<annotation::AnnotationStyle>& style);
    void beginWatermarkField(const QString& text, double fontSize, const annotation::RGBAColor& color);
    void commitTextEditing();
    // Closes the field without telling the controller.
    void removeField();
    // Closes the field and cancels the controller's edit of its kind.
    void cancelTextEditing();
    std::optional<annotation::AnnotationStyle> liveInlineStyle() const;
    void applyInlineFieldLineMetrics();
    void resizeFieldToFit();
    void layoutCenteredField(std::optional<QSizeF> size);
    void refreshInlineEffects();
    void inlineTextChanged();
    void setInlineFont(double viewSize);
    QString inlinePlaceholder(const QString& initialText) const;

    QPointer<InlineTextField> m_textField;
    std::optional<annotation::AnnotationStyle> m_inlineStyle;
    std::optional<annotation::Point> m_textAnchor;
    InlineKind m_inlineKind = InlineKind::text;
    double m_inlineRotationDegrees = 0;
    double m_inlineBadgeRadius = 0;

    // Keys (CanvasKeyboard.cpp).
    bool focusNextPrevChild(bool next) override;
    void modifierChanged(Qt::KeyboardModifiers modifiers);
    bool keyCommand(QKeyEvent* event);
    bool ctrlShortcut(QKeyEvent* event);
    bool characterCommand(QKeyEvent* event);

    // Dropped and pasted pictures (CanvasImageDrop.cpp).
    bool acceptsDrop(const QMimeData* data) const;
    bool pasteSystemImage();
};

} // namespace tulvo::editorview
