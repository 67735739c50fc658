#pragma once

// Posting key events on X11 through the XTEST extension, on the shared connection (it reads no
// events).
//
// A key code goes out as the X key that carries the code's keysym, with the modifier keys of its
// flags pressed before it and released after it (Ctrl for Command, Super for Control, Alt for
// Option, Shift); a modifier already in effect on the keyboard (the user holds it) is neither
// pressed nor released, so the user's held Ctrl stays theirs. A key-code-0 key-down event with text types the
// text character by character: a character that an unmodified key of the current layout gives is typed with
// that key; any other is typed with a spare key code (one the keymap leaves empty) that is mapped to the
// character's keysym first, as X11 typing tools do. Its key-up partner posts nothing.
//
// Spare key codes keep their characters for a moment after the post, because applications read the
// changed keymap only when they get to the mapping notification, which may be after the key events
// were sent; the poster empties them again `kRestoreMappingDelay` after its last post (on the main
// queue) and when it is destroyed.
//
// While the user's keys are held (holdUserKeys), a connection of the poster's own grabs the
// keyboard, so the user's key presses and releases go to it instead of the focused window. Posts
// then go out on that connection, the grab let go just before and taken again just after, with the
// server grabbed from the look at the keys down until the keys are in: another program posting on
// the same keyboard cannot put a key down between that look and a posted press of it (the press
// would be dropped). When the last hold ends the grab ends and the keys it received are sent on
// in order. A key the user pressed during the hold and still holds is waited for first, briefly: its
// press cannot be sent again while it is down; one still down when the keys go out (pressed after the
// last look, or held past the wait) is typed with a spare key code that carries its symbols. The
// grab ends and the held keys go out while the holding connection has the server grabbed, so no key
// another program posts comes between. The grab never lasts longer than `kMaxHoldSeconds`.
// The holding connection is not the shared one because it reads its events itself: after a round
// trip it takes the key events the grab received before that point, in order (a blocking read that
// would take events from the shared connection's event thread, and that the event thread could not
// order against the round trip's reply). It is opened at the first hold and kept for the next ones.
// Keys the user holds are never posted: a character whose key is down goes through a spare key code.
// A hold's marker (postHoldMarker) goes out on the holding connection behind the grab, so the grab
// gets it right after the user's keys it received so far, and the key watchers see it in the same
// place among the user's keys.
//
// X events carry no sender tag: each press and release is noted in OwnKeyEvents before it is sent,
// with the event's tag, so the program's key watchers recognise it. Events posted at the annotated
// session location enter the stream behind those watchers and are noted as not to be reported.
//
// Used on the main thread.

#include "core/Lifetime.h"
#include "platform/SyntheticEvents.h"
#include "platform/x11/X11Error.h"

#include <QProcessEnvironment>

#include <memory>

namespace tulvo {

class Clock;
class MainQueue;
class OwnKeyEvents;
class X11Connection;

class X11EventPoster final : public EventPosting {
public:
    static constexpr double kRestoreMappingDelay = 1.0;
    // The longest the user's keys are held, whatever the holder does: beyond the longest a text
    // expansion waits for a busy application to read a pasted snippet, so the keys never overtake it.
    static constexpr double kMaxHoldSeconds = 6.0;
    // At the end of a hold, a key the user pressed meanwhile and still holds is waited for (checked
    // this often, at most this long): it goes out once it is released.
    static constexpr double kKeyDownPoll = 0.02;
    static constexpr double kMaxKeyDownWait = 0.5;

    // Posts on `connection`, timing notes of posted keys on `clock` (neither null). Without a main
    // queue spare key codes are emptied only when the poster is destroyed. Every posted key is noted
    // in `ownEvents`, which must outlive the poster.
    static std::unique_ptr<X11EventPoster> open(std::shared_ptr<X11Connection> connection,
                                                std::shared_ptr<const Clock> clock,
                                                std::shared_ptr<MainQueue> mainQueue,
                                                OwnKeyEvents& ownEvents);

    ~X11EventPoster() override;
    X11EventPoster(const X11EventPoster&) = delete;
    X11EventPoster& operator=(const X11EventPoster&) = delete;

    // Whether the X server offers XTEST; X11 needs no permission beyond that.
    bool preflightPostEventAccess() override;
    // Nothing to ask for on X11.
    void requestPostEventAccess() override {}
    void post(const KeyEvent& event, EventTapLocation location) override;
    // Whether an input method is configured for this session (see inputMethodConfigured).
    bool inputSourceIsInputMethod() override;
    // Grabs the keyboard on a connection of its own; see the note at the top.
    bool holdUserKeys() override;
    void releaseUserKeys() override;
    bool isHoldingUserKeys() override;
    // The marker is a press and release of a key code the keymap leaves empty, sent on the holding
    // connection.
    bool postHoldMarker() override;
    std::optional<int> keysHeldBeforeMarker() override;
    std::uint64_t modifiersHeldDown() override;

    // X11 offers no query for the active input source. Toolkits reach an input method (IBus, Fcitx,
    // ...) through XMODIFIERS ("@im=<name>"), GTK_IM_MODULE and QT_IM_MODULE; one of them naming
    // anything but "none" (or nothing) counts as an input method.
    static bool inputMethodConfigured(const QProcessEnvironment& environment);

    struct State;

private:
    explicit X11EventPoster(std::unique_ptr<State> state);

    void scheduleRestore();
    // Sends the held keys on, once none of them is still held down (or `kMaxKeyDownWait` after
    // `since`).
    void endHold(double since);

    std::unique_ptr<State> m_state;
    Lifetime m_lifetime;
};

} // namespace tulvo
