#pragma once

// Hands touchpad pinches to the floating windows that zoom with them: pins, the annotation canvas,
// the camera bubble, the translation card. The application makes one router and passes it to each of
// them; an owner registers a handler while it wants pinches and unregisters when it goes.
//
// The router knows no windows and no geometry. For every pinch step (a zoom gesture of Qt, sent by
// the X server to the window under the pointer on touchpads of XInput 2.4) it asks the owners'
// handlers in the order they first registered; the first one that answers true has used it, and
// the pinch then never reaches the window it was addressed to. The start and end of a gesture and
// its other kinds (rotate, swipe, smart zoom) pass untouched.
//
// X11 gives a client only its own input: a pinch over another application's window goes to that
// application alone, and nobody here sees it.
//
// While any owner is registered the router watches every event of the application through one
// application-wide event filter; the last unregistration removes it, and the next registration puts
// it back. Owners are held weakly: an owner deleted without unregistering is skipped and dropped at
// the next pinch or unregistration (only an unregistration removes the filter).
//
// Main thread only. Handlers must answer quickly: they run inside event delivery.

#include <QPointer>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QNativeGestureEvent;
class QObject;
class QWindow;

namespace tulvo {

class PinnedStickerMagnifyEventRouter {
public:
    // Takes one pinch step and the top-level window it is addressed to; true: the owner used it.
    using Handler = std::function<bool(const QNativeGestureEvent& pinch, QWindow* target)>;

    PinnedStickerMagnifyEventRouter();
    // Removes the filter if it is still installed.
    ~PinnedStickerMagnifyEventRouter();
    PinnedStickerMagnifyEventRouter(const PinnedStickerMagnifyEventRouter&) = delete;
    PinnedStickerMagnifyEventRouter& operator=(const PinnedStickerMagnifyEventRouter&) = delete;

    // Registers `owner` with `handler`; an owner registered before keeps its place and gets the new
    // handler. Installs the filter when it is not installed. A null owner or an empty handler is
    // ignored.
    void registerOwner(QObject* owner, Handler handler);
    // Forgets `owner` (one never registered is no error) and every owner that is gone; removes the
    // filter when nobody is left.
    void unregisterOwner(QObject* owner);

    // How many pinch steps the filter has looked at, whoever took them: it grows only while the
    // filter is installed.
    std::size_t pinchesSeen() const { return m_pinchesSeen; }
    // The owners still alive, in the order they are asked.
    std::vector<QObject*> owners() const;

private:
    class Filter;
    struct Entry {
        QPointer<QObject> owner;
        Handler handler;
    };

    // Whether an owner used the pinch addressed to `target`.
    bool dispatch(const QNativeGestureEvent& pinch, QWindow* target);
    void dropVanishedOwners();
    void installIfNeeded();
    void removeListener();

    std::vector<Entry> m_entries;
    std::unique_ptr<Filter> m_filter;
    bool m_listening = false;
    std::size_t m_pinchesSeen = 0;
};

} // namespace tulvo
