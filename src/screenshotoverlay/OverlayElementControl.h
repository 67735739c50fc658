#pragma once

// When one overlay's element mode may start and which element mode and edge snapping it uses:
// Ctrl held and seen released once since the overlay opened (a session begun with Ctrl still down
// from its shortcut does not drop straight into element mode), and the desktop's elements under the
// display (or stand-ins a test sets). The overlay's state decides when to enter and leave (its
// phase, its drag); this keeps the parts and answers what they show.
//
// Coordinates are the overlay's own: logical pixels from its display's top-left corner, y down.
// Main thread only.

#include "capture/PickableWindow.h"
#include "screenshotoverlay/OverlayElementMode.h"
#include "screenshotoverlay/OverlayElementSource.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class OverlayElementControl {
public:
    // Picking the interface element under the pointer while Ctrl is held. The overlay tells it when
    // Ctrl goes down or up and where the pointer goes, and asks it what is picked; it keeps the
    // element chain and answers the accessibility service.
    class ElementMode {
    public:
        virtual ~ElementMode() = default;
        virtual bool isActive() const = 0;
        // Ctrl went down while choosing with no drag running (and Ctrl was seen released since the
        // overlay opened): turn on and detect at `local`. Whether element mode is on now.
        virtual bool enter(QPointF local) = 0;
        // Ctrl went up, or the overlay's mode changed: turn off.
        virtual void exit() = 0;
        // The pointer moved to `local` while element mode is on.
        virtual void pointerMoved(QPointF local) = 0;
        // The pointer left the display: forget the chain.
        virtual void clear() = 0;
        // The picked element's frame (local), when there is one.
        virtual std::optional<QRectF> pickedFrame() const = 0;
        virtual bool hasChain() const = 0;
        // Found nothing because the accessibility service does not answer.
        virtual bool needsPermission() const = 0;
        // Picks the element `delta` levels further out (positive) or in, within the chain.
        virtual void stepLevel(int delta) = 0;
        // Puts the picked element's text on the clipboard once it is read (a beep when it has
        // none), then tells the overlay through elementTextCopied().
        virtual void copyPickedText() = 0;

    protected:
        ElementMode() = default;
        ElementMode(const ElementMode&) = default;
        ElementMode& operator=(const ElementMode&) = default;
    };

    // Moving a dragged point onto the edges of the interface elements and the window under it.
    class EdgeSnap {
    public:
        virtual ~EdgeSnap() = default;
        // A new drag begins, or a nudge ends snapping for this one: forget the edges found so far.
        virtual void reset() = 0;
        // Where a drag's point (local, inside the display) lands.
        virtual QPointF snapped(QPointF local) = 0;

    protected:
        EdgeSnap() = default;
        EdgeSnap(const EdgeSnap&) = default;
        EdgeSnap& operator=(const EdgeSnap&) = default;
    };

    // `controlHeldAtStart`: Ctrl was down when the overlay opened.
    explicit OverlayElementControl(bool controlHeldAtStart);
    ~OverlayElementControl();

    OverlayElementControl(const OverlayElementControl&) = delete;
    OverlayElementControl& operator=(const OverlayElementControl&) = delete;

    // Makes element mode and edge snapping over the desktop's elements under `frame` (global) when
    // the services have elements. `host` is what element mode reads of the overlay; `windows` the
    // pickable windows edges are also snapped to.
    void useDesktopElements(const OverlayServices& services, const QRectF& frame,
                            OverlayElementMode::Host host,
                            std::function<const std::vector<PickableWindow>&()> windows);
    // Replace the parts in use (not owned; each outlives the overlay or is set back to null).
    void setElementMode(ElementMode* mode) { m_mode = mode; }
    void setEdgeSnap(EdgeSnap* snap) { m_snap = snap; }
    ElementMode* elementMode() const { return m_mode; }
    EdgeSnap* edgeSnap() const { return m_snap; }

    // Ctrl is held or not now; letting go arms element mode.
    void controlSeen(bool held);
    bool controlHeld() const { return m_controlHeld; }
    // Element mode is off, there is one, and Ctrl was released since the overlay opened.
    bool mayEnter() const;

    bool isActive() const { return m_mode && m_mode->isActive(); }
    // The picked element's frame while element mode is on.
    std::optional<QRectF> picked() const;
    bool needsPermission() const { return isActive() && m_mode->needsPermission(); }
    bool hasChain() const { return m_mode && m_mode->hasChain(); }

private:
    bool m_controlHeld;
    bool m_armed;
    ElementMode* m_mode = nullptr;
    EdgeSnap* m_snap = nullptr;
    std::unique_ptr<OverlayElementSource> m_source;
    std::unique_ptr<ElementMode> m_ownMode;
    std::unique_ptr<EdgeSnap> m_ownSnap;
};

} // namespace tulvo
