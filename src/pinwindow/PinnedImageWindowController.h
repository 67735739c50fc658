#pragma once

// The controller of one pin on screen: it owns the pin's window (PinnedImagePanel), the window's
// content view for the payload's kind, the pin's session state, its chrome (the controls overlay and
// the zoom display) and its input watchers, and it is the window the session state moves and
// resizes. The pin manager makes it through PinnedImageWindowFactory and forgets it when its window
// closes.
//
// X11 has no child windows that follow their parent: every move and resize of the pin window, by any
// means, repositions the chrome here. A fully transparent pin (opacity at most 0.0001) lets clicks
// through to the window beneath until Ctrl is held or the pointer rests on its chrome.
//
// Main thread.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Subscription.h"
#include "pin/PinnedContentPayload.h"
#include "pin/PinnedImageContextMenu.h"
#include "pin/PinnedImagePlacement.h"
#include "pinimage/PinnedVideoView.h"
#include "pinsession/PinnedImageWindowControlling.h"
#include "pinwindow/PinnedImageKeyCommands.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace tulvo {

struct PinSettings;
class AnnotationFileSaver;
class BackgroundExecutor;
class DesktopAppearance;
class DesktopCompositing;
class FileWorkspace;
class GeneralPasteboard;
class LiveTextImageSupport;
class Localizer;
class MediaPlayback;
class MediaPlayerMaking;
class OwnPasteboardLedger;
class PinRevealInputWatching;
class PinnedLinkContentMaking;
class PinnedImageControlsOverlay;
class PinnedImageInPlaceEditing;
class PinnedImagePanel;
class PinnedImagePicture;
class PinnedImageTranslating;
class PinnedImageView;
class PinnedInteractiveContainerView;
struct PinnedImageEditingDeps;
class PinnedStickerMagnifyEventRouter;
class PinnedVideoSaver;
class PinnedWindowLevels;
class TextRecognizing;
class ToastShowing;
class SecurityScopedFileAccess;

// One attached screen and its device pixels per logical pixel.
struct PinnedScreen {
    PinnedStickerScreenBounds bounds;
    double backingScale = 1;
};

// What every pin window is made with. The pointers must outlive every controller made with them.
struct PinnedImageWindowDeps {
    const Localizer* texts = nullptr;        // required
    const PinSettings* settings = nullptr;   // required: default opacity and shadow
    std::shared_ptr<MainQueue> mainQueue;    // required
    PinnedWindowLevels* levels = nullptr;    // required
    GeneralPasteboard* pasteboard = nullptr; // required: copying a pin
    OwnPasteboardLedger* ledger = nullptr;   // required: copying a pin
    // Whether the desktop composites windows; none: it does not, and pins stay opaque.
    DesktopCompositing* compositing = nullptr;
    // Ctrl and pointer motion anywhere; none: a transparent pin is found only through its chrome.
    PinRevealInputWatching* revealInput = nullptr;
    // Whether the desktop can read text in images (offers Live Text selection), and how an image
    // pin reads it; none: no Live Text.
    bool supportsImageTextSelection = false;
    const LiveTextImageSupport* liveText = nullptr;
    BackgroundExecutor* executor = nullptr;
    // Whether the desktop looks dark, which text pins follow; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Where touchpad pinches are routed; a shown pin takes those over its window. None: pins do not
    // follow pinches (Ctrl+wheel still zooms).
    PinnedStickerMagnifyEventRouter* magnifyRouter = nullptr;
    // Saving an image pin to a file the user picks: a still image as PNG, a movie as a copy of its
    // file; none: pins of that kind offer no saving. A failed save is told through `toast`, which
    // is required with either saver.
    AnnotationFileSaver* imageSaver = nullptr;
    PinnedVideoSaver* videoSaver = nullptr;
    ToastShowing* toast = nullptr;
    // Reads all the text of an image pin for its Copy All Text entry (with `executor`); none: the
    // entry is not offered.
    TextRecognizing* textRecognizer = nullptr;
    // How a video pin plays its movie; without either, it shows the movie's first frame and says that
    // videos cannot be played here.
    MediaPlayerMaking* players = nullptr;
    const SecurityScopedFileAccess* fileAccess = nullptr;
    // Where a double-click on a file, audio or document pin opens its file; none: it does nothing.
    FileWorkspace* files = nullptr;
    // The attached screens, primary first; empty: Qt's screens.
    std::function<std::vector<PinnedScreen>()> screens;
    // What a link pin shows; none: a link pin is never shown.
    PinnedLinkContentMaking* links = nullptr;
    // Marking a still image pin up in place; none: pins are not edited in place.
    const PinnedImageEditingDeps* editing = nullptr;
    // Translating an image pin in its in-place editor (with `editing`); none: no pin offers
    // translate.
    PinnedImageTranslating* translation = nullptr;
    // The pointer's global position; empty: the cursor's.
    std::function<QPointF()> cursorPosition;
    // Whether a Ctrl key is held now; empty: asked from the keyboard.
    std::function<bool()> isControlHeld;
};

