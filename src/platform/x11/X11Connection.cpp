#include "platform/x11/X11Connection.h"

#include "platform/x11/XcbSupport.h"

#include <QHash>

#include <poll.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace tulvo {

namespace x11_connection_detail {

constexpr int kTimestampPollMilliseconds = 50;

} // namespace x11_connection_detail

struct X11Connection::State {
    QString display;
    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;

    std::mutex atomMutex;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;

    // The one reader of this connection's events, serverTime(), holds it.
    std::mutex timeMutex;
    // A window of ours whose property changes give server timestamps; made on first use.
    xcb_window_t timeWindow = XCB_WINDOW_NONE;
    xcb_atom_t timeProperty = XCB_ATOM_NONE;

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
    return std::shared_ptr<X11Connection>(new X11Connection(std::move(state)));
}

X11Connection::X11Connection(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Connection::~X11Connection() = default;

const QString& X11Connection::display() const
{
    return state_->display;
}

xcb_connection_t* X11Connection::get() const
{
    return state_->conn();
}

std::uint32_t X11Connection::root() const
{
    return state_->root;
}

bool X11Connection::hasError() const
{
    return xcb_connection_has_error(state_->conn()) != 0;
}

xcb_atom_t X11Connection::atom(const QString& name)
{
    return atoms({name}).front();
}

std::vector<std::uint32_t> X11Connection::atoms(const std::vector<QString>& names)
{
    std::lock_guard guard(state_->atomMutex);
    std::vector<QString> missing;
    for (const QString& name : names)
        if (!state_->atomsByName.contains(name) && std::ranges::find(missing, name) == missing.end())
            missing.push_back(name);
    if (!missing.empty()) {
        const auto interned = xcb_support::internAtoms(state_->conn(), missing);
        for (std::size_t i = 0; i < missing.size(); ++i)
            if (interned[i] != XCB_ATOM_NONE) state_->rememberLocked(missing[i], interned[i]);
    }
    std::vector<std::uint32_t> result;
    result.reserve(names.size());
    for (const QString& name : names)
        result.push_back(state_->atomsByName.value(name, XCB_ATOM_NONE));
    return result;
}

QStringList X11Connection::atomNames(const std::vector<std::uint32_t>& atoms)
{
    std::lock_guard guard(state_->atomMutex);
    xcb_connection_t* conn = state_->conn();
    std::unordered_map<xcb_atom_t, xcb_get_atom_name_cookie_t> pending;
    for (const xcb_atom_t atom : atoms)
        if (!state_->namesByAtom.contains(atom) && !pending.contains(atom))
            pending.emplace(atom, xcb_get_atom_name(conn, atom));
    for (const auto& [atom, cookie] : pending) {
        const xcb_support::Owned<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(conn, cookie, nullptr));
        if (!reply) continue;
        state_->rememberLocked(QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get())),
                               atom);
    }
    QStringList names;
    for (const xcb_atom_t atom : atoms)
        names << state_->namesByAtom.value(atom);
    return names;
}

std::uint32_t X11Connection::serverTime()
{
    using namespace x11_connection_detail;
    std::lock_guard guard(state_->timeMutex);
    xcb_connection_t* conn = state_->conn();
    if (xcb_connection_has_error(conn)) return XCB_CURRENT_TIME;
    if (state_->timeWindow == XCB_WINDOW_NONE) {
        state_->timeProperty = atom(QStringLiteral("_TULVO_TIMESTAMP"));
        if (state_->timeProperty == XCB_ATOM_NONE) return XCB_CURRENT_TIME;
        state_->timeWindow = xcb_generate_id(conn);
        const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, state_->timeWindow, state_->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    }
    xcb_change_property(conn, XCB_PROP_MODE_APPEND, state_->timeWindow, state_->timeProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(conn);
    // Only our own window's property changes are selected on this connection; anything else that
    // comes in (mapping notices, errors of requests nobody checked) is of no use to anyone here. The
    // server answers at once; the wait is bounded all the same, falling back to "current time".
    pollfd reader{xcb_get_file_descriptor(conn), POLLIN, 0};
    for (int waited = 0; waited < kTimestampWaitMilliseconds; waited += kTimestampPollMilliseconds) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            const xcb_support::Owned<xcb_generic_event_t> owned(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (notify->window == state_->timeWindow) return notify->time;
            }
        }
        if (xcb_connection_has_error(conn)) break;
        ::poll(&reader, 1, kTimestampPollMilliseconds);
    }
    return XCB_CURRENT_TIME;
}

} // namespace tulvo
