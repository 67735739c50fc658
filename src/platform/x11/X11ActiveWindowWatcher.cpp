#include "platform/x11/X11ActiveWindowWatcher.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/x11/XcbSupport.h"

namespace tulvo {

struct X11ActiveWindowWatcher::Session {
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindowAtom = XCB_ATOM_NONE;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const std::function<void()>> onChange;
    xcb_support::EventReader reader;
    // Ends first: nothing is delivered once the session starts to go.
    Lifetime lifetime;

    xcb_connection_t* conn() const { return connection.get(); }

    ~Session()
    {
        lifetime.end();
        reader.stop();
    }

    void handle(const xcb_generic_event_t* event)
    {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window != root || notify->atom != activeWindowAtom) return;
        mainQueue->async(lifetime.bind([callback = onChange] { (*callback)(); }));
    }
};

X11ActiveWindowWatcher::X11ActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue, QString display)
    : mainQueue_(std::move(mainQueue)), display_(std::move(display))
{
}

X11ActiveWindowWatcher::~X11ActiveWindowWatcher()
{
    stop();
}

bool X11ActiveWindowWatcher::start(std::function<void()> onChange)
{
    stop();
    if (!mainQueue_ || !onChange) return false;
    auto connected = xcb_support::connectToDisplay(display_);
    if (!connected) return false;
    auto session = std::make_unique<Session>();
    session->connection = std::move(connected->connection);
    session->root = connected->root;
    session->mainQueue = mainQueue_;
    session->activeWindowAtom =
        xcb_support::internAtom(session->conn(), QStringLiteral("_NET_ACTIVE_WINDOW"));
    if (session->activeWindowAtom == XCB_ATOM_NONE) return false;
    // Property notices of the root: other clients' event masks on it are theirs, not replaced.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(
        session->conn(),
        xcb_change_window_attributes_checked(session->conn(), session->root, XCB_CW_EVENT_MASK, &mask)));
    if (error) return false;
    session->onChange = std::make_shared<const std::function<void()>>(std::move(onChange));
    Session* raw = session.get();
    if (!session->reader.start(session->conn(),
                               [raw](const xcb_generic_event_t* event) { raw->handle(event); }))
        return false;
    session_ = std::move(session);
    return true;
}

void X11ActiveWindowWatcher::stop()
{
    session_.reset();
}

} // namespace tulvo
