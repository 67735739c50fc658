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
    : m_mainQueue(std::move(mainQueue)), m_connection(std::move(connection))
{
}

X11ActiveWindowWatcher::~X11ActiveWindowWatcher()
{
    stop();
}

bool X11ActiveWindowWatcher::start(std::function<void()> onChange)
{
    stop();
    if (!m_mainQueue || !m_connection || !onChange || m_connection->hasError()) return false;
    const std::uint32_t activeWindowAtom = m_connection->atom(QStringLiteral("_NET_ACTIVE_WINDOW"));
    if (activeWindowAtom == XCB_ATOM_NONE) return false;
    auto selection = m_connection->events().selectEvents(m_connection->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!selection) return false;
    auto session = std::make_unique<Session>();
    session->mainQueue = m_mainQueue;
    session->onChange = std::make_shared<const std::function<void()>>(std::move(onChange));
    session->rootSelection = std::move(*selection);
    Session* raw = session.get();
    session->notices = m_connection->events().subscribe(
        XCB_PROPERTY_NOTIFY, m_connection->root(), [raw, activeWindowAtom](const xcb_generic_event_t& event) {
            if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom != activeWindowAtom) return;
            raw->mainQueue->async(raw->lifetime.bind([callback = raw->onChange] { (*callback)(); }));
        });
    m_session = std::move(session);
    return true;
}

void X11ActiveWindowWatcher::stop()
{
    m_session.reset();
}

} // namespace tulvo
