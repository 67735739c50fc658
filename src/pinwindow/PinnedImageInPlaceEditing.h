#pragma once

// Marking up a still image pin where it stands. The pin window itself becomes the annotation
// editor's canvas, showing the image as the pin shows it (turns and mirrors baked in); a crop
// overlay with handles and a corner-radius grip lies over it and the editor's toolbar floats below
// (or above) it. Finishing flattens the document (crop applied, corners rounded when asked) into a
// PNG that replaces the pin's image, or, for an annotation session opened in a pin window, goes to
// whoever opened it; cancelling puts the pin back as it was.
//
// X11 has no child windows: the crop overlay and the toolbar are top-levels of their own, which
// follow the pin window here when it moves or resizes. Which handle the pointer is over is tracked
// from the pointer moving over our own windows, and anywhere on screen when the desktop reports it.
//
// The pin window controller owns one and routes the window's events to it while editing.
// Main thread.

#include "annotation/AnnotationAction.h"
#include "annotation/SelectionHandles.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "editor/AnnotationEditorController.h"
#include "editorview/ToolbarContext.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tulvo {

class AnnotationEditToolbarPanel;
class AnnotationEditorServices;
class AnnotationFileSaver;
class GeneralPasteboard;
class ImageAnalysisOverlayView;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PinRevealInputWatching;
class PinnedContentPayload;
class PinnedImageCropOverlay;
class PinnedImagePanel;
class PinnedImageSessionController;
class ScreenshotTextRecognition;
class ToastShowing;

namespace editorview {
class AnnotationCanvasView;
}

// What in-place editing needs of the application. Everything must outlive the pins made with it.
struct PinnedImageEditingDeps {
    // The editor's model services (main queue, clock, style defaults, clipboards, recent colours),
    // and translation where the program has it: with it the pin's editor offers translate.
    editor::EditorServices services;
    // The toolbar's shared controls and the editor's commands.
    editorview::ToolbarContext toolbar;
    // Reads the picture's text for the editor's OCR mode; none: the OCR mode is not offered.
    const ScreenshotTextRecognition* textRecognition = nullptr;
    // Saves a finished picture where the user picks.
    AnnotationFileSaver* saver = nullptr;
    // Keeps the editor's clipboard reading the desktop's while the pin is marked up (so a copied
    // picture pastes); none: the clipboard is left as it is.
    AnnotationEditorServices* shared = nullptr;
};

class PinnedImageInPlaceEditing final : public QObject {
    Q_OBJECT

public:
    // A corner radius up to this (view pixels) leaves the corners square.
    static constexpr double kSquareCornerRadius = 0.5;
    // A failed save is told as the editor window tells it: this message, this long.
    static constexpr auto kSaveFailedKey = "toast.couldNotSave";
    static constexpr double kSaveFailedToastSeconds = 2.4;

    // The pin window editing happens in, and what the controller does for it.
    struct Host {
        PinnedImagePanel* panel = nullptr;
        PinnedImageSessionController* session = nullptr;
        std::function<const PinnedContentPayload&()> payload;
        // The still picture the pin shows, decoded; null when it is not.
        std::function<QImage()> image;
        std::function<void(const PinnedContentPayload&)> replacePayload;
        // The pin window's backing scale (device pixels per logical pixel).
        std::function<double()> backingScale;
        // Cancels the chrome's pending hide and hides the chrome and the zoom display.
        std::function<void()> hideChrome;
        // Puts a new content view for the (possibly new) payload in the window, with its animation
        // host and the transparency rules applied again.
        std::function<void()> restoreContent;
        std::function<void()> closeWindow;
        std::function<QPointF()> cursor;
        // Around the save dialog.
        std::function<void()> onWillPresentModal;
        std::function<void()> onDidDismissModal;
        const Localizer* texts = nullptr;
        // Tells that a save failed, as the editor window does; none: a failure is only logged.
        // Must outlive the pin.
        ToastShowing* toast = nullptr;
        std::shared_ptr<MainQueue> mainQueue;
        GeneralPasteboard* pasteboard = nullptr;
        OwnPasteboardLedger* ledger = nullptr;
        // Whether the desktop composites windows (the crop overlay's dimming needs it).
        bool composites = true;
        // Pointer motion anywhere; none: only over our own windows.
        PinRevealInputWatching* pointerWatch = nullptr;
    };

