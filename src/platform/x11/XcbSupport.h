#pragma once

// Connection and atom helpers shared by the X11 implementations. Private to this folder: only its
// .cpp files include it, so no public header pulls in xcb.

#include "platform/x11/X11Error.h"

#include <QString>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tulvo::xcb_support {

// Frees a reply or event that xcb allocated.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// The reply to a request, read with `read` (an xcb_..._reply function); an error the server sent
// instead is freed, and no reply is given.
template <typename Reply, typename Cookie>
Owned<Reply> take(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                  xcb_connection_t* connection, Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> reply(read(connection, cookie, &error));
    std::free(error);
    return reply;
}

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

struct Display {
    Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// Connects to `display`, or to $DISPLAY when empty.
std::expected<Display, X11Error> connectToDisplay(const QString& display);

// Interns every name in one round trip; a name that could not be interned gets XCB_ATOM_NONE.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const std::vector<QString>& names);
xcb_atom_t internAtom(xcb_connection_t* connection, const QString& name);

// The major opcode of XInput when the server offers version 2.2 or later (raw events of every
// master device, whoever holds a grab); 0 when it does not.
std::uint8_t xinput22Opcode(xcb_connection_t* connection);
// Selects the XInput 2 events of `mask` (the first 32 event types) of every master device on `window`,
// replacing what this connection selected there before; false when the server refused.
bool selectXInputEvents(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask);

// A thread of its own that reads the events of one connection and hands each to `handle`, until it
// is stopped or the connection breaks. wake() makes it look at the connection's event queue again
// (a request made on another thread may have read events from the socket while it waited). stop()
// and destruction end the thread and wait for it; the connection must outlive the reader.
class EventReader {
public:
    EventReader() = default;
    ~EventReader() { stop(); }
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    // Nothing is started when the wake-up descriptor cannot be made.
    bool start(xcb_connection_t* connection, std::function<void(const xcb_generic_event_t*)> handle);
    void wake() const;
    void stop();

private:
    void run();

    xcb_connection_t* m_connection = nullptr;
    std::function<void(const xcb_generic_event_t*)> m_handle;
    int m_wakeFd = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

} // namespace tulvo::xcb_support
