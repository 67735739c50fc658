#include "platform/x11/X11Connection.h"

#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbSupport.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace tulvo {

struct X11Connection::State {
    QString display;
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;

    std::mutex atomMutex;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;

    // serverTime() asks one at a time.
    std::mutex timeMutex;
    // A window of ours whose property changes give server timestamps; made on first use.
    xcb_window_t timeWindow = XCB_WINDOW_NONE;
    xcb_atom_t timeProperty = XCB_ATOM_NONE;
    Subscription timeNotices;
    // Changes asked for and notices seen: the server answers them in order, so the n-th notice
    // answers the n-th change even when an earlier wait gave up.
    std::uint64_t timeRequests = 0;
    std::mutex noticeMutex;
    std::condition_variable noticeArrived;
    std::uint64_t noticesSeen = 0;
    xcb_timestamp_t lastNoticeTime = XCB_CURRENT_TIME;
    bool broken = false;

    // Declared last: stopped (and the subscription above ended) before the connection closes.
    std::unique_ptr<X11EventRouter> router;

    ~State()
    {
        timeNotices.cancel();
        if (router) router->stop();
    }

    xcb_connection_t* conn() const { return connection.get(); }

    void rememberLocked(const QString& name, xcb_atom_t atom)
    {
        atomsByName.insert(name, atom);
        namesByAtom.insert(atom, name);
    }
};

std::expected<std::shared_ptr<X11Connection>, X11Error> X11Connection::open(const QString& display)
{
    auto connected = xcb_support::connectToDisplay(display);
    if (!connected) return std::unexpected(connected.error());
    auto state = std::make_unique<State>();
    state->display = display;
    state->connection = std::move(connected->connection);
    state->root = connected->root;
    state->router = std::make_unique<X11EventRouter>(state->conn());
    return std::shared_ptr<X11Connection>(new X11Connection(std::move(state)));
}

X11Connection::X11Connection(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11Connection::~X11Connection() = default;

const QString& X11Connection::display() const
{
    return m_state->display;
}

xcb_connection_t* X11Connection::get() const
{
    return m_state->conn();
}

std::uint32_t X11Connection::root() const
{
    return m_state->root;
}

bool X11Connection::hasError() const
{
    return xcb_connection_has_error(m_state->conn()) != 0;
}

X11EventRouter& X11Connection::events() const
{
    return *m_state->router;
}

xcb_atom_t X11Connection::atom(const QString& name)
{
    return atoms({name}).front();
}

std::vector<std::uint32_t> X11Connection::atoms(const std::vector<QString>& names)
{
    std::lock_guard guard(m_state->atomMutex);
    std::vector<QString> missing;
    for (const QString& name : names)
        if (!m_state->atomsByName.contains(name) && std::ranges::find(missing, name) == missing.end())
            missing.push_back(name);
    if (!missing.empty()) {
        const auto interned = xcb_support::internAtoms(m_state->conn(), missing);
        for (std::size_t i = 0; i < missing.size(); ++i)
            if (interned[i] != XCB_ATOM_NONE) m_state->rememberLocked(missing[i], interned[i]);
    }
    std::vector<std::uint32_t> result;
    result.reserve(names.size());
    for (const QString& name : names)
        result.push_back(m_state->atomsByName.value(name, XCB_ATOM_NONE));
    return result;
}

QStringList X11Connection::atomNames(const std::vector<std::uint32_t>& atoms)
{
    std::lock_guard guard(m_state->atomMutex);
    xcb_connection_t* conn = m_state->conn();
    std::unordered_map<xcb_atom_t, xcb_get_atom_name_cookie_t> pending;
    for (const xcb_atom_t atom : atoms)
        if (!m_state->namesByAtom.contains(atom) && !pending.contains(atom))
            pending.emplace(atom, xcb_get_atom_name(conn, atom));
    for (const auto& [atom, cookie] : pending) {
        const xcb_support::Owned<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(conn, cookie, nullptr));
        if (!reply) continue;
        m_state->rememberLocked(QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get())),
                               atom);
    }
    QStringList names;
    for (const xcb_atom_t atom : atoms)
        names << m_state->namesByAtom.value(atom);
    return names;
}

std::uint32_t X11Connection::serverTime()
{
    std::lock_guard guard(m_state->timeMutex);
    State& state = *m_state;
    xcb_connection_t* conn = state.conn();
    if (xcb_connection_has_error(conn)) return XCB_CURRENT_TIME;
    if (state.timeWindow == XCB_WINDOW_NONE) {
        state.timeProperty = atom(QStringLiteral("_TULVO_TIMESTAMP"));
        if (state.timeProperty == XCB_ATOM_NONE) return XCB_CURRENT_TIME;
        state.timeWindow = xcb_generate_id(conn);
        // Subscribed before the window exists, so no notice of it can pass unseen.
        state.timeNotices = state.router->subscribe(
            XCB_PROPERTY_NOTIFY, state.timeWindow,
            [&state](const xcb_generic_event_t& event) {
                std::lock_guard noticeGuard(state.noticeMutex);
                ++state.noticesSeen;
                state.lastNoticeTime = reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
                state.noticeArrived.notify_all();
            },
            [&state] {
                std::lock_guard noticeGuard(state.noticeMutex);
                state.broken = true;
                state.noticeArrived.notify_all();
            });
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, state.timeWindow, state.root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    }
    xcb_change_property(conn, XCB_PROP_MODE_APPEND, state.timeWindow, state.timeProperty, XCB_ATOM_INTEGER,
                        32, 0, nullptr);
    xcb_flush(conn);
    const std::uint64_t request = ++state.timeRequests;
    // The server answers at once; the wait is bounded all the same, falling back to "current time".
    std::unique_lock lock(state.noticeMutex);
    const bool answered =
        state.noticeArrived.wait_for(lock, std::chrono::milliseconds(kTimestampWaitMilliseconds),
                                     [&] { return state.noticesSeen >= request || state.broken; });
    return answered && !state.broken ? state.lastNoticeTime : XCB_CURRENT_TIME;
}

} // namespace tulvo