    PinnedImageInPlaceEditing(Host host, const PinnedImageEditingDeps& deps);
    ~PinnedImageInPlaceEditing() override;
    PinnedImageInPlaceEditing(const PinnedImageInPlaceEditing&) = delete;
    PinnedImageInPlaceEditing& operator=(const PinnedImageInPlaceEditing&) = delete;

    bool isEditing() const { return m_isEditing; }
    bool annotateOrigin() const { return m_annotateOrigin; }
    void setAnnotateOrigin(bool origin) { m_annotateOrigin = origin; }
    void setOnResult(std::function<void(const AnnotationResult&)> onResult)
    {
        m_onResult = std::move(onResult);
    }

    // Starts editing when the pin is a single-frame still image that is not being turned; otherwise
    // does nothing.
    void beginEditing();
    // Ends editing with the flattened picture and `action`.
    void finishEditing(AnnotationAction action);
    // Ends editing without a result; nothing when not editing.
    void cancelEditing();
    // A key typed into the pin window while editing: Return finishes with copy, Escape cancels,
    // Ctrl+S saves and Ctrl+P pins. Whether it was handled; the rest goes to the canvas.
    bool handleEditingKey(const QKeyEvent& event);
    // The pin window moved or was resized: the companions follow it.
    void windowGeometryChanged();
    // The window is closing: every companion and watch goes.
    void windowWillClose();

    // The windows that float with the pin while editing (crop overlay, toolbar).
    std::vector<QWidget*> companions() const;

    // While editing; null otherwise.
    editor::AnnotationEditorController* editController() const { return m_editController.get(); }
    editorview::AnnotationCanvasView* canvas() const;
    PinnedImageCropOverlay* cropOverlay() const { return m_cropOverlay.get(); }
    AnnotationEditToolbarPanel* toolbar() const { return m_toolbar.get(); }
    ImageAnalysisOverlayView* ocrOverlay() const;
    const std::optional<QString>& recognizedText() const { return m_ocrText; }
    double cropCornerRadius() const { return m_cropCornerRadius; }
    bool isCropDragging() const { return m_cropDragging; }
    bool supportsOCR() const;

    // The document flattened for finishing: crop applied and, above half a pixel of radius, the
    // corners cut round (the radius taken from view pixels to image pixels); none without an editor
    // or when it cannot be drawn.
    std::optional<QByteArray> flattenedEditPNG() const;
    // Which handle the pointer is over now, and the overlay's and cursor's answer to it.
    void updateCropHandleTracking();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterOCRMode();
    void exitEditOCRMode();
    void runEditOCRAnalysis();
    void updateCropOverlay();
    void installCropHandleMonitor();
    void removeCropHandleMonitor();
    void applyEditedImage(const QByteArray& png);
    void teardownEditing();
    void endAnnotationSession(std::optional<AnnotationResult> result);
    void copyPNG(const QByteArray& png);
    void savePNG(const QByteArray& png);
    bool copyAllRecognizedText();
    void layoutOCROverlay();

    Host m_host;
    PinnedImageEditingDeps m_deps;
    bool m_isEditing = false;
    bool m_annotateOrigin = false;
    std::function<void(const AnnotationResult&)> m_onResult;
    std::unique_ptr<editor::AnnotationEditorController> m_editController;
    // Owned by the pin window while it shows it.
    QPointer<editorview::AnnotationCanvasView> m_canvas;
    std::unique_ptr<AnnotationEditToolbarPanel> m_toolbar;
    std::unique_ptr<PinnedImageCropOverlay> m_cropOverlay;
    QPointer<ImageAnalysisOverlayView> m_ocrOverlay;
    std::optional<QMetaObject::Connection> m_ocrModeWatch;
    bool m_lastOCRMode = false;
    // Ending it drops the analysis under way.
    std::unique_ptr<Lifetime> m_ocrTask;
    std::optional<QString> m_ocrText;
    double m_cropCornerRadius = 0;
    bool m_cropDragging = false;
    bool m_cropHandleMonitor = false;
    std::optional<Subscription> m_globalCropHandleMonitor;
    // The editor's clipboard follows the desktop's while editing.
    Subscription m_clipboardFollowed;
    QRect m_lastWindowGeometry;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
