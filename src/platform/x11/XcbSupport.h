#pragma once

// Connection and atom helpers shared by the X11 implementations. Private to this folder: only its
// .cpp files include it, so no public header pulls in xcb.

#include "platform/x11/X11Error.h"

#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <vector>

namespace tulvo::xcb_support {

// Frees a reply or event that xcb allocated.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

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

} // namespace tulvo::xcb_support
