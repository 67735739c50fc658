#pragma once

// The paste key caught on X11: passive grabs of Ctrl+V and Ctrl+Shift+V on the root window, for
// every state of Caps Lock and Num Lock, in synchronous keyboard mode, on a connection and thread of
// their own: grabs belong to a client, so on the shared connection these would silently replace a
// global shortcut's grab of the same combination (releasing either would drop both), where the
// server refuses that clash between two clients. A grabbed press freezes the keyboard until it is decided:
// passed presses are replayed to the focused window (ReplayKeyboard); for swallowed ones the grab they
// started is given up at once (which thaws the keyboard without passing the press on), so that the paste the
// program then posts reaches the focused window rather than this grab.
//
// The keys grabbed are every key whose unmodified keysym is "v" in some group, and the key in the
// V position (evdev code 55) when it types a letter of another script. A keyboard mapping change
// grabs them again; when that fails, catching is lost.
//
// The program's own posted keys are recognised through OwnKeyEvents and replayed at once, without
// asking. Every other press is decided on the main thread, and the keyboard waits for that answer
// (keys typed meanwhile keep their order): on a loaded machine the main thread may take a second
// or more, and a press passed on without its answer would paste the clipboard instead of what the
// program meant to paste. Only a press still undecided after kDecisionTimeout (the main thread is
// stuck) is replayed, so a stuck program never eats the user's keys. XInput 2 raw key events tell a held
// key's repeats from new presses (repeats come without a raw press); without XInput 2 every press counts as
// new. The raw key events are selected on the grab's own connection, not taken from the shared
// input watcher: a press is told from a repeat by the raw press read just before it, in the same
// stream.
//
// A paste the program posts for a swallowed press waits for the user's V to come up (whenPasteKeyIsUp,
// told by raw key releases): the server drops a press of a key that is already down, so a V posted
// while the user still holds theirs would never arrive. Without XInput 2 nothing is known to be held
// and the work runs at once. Work still waiting when the grab stops runs then.
//
// start(), stop() and whenPasteKeyIsUp() are called on the main thread.

#include "platform/PasteKeyGrabbing.h"

#include <QString>

#include <memory>

namespace tulvo {

class Clock;
class MainQueue;
class OwnKeyEvents;

class X11PasteKeyGrab final : public PasteKeyGrabbing {
public:
    // Far beyond what a busy main thread takes to answer.
    static constexpr double kDecisionTimeout = 4.0;
    // How long work waits for a held paste key at most.
    static constexpr double kKeyUpTimeout = 2.0;

    // Grabs on `display` ($DISPLAY when empty) once started; decision time-outs run on `clock`.
    // `ownEvents` must outlive the grab.
    X11PasteKeyGrab(std::shared_ptr<MainQueue> mainQueue, QString display, std::shared_ptr<const Clock> clock,
                    OwnKeyEvents& ownEvents);
    ~X11PasteKeyGrab() override;
    X11PasteKeyGrab(const X11PasteKeyGrab&) = delete;
    X11PasteKeyGrab& operator=(const X11PasteKeyGrab&) = delete;

    bool start(Decide decide, std::function<void()> onLost) override;
    void stop() override;
    void whenPasteKeyIsUp(std::function<void()> then) override;

    struct Session;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    QString m_display;
    std::shared_ptr<const Clock> m_clock;
    OwnKeyEvents* m_ownEvents = nullptr;
    std::unique_ptr<Session> m_session;
};

} // namespace tulvo
