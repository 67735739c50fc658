#pragma once

// What the selection overlay needs of the annotation editor when it marks up its region in place:
// one editing session over the region's image at the display's scale, with the canvas laid exactly
// over the region and the toolbar the overlay floats beside it. The session reports the user's
// ending (finish with an action, confirm, cancel) and the gestures the overlay answers (zooming the
// region, dragging the toolbar, tool or selection changes that move the toolbar); the overlay asks
// it what it holds (the document, what the pointer may do over the canvas).
//
// The canvas and the toolbar are the session's widgets, parented to the overlay's view by the
// session's factory. Main thread only.

#include "annotation/AnnotationAction.h"
#include "annotation/AnnotationDocument.h"
#include "screenshotoverlay/OverlayPointerRouting.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>

class QWidget;

namespace tulvo {

class OverlayElementsDrawing;

class InPlaceAnnotationEditor {
public:
    struct Callbacks {
        // The toolbar's finish buttons: copy, save or pin the annotated region.
        std::function<void(AnnotationAction action)> onFinish;
        // A double-click on the canvas that hits no element: finish with copy.
        std::function<void()> onConfirm;
        // The toolbar's cancel, or Escape (or a right-click) on the canvas with nothing left to
        // dismiss.
        std::function<void()> onCancel;
        // The toolbar's switches of the region's capture to a screen recording or to a scrolling
        // capture; none: the toolbar does not offer that switch.
        std::function<void()> onSwitchToRecording;
        std::function<void()> onSwitchToScrollCapture;
        // A scroll over the canvas that the canvas does not use itself: zoom the region by `delta`.
        std::function<void(double delta)> onRegionZoom;
        // The toolbar is dragged by its handle: `translation` since the drag began (y down); the
        // first event of a drag says so.
        std::function<void(QSizeF translation, bool isFirst)> onToolbarDrag;
        std::function<void()> onToolbarDragEnded;
        // The tool or the selected element changed: the toolbar's size may have changed.
        std::function<void()> onToolbarContentChanged;
        // Whether the overlay handles `point` (overlay coordinates) itself: the canvas then shows no
        // cursor or hover of its own there.
        std::function<bool(QPointF point)> hostClaimsPoint;
    };

    virtual ~InPlaceAnnotationEditor() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // The canvas over the region (framed by the overlay) and the toolbar's content (the overlay
    // puts it in its floating container).
    virtual QWidget* canvas() = 0;
    virtual QWidget* toolbar() = 0;

    // The document being edited: the region's image and the elements drawn over it.
    virtual const annotation::AnnotationDocument& document() const = 0;
    // Draws the document's elements for the overlay, which shows them itself while the canvas is
    // hidden (the region being moved or resized). The same object for the editor's whole life.
    virtual std::shared_ptr<const OverlayElementsDrawing> elementsDrawing() const = 0;
    // What the editor is doing, for the overlay's pointer routing.
    virtual OverlayPointerRouting::EditorState pointerState() const = 0;
    // An inline text field is open in the canvas (keys and scrolls belong to it).
    virtual bool isEditingText() const = 0;

    // The region moved or changed size: `newBase` is its new image; the elements move by
    // `elementOffsetPixels` so they stay where they were on screen.
    virtual void adjustRegion(const QImage& newBase, QPoint elementOffsetPixels) = 0;
    // Whether the toolbar stands above the region (its popovers then open downwards).
    virtual void setToolbarPlacedAbove(bool above) = 0;

protected:
    InPlaceAnnotationEditor() = default;
    InPlaceAnnotationEditor(const InPlaceAnnotationEditor&) = default;
    InPlaceAnnotationEditor& operator=(const InPlaceAnnotationEditor&) = default;
};

class InPlaceAnnotationEditorFactory {
public:
    virtual ~InPlaceAnnotationEditorFactory() = default;

    // A session over `regionImage` (device pixels) at `scale` device pixels per logical pixel, with
    // the select tool chosen and no crop tool; its canvas and toolbar are children of `parent`.
    virtual std::unique_ptr<InPlaceAnnotationEditor> makeEditor(const QImage& regionImage, double scale,
                                                                QWidget* parent) = 0;

protected:
    InPlaceAnnotationEditorFactory() = default;
    InPlaceAnnotationEditorFactory(const InPlaceAnnotationEditorFactory&) = default;
    InPlaceAnnotationEditorFactory& operator=(const InPlaceAnnotationEditorFactory&) = default;
};

} // namespace tulvo
