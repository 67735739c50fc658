#include "platform/x11/X11ApplicationControl.h"

#include "platform/x11/WindowIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XcbSupport.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tulvo {

namespace x11_application_control_detail {

constexpr uint32_t kMaxClientListWords = 4096;
// How far up the window tree the focus holder's process is looked for.
constexpr int kMaxAncestors = 32;
// _NET_ACTIVE_WINDOW source indication of pagers and other tools acting for the user.
constexpr uint32_t kSourceIndicationPager = 2;

enum AtomIndex {
    activeWindowAtom,
    wmPidAtom,
    clientListStackingAtom,
    atomCount,
};

} // namespace x11_application_control_detail

struct X11ApplicationControl::State {
    std::shared_ptr<X11Connection> connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    std::unique_ptr<X11Workspace> workspace;

    xcb_connection_t* conn() const { return connection->get(); }

    std::vector<uint32_t> words(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type, uint32_t count) const
    {
        const auto reply = window_identity::readProperty(conn(), window, atom, type, count);
        if (!reply || reply->format != 32) return {};
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    xcb_window_t activeWindow() const
    {
        using namespace x11_application_control_detail;
        return window_identity::activeWindow(conn(), root, atoms[activeWindowAtom]);
    }

    std::int32_t processOf(xcb_window_t window) const
    {
        using namespace x11_application_control_detail;
        if (window == XCB_WINDOW_NONE) return 0;
        const auto pid = window_identity::processID(conn(), window, atoms[wmPidAtom]);
        return !pid || *pid > uint32_t(INT32_MAX) ? 0 : std::int32_t(*pid);
    }

    bool windowExists(xcb_window_t window) const
    {
        return xcb_support::Owned<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes_reply(
                   conn(), xcb_get_window_attributes(conn(), window), nullptr)) != nullptr;
    }

    xcb_window_t parentOf(xcb_window_t window) const
    {
        const xcb_support::Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(conn(), xcb_query_tree(conn(), window), nullptr));
        return tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The window that holds the input focus; none for no focus or focus following the pointer.
    xcb_window_t focusWindow() const
    {
        const xcb_support::Owned<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(conn(), xcb_get_input_focus(conn()), nullptr));
        if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return XCB_WINDOW_NONE;
        return focus->focus;
    }

    // `window` itself and its ancestors below the root, nearest first.
    std::vector<xcb_window_t> selfAndAncestors(xcb_window_t window) const
    {
        std::vector<xcb_window_t> chain;
        for (int depth = 0; depth < x11_application_control_detail::kMaxAncestors; ++depth) {
            if (window == XCB_WINDOW_NONE || window == root) break;
            chain.push_back(window);
            window = parentOf(window);
        }
        return chain;
    }
};

std::expected<std::unique_ptr<X11ApplicationControl>, X11Error>
X11ApplicationControl::open(std::shared_ptr<X11Connection> connection,
                            std::shared_ptr<DesktopEntries> entries)
{
    auto workspace = X11Workspace::open(connection, std::move(entries));
    if (!workspace) return std::unexpected(workspace.error());

    auto state = std::make_unique<State>();
    state->atoms = connection->atoms({QStringLiteral("_NET_ACTIVE_WINDOW"), QStringLiteral("_NET_WM_PID"),
                                      QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (std::ranges::count(state->atoms, xcb_atom_t(XCB_ATOM_NONE)) > 0)
        return std::unexpected(X11Error{X11Error::Kind::noAnswer, {}});
    state->root = connection->root();
    state->connection = std::move(connection);
    state->workspace = std::move(*workspace);
    return std::unique_ptr<X11ApplicationControl>(new X11ApplicationControl(std::move(state)));
}

X11ApplicationControl::X11ApplicationControl(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11ApplicationControl::~X11ApplicationControl() = default;

std::optional<RunningApplication> X11ApplicationControl::frontmostApplication()
{
    return m_state->workspace->frontmostApplication();
}

std::vector<RunningApplication> X11ApplicationControl::runningApplications()
{
    return m_state->workspace->runningApplications();
}

std::optional<QString> X11ApplicationControl::appName(const QString& bundleID)
{
    return m_state->workspace->appName(bundleID);
}

bool X11ApplicationControl::isTerminated(const RunningApplication& app)
{
    if (app.processID <= 0 && app.windowID == 0) return true;
    if (app.processID > 0 && ::kill(app.processID, 0) != 0 && errno == ESRCH) return true;
    if (app.windowID == 0) return false;
    if (xcb_connection_has_error(m_state->conn())) return false;
    return !m_state->windowExists(xcb_window_t(app.windowID));
}

bool X11ApplicationControl::isActive(const RunningApplication& app)
{
    if (xcb_connection_has_error(m_state->conn())) return false;
    const xcb_window_t active = m_state->activeWindow();
    if (active == XCB_WINDOW_NONE) return false;
    const bool ours = (app.windowID != 0 && active == app.windowID) ||
                      (app.processID > 0 && m_state->processOf(active) == app.processID);
    if (!ours) return false;
    return std::ranges::count(m_state->selfAndAncestors(m_state->focusWindow()), active) > 0;
}

void X11ApplicationControl::activate(const RunningApplication& app)
{
    using namespace x11_application_control_detail;
    xcb_connection_t* conn = m_state->conn();
    if (xcb_connection_has_error(conn)) return;

    xcb_window_t target = XCB_WINDOW_NONE;
    if (app.windowID != 0 && m_state->windowExists(xcb_window_t(app.windowID)))
        target = xcb_window_t(app.windowID);
    if (target == XCB_WINDOW_NONE && app.processID > 0) {
        // The stacking list runs bottom to top.
        const auto clients = m_state->words(m_state->root, m_state->atoms[clientListStackingAtom],
                                           XCB_ATOM_WINDOW, kMaxClientListWords);
        for (auto client = clients.rbegin(); client != clients.rend() && target == XCB_WINDOW_NONE; ++client)
            if (m_state->processOf(*client) == app.processID) target = *client;
    }
    if (target == XCB_WINDOW_NONE) return;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = m_state->atoms[activeWindowAtom];
    message.data.data32[0] = kSourceIndicationPager;
    message.data.data32[1] = m_state->connection->serverTime();
    message.data.data32[2] = m_state->activeWindow();
    xcb_send_event(conn, 0, m_state->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(conn);
}

std::optional<std::int32_t> X11ApplicationControl::focusedApplicationProcessID()
{
    if (xcb_connection_has_error(m_state->conn())) return std::nullopt;
    for (const xcb_window_t window : m_state->selfAndAncestors(m_state->focusWindow()))
        if (const std::int32_t pid = m_state->processOf(window); pid > 0) return pid;
    return std::nullopt;
}

std::int32_t X11ApplicationControl::ownProcessID()
{
    return std::int32_t(::getpid());
}

} // namespace tulvo