class PinnedImageWindowController final : public PinnedImageWindowControlling {
public:
    // The window's first frame, the content's size at scale 1 and the scale it opens at.
    struct InitialLayout {
        QRectF frame;
        QSizeF initialSize;
        double scale = 1;
        bool operator==(const InitialLayout&) const = default;
    };

    // Builds the window and its content without showing it.
    PinnedImageWindowController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                                std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks,
                                const PinnedImageWindowDeps& deps);
    ~PinnedImageWindowController() override;
    PinnedImageWindowController(const PinnedImageWindowController&) = delete;
    PinnedImageWindowController& operator=(const PinnedImageWindowController&) = delete;

    // The screen a pin opens on: the first whose frame holds the pointer, else the one holding the
    // middle of `sourceWindowFrame`, else the first; none without screens.
    static std::optional<PinnedScreen> targetScreen(const std::vector<PinnedScreen>& screens, QPointF pointer,
                                                    std::optional<QRectF> sourceWindowFrame);
    // The initial layout of an image of `imageSize` pixels (or `displaySize` logical pixels when
    // known) on `screen`: at its own size, shrunk to fit the visible frame, never enlarged, centred.
    static InitialLayout imageLayout(QSizeF imageSize, std::optional<QSizeF> displaySize,
                                     const std::optional<PinnedScreen>& screen);
    // A frame of `size` centred on the visible frame of `screen`, each side no more than 90 % of it.
    static QRectF centeredInitialFrame(QSizeF size, const std::optional<PinnedScreen>& screen);

    std::shared_ptr<PinWindowHandle> window() const override;
    const PinnedContentPayload& payload() const override { return m_payload; }
    PinnedImageSessionController& sessionController() const override { return *m_session; }
    void show(bool allowsInitialKey) override;
    void hideChrome() override;
    void setVideoWindowVisible(bool visible) override;
    bool isEditing() const override;
    void setEditAnnotateOrigin(bool origin) override;
    void setEditOnResult(std::function<void(const AnnotationResult&)> onResult) override;
    void beginEditing() override;
    std::optional<bool> editorTranslateMode() const override;
    void toggleEditorTranslate() override;
    // The pin's translate command: logs the request, starts in-place editing when it has not, and
    // turns the editor's translate mode on. Only the log line for a pin that cannot be edited.
    void translatePinnedImage();
    // Whether the pin offers translate now: it can be edited in place and an engine can be used.
    bool offersTranslation() const;

    // Whether the payload's kind has a view here; a pin without one closes as soon as it is shown.
    bool hasContentView() const;
    PinnedImagePanel& panel() const { return *m_panel; }
    PinnedImageControlsOverlay& controlsOverlay() const { return *m_overlay; }
    // The in-place editing of a still image pin; null for other pins or without editing services.
    PinnedImageInPlaceEditing* inPlaceEditing() const { return m_editing.get(); }
    bool showsShadow() const { return m_showsShadow; }
    // The player of a video pin; none for every other pin and for a movie that cannot be played.
    MediaPlayback* videoPlayback() const { return m_videoPlayback.get(); }
    // The browse container around the live content of a PDF, link or document pin; null for others.
    PinnedInteractiveContainerView* interactiveContainer() const { return m_interactiveContainer; }

    // The context menu for the pin's current state, its entries bound to the actions below.
    std::unique_ptr<QMenu> buildContextMenu();
    // Ends text editing and Live Text selection, then shows the menu at `global` until it closes.
    void showContextMenu(QPoint global);
    void perform(PinnedImageContextMenu::Action action);
    // A key typed into the pin window; whether it was handled.
    bool handleKey(const QKeyEvent& event);
    // Ctrl+wheel zooms the pin (as a pinch does), Ctrl+Shift+wheel changes its opacity.
    bool handleWheel(const QWheelEvent& event);
    // A pinch step with `magnification` at `global`; not taken during in-place editing, while the pin
    // is hidden or fully transparent, or outside its frame.
    bool handleMagnify(double magnification, QPointF global);

    // Ctrl went down or up (`held`), anywhere.
    void updateControlReveal(bool held);

