#pragma once

// Naming the application behind a window from what the window tells about itself: its WM_CLASS
// and, for a window without one, the program of its process. Used by the X11 workspace and
// application control; private to this folder, like XcbSupport.h.

#include "core/ClipItem.h"
#include "platform/x11/XcbSupport.h"

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace tulvo {

class DesktopEntries;

namespace window_identity {

// The first `words` 32-bit words of `window`'s property `atom` of `type`; null when the server
// gave no answer.
xcb_support::Owned<xcb_get_property_reply_t> readProperty(xcb_connection_t* connection, xcb_window_t window,
                                                          xcb_atom_t atom, xcb_atom_t type,
                                                          std::uint32_t words);

// The instance and class names a window goes by.
struct WindowNames {
    QString instance;
    QString windowClass;

    bool isEmpty() const { return instance.isEmpty() && windowClass.isEmpty(); }
};

// A WM_CLASS value: the instance name and the class name, each ended by a NUL, in the local 8-bit
// encoding.
WindowNames parseWMClass(const QByteArray& value);

// The file name of a local process's executable; empty when it cannot be seen.
QString executableName(std::uint32_t pid);

// The window named by the root's _NET_ACTIVE_WINDOW (`activeWindowAtom`); XCB_WINDOW_NONE when
// no window is active or the property is missing or malformed.
xcb_window_t activeWindow(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeWindowAtom);

// The first word of `window`'s _NET_WM_PID (`wmPidAtom`); none when the property is missing or
// malformed.
std::optional<std::uint32_t> processID(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t wmPidAtom);

// The names of `window`: its WM_CLASS; for a window without a class, its process's program as the
// class name, when that process runs here. Both empty when neither is known.
WindowNames readWindowNames(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmPidAtom);

// The application of a window with these names: the desktop entry matching them (its id and name),
// else the class name (the instance name when there is no class) as both identifier and name. None
// when both names are empty.
std::optional<SourceApp> identifyApplication(const WindowNames& names, DesktopEntries& entries);

} // namespace window_identity

} // namespace tulvo
