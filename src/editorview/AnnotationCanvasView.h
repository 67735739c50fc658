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
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "editor/InlineFieldLines.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QPainter;

namespace tulvo {
class Localizer;
}

namespace tulvo::annotation {
class AnnotationImageDecodeCache;
}

namespace tulvo::editor {
class AnnotationEditorController;
}

namespace tulvo::widgets {
class CanvasCursors;
class InlineTextField;
} // namespace tulvo::widgets

namespace tulvo::editorview {

class EditorCommands;
class CanvasDocumentLayers;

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

    // The controller changed what the canvas shows: the brush cursor and an open field follow, and
    // the whole canvas is redrawn unless an active drag invalidates its own dirty rectangle.
    void controllerDidChange();
    // One size step (a wheel line, a key press, a pinch) for the open field, the selection or the
    // current tool; false when nothing took it (the select tool with nothing selected).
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
public:
    // What the pointer is over: the topmost element, the selected element's handle, and whether it is
    // on or near the selected box-shaped element.
    std::optional<QUuid> hoveredID() const { return m_hoveredID; }
    std::optional<annotation::Handle> hoveredHandle() const { return m_hoveredHandle; }
    bool selectedRectHovered() const { return m_selectedRectHovered; }
    // Shows an opacity (0...1) as a percentage beside the view point until 0.2 s after the last call.
    void showOpacityReadout(double opacity, QPointF at);
    std::optional<QString> opacityReadoutText() const;
    // The view rectangle covering everything an interaction under way can change (the selection,
    // the element being drawn, the marquee); nothing when there is none of these.
    std::optional<QRectF> interactionDirtyRect() const;
    // For a crop-region host that draws its own crop chrome: the content and crop rectangles in view
    // coordinates (nothing outside crop-region mode or without a crop), writing the crop back from
    // a view rectangle, and view lengths in image pixels.
    struct CropChromeGeometry {
        QRectF imageRect;
        QRectF cropRect;
    };
    std::optional<CropChromeGeometry> cropChromeGeometry() const;
    void setCropRect(const QRectF& viewRect);
    double imagePixelLength(double viewLength) const;

private:
    enum class InlineKind { text, watermark, stepBadge };
    // The open inline field as the draw pass sees it.
    struct InlineFieldSnapshot {
        InlineKind kind = InlineKind::text;
        // Image point of the field's text body (its top-left).
        std::optional<annotation::Point> anchor;
        // What is typed, and the placeholder shown while nothing is.
        QString text;
        QString placeholder;
        // The field font's size in view points, when it has a font.
        std::optional<double> fontPointSize;
        // The style the field edits.
        std::optional<annotation::AnnotationStyle> liveStyle;
    };
    // Answered by the press, drag and inline field code: a pointer move with a button held; the open
    // field, nothing when none is open; a new font size (image pixels) after a size step; the field
    // following a controller change (the watermark's angle, text effects, opacity).
    void mouseDragEvent(QMouseEvent* event);
    std::optional<InlineFieldSnapshot> inlineFieldSnapshot() const;
    void inlineFieldFontSizeChanged(double fontSize);
    void refreshInlineFieldAfterControllerChange();

    // Hover and cursor choice (CanvasHover.cpp).
    std::vector<annotation::HandlePoint> worldHandles(const annotation::AnnotationElement& element) const;
    std::optional<annotation::Handle> nearestMidPointHandle(annotation::Point point) const;
    bool insertionSpot(const annotation::AnnotationElement& element, annotation::Point point) const;
    void updateSelectedRectHover(annotation::Point point);
    std::optional<annotation::Handle> handleHit(QPointF point) const;
    std::optional<annotation::RectHandle> rotateZoneHit(QPointF point) const;
    void updateCursor(bool overElement, const std::optional<annotation::Handle>& handle,
                      Qt::KeyboardModifiers modifiers);
    // Re-chooses the cursor from the stored hover state after a modifier key changed.
    void refreshHoverCursorForModifierChange(Qt::KeyboardModifiers modifiers);
    void setWatermarkDialCursor();
    bool cropChromeClaims(QPointF point) const;
    bool hostClaims(QPointF point) const;
    std::optional<annotation::AnnotationElement> selectedElement() const;
    double brushDiameter() const;