private:
    class Handle;

    QPointF cursor() const;
    std::vector<PinnedScreen> screens() const;
    bool controlHeld() const;
    bool composites() const;
    PinnedImageKeyCommands::PinFacts keyFacts() const;
    void performKey(const PinnedImageKeyCommands::Outcome& outcome);
    void installMagnifyMonitor();
    bool canSave() const;
    bool canCopyAllImageText() const;
    void copy();
    void copyImageTextSelection();
    void copyAllImageText();
    void saveToFile();
    void resetZoom();
    void toggleShadow();
    void close();
    void windowWillClose();
    void resignedKey();

    void repositionControlsIfNeeded();
    void scheduleControlsHide();
    void revealControlsTransiently();
    void updateChromeReveal(double alpha);
    void hideTransientUIIfPointerOutside();
    void updateMouseEventPassthrough(double opacity);
    void syncTransparentRevealState(double opacity);
    void installPointerHoverMonitor();
    void handleTransparentStickerPointerHover();
    void cancelControlsHide();
    // The view of an image pin; a movie gets its player, or says why it has none (`videoProblem`).
    PinnedImageView* makeImageView(const PinnedImagePayload& image, PinnedVideoView::Problem videoProblem);
    // The still picture the pin shows. A payload that brings a decoded image (the first, or an edit)
    // hands it to a new picture, and keeps only the bytes that give it back.
    std::shared_ptr<PinnedImagePicture> takePicture();
    // Begins in-place editing once the picture is decoded, then runs `next` (may be empty).
    void beginEditingThen(std::function<void()> next);
    void restoreContentAfterEditing();
    // Makes `content` (the live view of a PDF, link or document pin) the pin's content inside a browse
    // container: it behaves as a sticker (drag moves, edges resize, a double click browses, a right
    // click opens the pin's menu) until it browses; the container's state and the session's
    // isBrowsingContent follow each other both ways. The container follows the pin's opacity and
    // draws the outline of a revealed transparent pin.
    // Returns the container, the panel's.
    PinnedInteractiveContainerView& hostInteractiveContent(QWidget* content);

    PinnedContentPayload m_payload;
    PinnedImageWindowCallbacks m_callbacks;
    PinnedImageWindowDeps m_deps;
    bool m_showsShadow = false;
    // Outlives the panel and the chrome, which watch it.
    std::unique_ptr<MediaPlayback> m_videoPlayback;
    std::unique_ptr<PinnedImageSessionController> m_session;
    // A still image pin's picture, shared with its view; it outlives the view while the pin is
    // edited in place.
    std::shared_ptr<PinnedImagePicture> m_picture;
    std::unique_ptr<PinnedImagePanel> m_panel;
    std::shared_ptr<Handle> m_handle;
    std::unique_ptr<PinnedImageControlsOverlay> m_overlay;
    bool m_hasContent = false;
    // Owned by the panel's content.
    PinnedInteractiveContainerView* m_interactiveContainer = nullptr;
    // Made after the panel and gone before it: the editor's canvas lives in the panel meanwhile.
    std::unique_ptr<PinnedImageInPlaceEditing> m_editing;
    std::optional<Cancellable> m_hideControlsTask;
    bool m_pointerOnControls = false;
    bool m_chromeDragActive = false;
    bool m_pointerInsideTransparentSticker = false;
    bool m_closed = false;
    // A save dialog of this pin is open: another save waits until it is answered.
    bool m_saving = false;
    std::optional<Subscription> m_controlWatch;
    std::optional<Subscription> m_pointerHoverWatch;
    // Ends first: deferred work and callbacks are bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo
