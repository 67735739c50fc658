#include "platform/x11/X11EventRouter.h"

#include "core/Lifetime.h"
#include "platform/x11/XcbSupport.h"

#include <sys/socket.h>

#include <algorithm>
#include <map>

namespace tulvo {

namespace x11_event_router_detail {

// The response type of an event without the bit that marks it as sent by another client.
constexpr std::uint8_t kTypeMask = 0x7f;

template <typename Event> xcb_window_t field(const xcb_generic_event_t& event, xcb_window_t Event::*member)
{
    return reinterpret_cast<const Event&>(event).*member;
}

} // namespace x11_event_router_detail

struct X11EventRouter::Route {
    // Checked outside the lifetime, on every event: the cheap part of the filter.
    std::optional<std::uint8_t> type;
    xcb_window_t window = kAnyWindow;
    // Both wrapped by `lifetime`, the predicate included: it is the subscriber's code too.
    std::function<void(const xcb_generic_event_t&)> deliver;
    std::function<void()> onBroken;
    Lifetime lifetime;
};

struct X11EventRouter::Shared {
    std::mutex mutex;
    std::vector<std::shared_ptr<Route>> routes;
    bool stopping = false;
    bool broken = false;

    // Event-mask selections, each with its own mask, by window. The connection is gone (null) once
    // the router has stopped.
    std::mutex selectMutex;
    xcb_connection_t* connection = nullptr;
    std::map<xcb_window_t, std::map<std::uint64_t, std::uint32_t>> selections;
    std::uint64_t nextSelection = 1;

    void remove(const std::shared_ptr<Route>& route)
    {
        std::lock_guard guard(mutex);
        std::erase(routes, route);
    }

    void unselect(xcb_window_t window, std::uint64_t id)
    {
        std::lock_guard guard(selectMutex);
        auto& masks = selections[window];
        masks.erase(id);
        std::uint32_t remaining = 0;
        for (const auto& [other, mask] : masks)
            remaining |= mask;
        if (masks.empty()) selections.erase(window);
        if (!connection || xcb_connection_has_error(connection)) return;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &remaining);
        xcb_flush(connection);
    }
};

X11EventRouter::X11EventRouter(xcb_connection_t* connection)
    : m_connection(connection), m_shared(std::make_shared<Shared>())
{
    m_shared->connection = connection;
    m_thread = std::thread([this] { run(); });
}

X11EventRouter::~X11EventRouter()
{
    stop();
}

void X11EventRouter::stop()
{
    std::lock_guard guard(m_stopMutex);
    if (!m_thread.joinable()) return;
    {
        std::lock_guard routesGuard(m_shared->mutex);
        m_shared->stopping = true;
    }
    // The thread waits inside xcb for the socket; a server that is gone or hung would never wake
    // it, a socket shut down always does. What was asked for still goes out first.
    xcb_flush(m_connection);
    ::shutdown(xcb_get_file_descriptor(m_connection), SHUT_RDWR);
    m_thread.join();
    std::lock_guard selectGuard(m_shared->selectMutex);
    m_shared->connection = nullptr;
}

bool X11EventRouter::isBroken() const
{
    std::lock_guard guard(m_shared->mutex);
    return m_shared->broken;
}

void X11EventRouter::run()
{
    using namespace x11_event_router_detail;
    std::vector<std::shared_ptr<Route>> routes;
    // Only a broken connection (or one shut down by stop()) ends the wait.
    while (xcb_generic_event_t* next = xcb_wait_for_event(m_connection)) {
        const xcb_support::Owned<xcb_generic_event_t> event(next);
        const std::uint8_t type = event->response_type & kTypeMask;
        const std::optional<xcb_window_t> window = eventWindow(*event);
        {
            std::lock_guard guard(m_shared->mutex);
            routes.clear();
            for (const auto& route : m_shared->routes)
                if (!route->type ||
                    (*route->type == type && (route->window == kAnyWindow || route->window == window)))
                    routes.push_back(route);
        }
        for (const auto& route : routes)
            route->deliver(*event);
    }
    routes.clear();
    {
        std::lock_guard guard(m_shared->mutex);
        if (m_shared->stopping) return;
        m_shared->broken = true;
        routes = m_shared->routes;
    }
    for (const auto& route : routes)
        route->onBroken();
}

Subscription X11EventRouter::subscribe(std::uint8_t eventType, xcb_window_t window, EventHandler onEvent,
                                       std::function<void()> onBroken)
{
    using namespace x11_event_router_detail;
    auto route = std::make_shared<Route>();
    route->type = std::uint8_t(eventType & kTypeMask);
    route->window = window;
    route->deliver = route->lifetime.bind(
        [onEvent = std::move(onEvent)](const xcb_generic_event_t& event) { onEvent(event); });
    route->onBroken = route->lifetime.bind([onBroken = std::move(onBroken)] {
        if (onBroken) onBroken();
    });
    return add(std::move(route));
}

