#include "platform/x11/X11ActiveWindowWatcher.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventRouter.h"

namespace tulvo {

struct X11ActiveWindowWatcher::Session {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const std::function<void()>> onChange;
    // The root's property notices stay selected while the watcher runs.
    Subscription rootSelection;
    Subscription notices;
    // Ends first: nothing is delivered once the session starts to go.
    Lifetime lifetime;

    ~Session()
    {
        lifetime.end();
        notices.cancel();
    }
};

X11ActiveWindowWatcher::X11ActiveWindowWatcher(std::shared_ptr<MainQueue> mainQueue,
                                               std::shared_ptr<X11Connection> connection)
    : mainQueue_(std::move(mainQueue)), connection_(std::move(connection))
{
}

X11ActiveWindowWatcher::~X11ActiveWindowWatcher()
{
    stop();
}

bool X11ActiveWindowWatcher::start(std::function<void()> onChange)
{
    stop();
    if (!mainQueue_ || !connection_ || !onChange || connection_->hasError()) return false;
    const std::uint32_t activeWindowAtom = connection_->atom(QStringLiteral("_NET_ACTIVE_WINDOW"));
    if (activeWindowAtom == XCB_ATOM_NONE) return false;
    auto selection = connection_->events().selectEvents(connection_->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!selection) return false;
    auto session = std::make_unique<Session>();
    session->mainQueue = mainQueue_;
    session->onChange = std::make_shared<const std::function<void()>>(std::move(onChange));
    session->rootSelection = std::move(*selection);
    Session* raw = session.get();
    session->notices = connection_->events().subscribe(
        XCB_PROPERTY_NOTIFY, connection_->root(), [raw, activeWindowAtom](const xcb_generic_event_t& event) {
            if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom != activeWindowAtom) return;
            raw->mainQueue->async(raw->lifetime.bind([callback = raw->onChange] { (*callback)(); }));
        });
    session_ = std::move(session);
    return true;
}

void X11ActiveWindowWatcher::stop()
{
    session_.reset();
}

} // namespace tulvo