    // Drawing (CanvasDrawing.cpp).
    QColor accentColor(double alpha = 1) const;
    void drawDocument(QPainter& painter, const QRect& dirty, const std::optional<InlineFieldSnapshot>& field);
    void drawCropAffordance(QPainter& painter);
    void drawHover(QPainter& painter, const std::optional<InlineFieldSnapshot>& field);
    void drawSelection(QPainter& painter, const std::optional<InlineFieldSnapshot>& field);
    void drawLiveTextOutline(QPainter& painter, const InlineFieldSnapshot& field);
    void drawDraftEffectBorder(QPainter& painter);
    void drawMarquee(QPainter& painter);
    void drawOpacityReadout(QPainter& painter);
    void drawElementHandles(QPainter& painter, const annotation::AnnotationElement& element, double alpha);
    void strokeElementFrame(QPainter& painter, const annotation::AnnotationElement& element,
                            const QColor& color, bool dashed);
    void strokeWatermarkTile(QPainter& painter, const annotation::AnnotationElement& element,
                             const QColor& color, bool dashed,
                             const std::optional<InlineFieldSnapshot>& field);

    // Wheel and pinch (CanvasWheel.cpp).
    bool event(QEvent* event) override;
    void adjustOpacityAtCursor(QPointF point, double amount);
    bool adjustLeaderIfHovering(QPointF point, double amount);
    void refreshBrushCursorAfterAdjust();

    std::optional<QUuid> m_hoveredID;
    std::optional<annotation::Handle> m_hoveredHandle;
    bool m_selectedRectHovered = false;
    // Where the pointer last moved over the canvas; nothing once it left.
    std::optional<QPointF> m_pointerViewPoint;
    struct OpacityReadout {
        QString text;
        QPointF at;
    };
    std::optional<OpacityReadout> m_opacityReadout;
    Cancellable m_opacityReadoutClear;
    std::unique_ptr<widgets::CanvasCursors> m_cursors;
    std::unique_ptr<annotation::AnnotationImageDecodeCache> m_images;
    std::unique_ptr<CanvasDocumentLayers> m_layers;
    // Drag state that the press and drag handling sets and hover, handles and redraw read.
    bool m_draggingLensPan = false;
    bool m_draggingLensDial = false;
    double m_dialStartZoom = 4;
    std::optional<QUuid> m_pathEditID;
    std::optional<annotation::Point> m_lastDragImagePoint;
    bool m_suppressBlanketInvalidation = false;
    Lifetime m_lifetime;

    // ---- Press routing, drags, inline fields, keys, drops (CanvasPointer.cpp, CanvasInlineFields.cpp,
    // CanvasKeyboard.cpp, CanvasImageDrop.cpp)
public:
    // The placeholders of empty text and watermark fields; without texts a field shows none.
    const Localizer* texts = nullptr;
    // The editor's commands its keys run (the tool and mode letters, the element commands: undo,
    // the clipboard, deleting, the layer moves); without them those keys pass on. While they are
    // set the canvas is where their paste puts a picture.
    void setCommands(EditorCommands* commands);
    const editor::AnnotationEditorController& controller() const { return m_controller; }
    EditorCommands* commands() const { return m_commands; }
    // Ctrl+V: whether there is something to paste (copied elements, a picture copied elsewhere, or a
    // copy still being read), and pasting it (a picture at the pointer when it is over the image);
    // false when nothing was. A copy still being read is pasted once it has been: true then.
    bool canPaste() const;
    bool paste();
    // The open inline field, nothing when none is open.
    widgets::InlineTextField* inlineField() const;

private:
    EditorCommands* m_commands = nullptr;
    Subscription m_commandsEntered;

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
    void placeField(QPointF topLeft, QSizeF size);
    // The open field's face at its size, in view points.
    editor::InlineFieldLines inlineFieldLines() const;
    void refreshInlineEffects();
    void inlineTextChanged();
    void setInlineFont(double viewSize);
    QString inlinePlaceholder(const QString& initialText) const;

    QPointer<widgets::InlineTextField> m_textField;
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
    bool pasteCurrent(std::optional<annotation::Point> anchor);
    std::optional<annotation::Point> pasteAnchor() const;
    bool pasteSystemImage(std::optional<annotation::Point> anchor);
};

} // namespace tulvo::editorview
