#pragma once

// The chrome of one pin: a mode panel on the left, a slider panel in the middle and an actions panel
// on the right, in one row just above the pin's top edge (PinnedImageChromeLayout), with an invisible
// drag strip behind them through which the user moves the pin by grabbing the space between the
// buttons. The overlay builds the panels once, places them against the pin's frame, shows, fades,
// repositions and hides them, and reports pointer presence and chrome drags to its owner, the pin
// window's controller, which decides when the chrome is shown.
//
// Which panels a pin gets:
//   left    video controls for a pin with video; else the transform panel for a pin with image
//           transforms; else the text-edit panel for a text pin; else the browse panel for a pin
//           with a browse toggle; else none
//   middle  the text centre panel (font size or opacity) for a text pin, the opacity panel otherwise
//   right   the actions panel, with the font-size toggle first for a text pin that has one
//
// X11 has no child windows that follow their parent: while the user drags the pin through its
// chrome, the overlay moves the panels along with the pin window itself; any other move of the pin
// is followed by reposition(). Without a compositing manager the drag strip is not shown (it would
// be drawn black); the panels' own empty chrome still moves the pin.
//
// Rectangles are global coordinates of Qt (y down). Main thread.

#include "core/Lifetime.h"
#include "pinchrome/PinnedChromeModePanels.h"
#include "pinchrome/PinnedChromeValuePanels.h"
#include "pinchrome/PinnedImageChromePanel.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class Localizer;
class MediaPlayback;
class PinnedImageSessionController;

struct PinnedImageControlsOverlayDeps {
    // The tooltips' texts (required); must outlive the overlay.
    const Localizer* texts = nullptr;
    // Whether the desktop can read text in images, which offers the Live Text switch.
    bool supportsImageTextSelection = false;
    // Whether the desktop composites windows now.
    bool composites = true;
};

// What the chrome's buttons do. Optional ones may be left empty: no such button.
struct PinnedImageControlsActions {
    std::function<void()> onCopy;
    std::function<void()> onClose;
    std::function<void()> onEdit;
    std::function<void()> onRotate;
    std::function<void()> onToggleTextEditing;
    std::function<void()> onToggleImageTextSelection;
    std::function<void()> onToggleBrowsing;
    std::function<void()> onToggleFontSizeSlider;
};

class PinnedImageControlsOverlay {
public:
    // `videoPlayback` (may be null) must outlive the overlay, as must the controller.
    PinnedImageControlsOverlay(PinnedImageControlsOverlayDeps deps,
                               PinnedImageSessionController& sessionController, MediaPlayback* videoPlayback,
                               bool showsImageTransforms, bool showsTextFontSize, bool showsBrowseToggle,
                               PinnedImageControlsActions actions);
    ~PinnedImageControlsOverlay();
    PinnedImageControlsOverlay(const PinnedImageControlsOverlay&) = delete;
    PinnedImageControlsOverlay& operator=(const PinnedImageControlsOverlay&) = delete;

    // Places the chrome against `frame` (the pin window's), attaches it to `parent` and fades it in.
    void show(const QRectF& frame, QWidget* parent);
    // Places the chrome and sets every panel to `alpha` at once; at 0.001 or below it is taken off.
    void reveal(double alpha, const QRectF& frame, QWidget* parent);
    // Places the chrome again, only while it is visible.
    void reposition(const QRectF& frame);
    // The region in which the pointer counts as over the pin: `frame` joined with the panels on screen
    // now (the drag strip lies within them). Panels that are hidden, fading out or never placed add
    // nothing.
    QRectF interactionFrame(const QRectF& frame) const;
    // Fades every panel out and detaches it; the hover flags are reset without a presence report.
    void hide();
    bool isVisible() const { return m_isVisible; }

    // The pointer moved over the chrome.
    std::function<void()> onPointerMoved;
    // Whether the pointer is over any chrome panel.
    std::function<void(bool)> onPointerPresenceChanged;
    // A move of the pin through the chrome started (true) or ended (false).
    std::function<void(bool)> onDragStateChanged;

    // The panels, for the owner's tests and screenshots; absent ones are null.
    PinnedImageChromePanel* rotateChrome() const { return m_rotateChrome.get(); }
    PinnedImageChromePanel* opacityChrome() const { return m_opacityChrome.get(); }
    PinnedImageChromePanel* fontSizeChrome() const { return m_fontSizeChrome.get(); }
    PinnedImageChromePanel& actionsChrome() const { return *m_actionsChrome; }
    PinnedImageChromePanel& dragStripChrome() const { return *m_dragStripChrome; }

    bool isPointerOverChrome() const
    {
        return m_rotateHovered || m_opacityHovered || m_actionsHovered || m_stripHovered;
    }

private:
    void wire(PinnedImageChromePanel& panel, bool PinnedImageControlsOverlay::*hovered);
    void notifyPresence();
    void layoutChrome(const QRectF& frame);
    PinnedImageChromePanel* middleChrome() const;
    // Strip, left, middle, actions: the order in which they are attached, the strip beneath.
    std::vector<PinnedImageChromePanel*> panelsInStackingOrder() const;

    PinnedImageControlsOverlayDeps m_deps;
    std::unique_ptr<PinnedImageChromePanel> m_rotateChrome;
    std::unique_ptr<PinnedImageChromePanel> m_opacityChrome;
    std::unique_ptr<PinnedImageChromePanel> m_fontSizeChrome;
    std::unique_ptr<PinnedImageChromePanel> m_actionsChrome;
    std::unique_ptr<PinnedImageChromePanel> m_dragStripChrome;
    QPointer<QWidget> m_parent;
    bool m_isVisible = false;
    bool m_rotateHovered = false;
    bool m_opacityHovered = false;
    bool m_actionsHovered = false;
    bool m_stripHovered = false;
    bool m_isDragging = false;
    // Ends first: the panels' callbacks are bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo
