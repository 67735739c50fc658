#pragma once

// Tells whether the user may be typing a password: while another client holds the keyboard grab
// (pinentry, polkit and screen lockers grab it for their passphrase), our own grab attempt fails with
// AlreadyGrabbed (or Frozen). When the attempt succeeds the keyboard is let go at once.
//
// It keeps a connection of its own: a grab and its release on the shared connection would be those
// of that client, and letting go would end a grab another service of ours holds on it. No event of
// this connection is wanted; the few a grab may bring are dropped after each probe.
//
// Errs towards yes: without a connection, or when the server does not answer, it says a password
// may be typed. Main thread; each probe is one round trip.

#include "platform/PasswordEntryProbing.h"

#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace tulvo {

class X11PasswordEntryProbe final : public PasswordEntryProbing {
public:
    // Connects to `display` ($DISPLAY when empty).
    explicit X11PasswordEntryProbe(const QString& display = {});
    ~X11PasswordEntryProbe() override;
    X11PasswordEntryProbe(const X11PasswordEntryProbe&) = delete;
    X11PasswordEntryProbe& operator=(const X11PasswordEntryProbe&) = delete;

    bool passwordMayBeTyped() override;

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

} // namespace tulvo
