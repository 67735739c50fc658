#pragma once

// One client connection to an X display and the one cache of its atoms, made once by the
// application and handed to the X11 services: the workspace, application control, the key poster,
// the permission checks, the active-window watcher, the global shortcuts, the display grabs and the
// one watcher of the keyboard and pointer (X11InputWatcher). Atoms belong to the
// server, not to a connection, so the cache serves every connection to the same display.
//
// Every member may be called from any thread: xcb puts the requests of all threads in one stream
// and hands each reply to the thread that waits for it. Events are different: whoever reads one
// takes it from everyone else. So one event thread (events(), an X11EventRouter) reads every event
// of this connection and routes each to the services that subscribed to it; no service reads
// events itself. A service that keeps a connection of its own says why in its header.

#include "platform/x11/X11Error.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

// xcb's connection type (xcb/xcb.h), so that this header does not pull in xcb.
struct xcb_connection_t;

namespace tulvo {

class X11EventRouter;

class X11Connection {
public:
    // Connects to `display` ($DISPLAY when empty); a readable reason when that display cannot be
    // used.
    static std::expected<std::shared_ptr<X11Connection>, X11Error> open(const QString& display = {});

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The display as it was asked for (empty for $DISPLAY): where a service that needs a connection
    // of its own connects.
    const QString& display() const;

    xcb_connection_t* get() const;
    // The root window of the display's screen.
    std::uint32_t root() const;
    // Whether the connection is broken (the server went away); nothing works on it any more.
    bool hasError() const;

    // The reader of this connection's events (X11EventRouter.h); it runs from open() until the
    // connection is destroyed.
    X11EventRouter& events() const;

    // The atom named `name`, asked of the server the first time only; XCB_ATOM_NONE (0) when the
    // server did not answer.
    std::uint32_t atom(const QString& name);
    // The atoms of every name, in order, with one round trip for those not known yet.
    std::vector<std::uint32_t> atoms(const std::vector<QString>& names);
    // The names of `atoms`, in order, with one round trip for those not known yet; an empty name
    // for an atom the server does not know.
    QStringList atomNames(const std::vector<std::uint32_t>& atoms);

    // A server timestamp for requests that must carry one: the time of a property change on a
    // window of this connection, as the event thread hands it over. XCB_CURRENT_TIME (0) when the
    // server does not answer in time. Not on the event thread (it waits for that thread).
    std::uint32_t serverTime();

    // How long serverTime() waits for the server's notice.
    static constexpr int kTimestampWaitMilliseconds = 2000;

private:
    struct State;
    explicit X11Connection(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

} // namespace tulvo
