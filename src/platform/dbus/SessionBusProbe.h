#pragma once

// Whether the session bus answers, asked before anything of Qt's touches it. Qt's own start (its
// platform theme, the accessibility bridge, the D-Bus thread) waits on the bus without a time limit,
// so a bus that takes connections and then never says a word would stop the program's launch for
// good. The probe connects to the bus itself and goes through the first step of the D-Bus
// handshake (the authentication that every bus answers at once), bounded by a deadline.
//
// Only Unix socket addresses ("unix:path=", "unix:abstract=") are probed; any other kind of address
// is left to the bus library, as are buses that answer. Without an address, the bus at
// $XDG_RUNTIME_DIR/bus is the one the bus library would take.
//
// Any thread; blocks for at most the deadline given.

#include <chrono>
#include <string>

namespace tulvo {

struct SessionBusProbe {
    enum class Answer {
        // The bus went through the handshake.
        answers,
        // It took the connection but said nothing (or no proper answer) before the deadline.
        silent,
        // Nothing takes connections there (no such socket, refused).
        unreachable,
        // No address this probe can try (none given, or a transport it does not speak).
        notProbed,
    };

    // Long enough for a bus on a busy machine, short enough that a launch with a dead bus still
    // comes up promptly.
    static constexpr std::chrono::milliseconds kDeadline{1500};
    // What the session bus address is set to when the bus does not answer: a transport no bus
    // library speaks, so that every later use fails at once instead of waiting.
    static constexpr const char* kNoBusAddress = "disabled:";

    // Probes the first address of `address` (a D-Bus address list) that this probe can try.
    static Answer probe(const std::string& address, std::chrono::milliseconds deadline = kDeadline);
    // Probes the address the bus library would use for the session bus in this environment.
    static Answer probeSessionBus(std::chrono::milliseconds deadline = kDeadline);

    static const char* describe(Answer answer);
};

} // namespace tulvo
