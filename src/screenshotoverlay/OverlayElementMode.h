#pragma once

// Element mode of a selection overlay: while Ctrl is held and no region is being dragged, the
// overlay offers the interface element under the pointer (a button, a field, a pane) instead of the
// window, and the user steps outwards to the elements that enclose it (] and [, Up and Down, the
// scroll wheel). A click or Return takes the offered element's rectangle; C copies its text.
//
// Element mode starts only once Ctrl has been seen released since the overlay opened (a session
// begun with Ctrl still down from its shortcut does not drop straight into it), and only where the
// desktop's accessibility service answers. An application that exposes only one element for its
// whole window (a browser's page before it builds its tree) is asked once to expose its elements
// and looked at again five times over three seconds.
//
// The overlay's state keeps its own facts (phase, drag, windows, loupe) and hands them in; element
// mode asks the detector, which answers later on the main queue; answers to questions that were
// overtaken (the pointer moved on, element mode ended) are dropped. Coordinates are the overlay's
// own (logical pixels, origin at its display's top-left corner, y down). Main thread only.

#include "capture/PickableWindow.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "screenshotoverlay/OverlayElementSource.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class OverlayElementMode {
public:
    // The pointer is looked at again once it is this far from where the elements were last asked for.
    static constexpr double kRequeryDistance = 4;
    // An element covering this much of its window's width and height is all the application exposes.
    static constexpr double kCoarseShare = 0.6;
    // Looks again after (attempt + 1) x this many seconds, for attempts 0 to kLastRedetectAttempt.
    static constexpr double kRedetectStep = 0.2;
    static constexpr int kLastRedetectAttempt = 4;

    // What element mode reads of the overlay's state when it needs it, and what it tells it.
    struct Host {
        // Choosing a region, with no drag running: elements are looked for only then.
        std::function<bool()> choosing;
        // The windows that can be picked, front to back.
        std::function<const std::vector<PickableWindow>&()> windows;
        // What element mode shows changed: the whole overlay is redrawn.
        std::function<void()> changed;
        // The offered element's text is on the clipboard: the capture ends without an image.
        std::function<void()> textCopied;
    };

    // `controlHeldAtOpen`: Ctrl was down when the overlay opened. `source` outlives this object.
    OverlayElementMode(OverlayElementSource& source, const OverlayServices& services, bool controlHeldAtOpen,
                       Host host);

    OverlayElementMode(const OverlayElementMode&) = delete;
    OverlayElementMode& operator=(const OverlayElementMode&) = delete;

    bool isArmed() const { return m_armed; }
    bool isActive() const { return m_active; }
    // Element mode is on but the accessibility service does not answer: the drawing says so.
    bool needsPermission() const { return m_needsPermission; }
    // The last look found only one element for the whole window (or none).
    bool isCoarse() const { return m_coarse; }

    // The element under the pointer and its containers, innermost first, and which one is offered.
    const std::vector<OverlayElementLevel>& chain() const { return m_chain; }
    int index() const { return m_index; }
    // The offered element's rectangle, while element mode is on and offers one.
    std::optional<QRectF> pickedRect() const;
    // The window offered instead while element mode is on and finds no element under the pointer.
    const std::optional<PickableWindow>& hoveredWindow() const { return m_window; }

    // Ctrl went down or up; `point` is where element mode looks first (the loupe point, else the
    // pointer). Releasing Ctrl arms element mode and ends it.
    void controlChanged(bool held, QPointF point);
    // The pointer moved over the display (or was routed to it) with Ctrl held or not. Whether
    // element mode follows the pointer: the loupe moves to `local` and the window hover stays off.
    bool pointerMoved(QPointF local, bool controlHeld);
    // Starts element mode looking at `point`: only when armed, available and choosing, and not on
    // already. Whether it started.
    bool enter(QPointF point);
    // Ends element mode; the overlay falls back to the window under its loupe.
    void exit();
    // Forgets the elements under the pointer (the pointer left the display); element mode stays on.
    void clearChain();

    // Offers the element `delta` levels further out (positive) or in, kept within the chain.
    // Whether the offered element changed.
    bool stepLevel(int delta);
    // A vertical scroll: a level out for a positive delta, in for a negative one. Whether element
    // mode took the scroll (it does while it offers elements).
    bool scrolled(double deltaY);
    // A key (Qt::Key): ] and Up step out, [ and Down step in while element mode is on; C copies the
    // offered element's text. Whether element mode took the key.
    bool keyPressed(int key);

private:
    void updateDetection(QPointF local);
    // Asks for the elements under `local`.
    void detect(QPointF local);
    void chainArrived(QPointF local, const PickableWindow& window, const ElementChain& chain, quint64 generation);
    // Wakes a coarse application once and keeps looking again while it stays coarse.
    void coarseDecided(bool coarse, qint64 pid);
    void scheduleRedetect(int attempt);
    // Drops the answers still on their way and the looks again that are scheduled.
    void dropPending();
    void copyPickedText();
    void logDetection(QPointF local, bool available, qint64 pid, std::size_t kept) const;

    OverlayElementSource& m_source;
    OverlayServices m_services;
    Host m_host;

    bool m_armed = true;
    bool m_active = false;
    bool m_needsPermission = false;
    bool m_coarse = false;
    std::vector<OverlayElementLevel> m_chain;
    int m_index = 0;
    std::optional<PickableWindow> m_window;
    // Where the elements were last looked for, and where the loupe is while element mode follows
    // the pointer.
    std::optional<QPointF> m_lastQueryPoint;
    std::optional<QPointF> m_point;
    // Moves with every question; an answer to an older one is dropped.
    quint64 m_generation = 0;
    Cancellable m_redetect;
    bool m_redetectScheduled = false;
    // The last look of the current series of looks again, once one ran.
    std::optional<int> m_redetectAttempt;
    bool m_copyPending = false;

    Lifetime m_lifetime;
};

} // namespace tulvo