Subscription X11EventRouter::subscribe(std::function<bool(const xcb_generic_event_t& event)> matches,
                                       EventHandler onEvent, std::function<void()> onBroken)
{
    auto route = std::make_shared<Route>();
    route->deliver = route->lifetime.bind(
        [matches = std::move(matches), onEvent = std::move(onEvent)](const xcb_generic_event_t& event) {
            if (matches(event)) onEvent(event);
        });
    route->onBroken = route->lifetime.bind([onBroken = std::move(onBroken)] {
        if (onBroken) onBroken();
    });
    return add(std::move(route));
}

Subscription X11EventRouter::add(std::shared_ptr<Route> route)
{
    bool broken = false;
    {
        std::lock_guard guard(m_shared->mutex);
        broken = m_shared->broken;
        if (!broken) m_shared->routes.push_back(route);
    }
    // Nothing more will arrive; the subscriber hears so as every earlier one did.
    if (broken) route->onBroken();
    return Subscription([weakShared = std::weak_ptr<Shared>(m_shared), route] {
        if (const auto shared = weakShared.lock()) shared->remove(route);
        route->lifetime.end();
    });
}

std::optional<Subscription> X11EventRouter::selectEvents(xcb_window_t window, std::uint32_t mask)
{
    std::lock_guard guard(m_shared->selectMutex);
    xcb_connection_t* conn = m_shared->connection;
    if (!conn || xcb_connection_has_error(conn)) return std::nullopt;
    auto& masks = m_shared->selections[window];
    std::uint32_t combined = mask;
    for (const auto& [other, otherMask] : masks)
        combined |= otherMask;
    const xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(
        conn, xcb_change_window_attributes_checked(conn, window, XCB_CW_EVENT_MASK, &combined)));
    if (error || xcb_connection_has_error(conn)) {
        if (masks.empty()) m_shared->selections.erase(window);
        return std::nullopt;
    }
    const std::uint64_t id = m_shared->nextSelection++;
    masks.emplace(id, mask);
    return Subscription([weakShared = std::weak_ptr<Shared>(m_shared), window, id] {
        if (const auto shared = weakShared.lock()) shared->unselect(window, id);
    });
}

std::optional<xcb_window_t> X11EventRouter::eventWindow(const xcb_generic_event_t& event)
{
    using namespace x11_event_router_detail;
    switch (event.response_type & kTypeMask) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: return field(event, &xcb_key_press_event_t::event);
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: return field(event, &xcb_enter_notify_event_t::event);
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return field(event, &xcb_focus_in_event_t::event);
    case XCB_EXPOSE: return field(event, &xcb_expose_event_t::window);
    case XCB_VISIBILITY_NOTIFY: return field(event, &xcb_visibility_notify_event_t::window);
    case XCB_CREATE_NOTIFY: return field(event, &xcb_create_notify_event_t::parent);
    case XCB_DESTROY_NOTIFY: return field(event, &xcb_destroy_notify_event_t::event);
    case XCB_UNMAP_NOTIFY: return field(event, &xcb_unmap_notify_event_t::event);
    case XCB_MAP_NOTIFY: return field(event, &xcb_map_notify_event_t::event);
    case XCB_MAP_REQUEST: return field(event, &xcb_map_request_event_t::parent);
    case XCB_REPARENT_NOTIFY: return field(event, &xcb_reparent_notify_event_t::event);
    case XCB_CONFIGURE_NOTIFY: return field(event, &xcb_configure_notify_event_t::event);
    case XCB_CONFIGURE_REQUEST: return field(event, &xcb_configure_request_event_t::parent);
    case XCB_GRAVITY_NOTIFY: return field(event, &xcb_gravity_notify_event_t::event);
    case XCB_RESIZE_REQUEST: return field(event, &xcb_resize_request_event_t::window);
    case XCB_CIRCULATE_NOTIFY:
    case XCB_CIRCULATE_REQUEST: return field(event, &xcb_circulate_notify_event_t::event);
    case XCB_PROPERTY_NOTIFY: return field(event, &xcb_property_notify_event_t::window);
    case XCB_SELECTION_CLEAR: return field(event, &xcb_selection_clear_event_t::owner);
    case XCB_SELECTION_REQUEST: return field(event, &xcb_selection_request_event_t::owner);
    case XCB_SELECTION_NOTIFY: return field(event, &xcb_selection_notify_event_t::requestor);
    case XCB_COLORMAP_NOTIFY: return field(event, &xcb_colormap_notify_event_t::window);
    case XCB_CLIENT_MESSAGE: return field(event, &xcb_client_message_event_t::window);
    default: return std::nullopt;
    }
}

} // namespace tulvo
