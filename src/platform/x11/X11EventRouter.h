#pragma once

// The one reader of a shared X connection's events. Its thread waits for every event that arrives
// on the connection and hands each to the subscribers it is meant for; whoever else uses the
// connection only sends requests and reads their replies. Private to this folder, like XcbSupport.h.
//
// Threading:
//   - Handlers run on the event thread, one event at a time, in the order the server sent the
//     events, and for one event in the order of subscription. They must not wait for a reply on
//     this connection's event thread's behalf for long or block on work that needs another event:
//     every other subscriber waits meanwhile. Hand real work to another thread (the main queue).
//   - Any thread may subscribe, unsubscribe and send requests; a reply (xcb_*_reply) goes to the
//     thread that waits for it, never through the router. xcb lets the event thread wait for
//     events while other threads wait for replies: whichever thread reads the socket queues what
//     belongs to the others and wakes them.
//   - Ending a subscription (destroying or cancelling its handle) from another thread waits for a
//     delivery to it that is under way; once it has returned nothing more reaches it. Ended from
//     inside its own handler, it returns at once and the handler goes on to its end (Lifetime).
//   - When the connection breaks (the server went away) the thread ends and tells every subscriber
//     once, through onBroken, on the event thread; one that subscribes later is told at once, on
//     its own thread.
//   - stop() (and destruction) ends the thread and waits for it without relying on the server: the
//     connection's socket is shut down first, so the connection is of no more use afterwards. Its
//     owner stops the router just before closing the connection.
//
// Event masks are the client's, per window: one component setting the mask of the root would
// replace another's on the same connection. selectEvents() keeps the union of what each asked for.

#include "core/Subscription.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tulvo {

class X11EventRouter {
public:
    // A window filter that takes the events of every window (and those that name none).
    static constexpr xcb_window_t kAnyWindow = XCB_WINDOW_NONE;

    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // Starts reading `connection`'s events; the connection must outlive the router.
    explicit X11EventRouter(xcb_connection_t* connection);
    ~X11EventRouter();
    X11EventRouter(const X11EventRouter&) = delete;
    X11EventRouter& operator=(const X11EventRouter&) = delete;

    // The core events of `eventType` (the response type without the "sent" bit: XCB_PROPERTY_NOTIFY,
    // XCB_KEY_PRESS, ...), those of `window` only unless it is kAnyWindow. The window is the one the
    // event is reported to (the event window of key and button events, the requestor of a
    // selection notice, the owner of a selection request).
    // `onBroken` is told once when the connection breaks.
    Subscription subscribe(std::uint8_t eventType, xcb_window_t window, EventHandler onEvent,
                           std::function<void()> onBroken = {});
    // Every event `matches` takes (extension events, errors of unchecked requests); `matches` runs
    // on the event thread.
    Subscription subscribe(std::function<bool(const xcb_generic_event_t& event)> matches,
                           EventHandler onEvent, std::function<void()> onBroken = {});

    // Adds `mask` to the events this connection selects on `window` (other clients' masks are
    // theirs and stay); the handle's end takes it away again unless another selection still asks
    // for it. None when the server refused (the window is gone) or the connection is broken.
    std::optional<Subscription> selectEvents(xcb_window_t window, std::uint32_t mask);

    // Whether the thread ended because the connection broke.
    bool isBroken() const;

    // Ends the thread and waits for it (see above). Idempotent.
    void stop();

    // The window an event is reported to; none for events that name no window.
    static std::optional<xcb_window_t> eventWindow(const xcb_generic_event_t& event);

private:
    struct Route;
    struct Shared;

    void run();
    Subscription add(std::shared_ptr<Route> route);

    xcb_connection_t* m_connection;
    // Shared with the handles, which may outlive the router.
    std::shared_ptr<Shared> m_shared;
    std::mutex m_stopMutex;
    std::thread m_thread;
};

} // namespace tulvo
