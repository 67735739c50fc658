#pragma once

// Catching the paste key (Ctrl+V, Ctrl+Shift+V) before the focused application sees it, as a seam:
// while started, every press of the combination is held back until the decision says whether it
// goes on to the focused window or is swallowed. The Linux layer implements it with a passive key
// grab on X11; tests use a fake.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

// One press of the paste combination, in the key vocabulary of SyntheticEvents.h.
struct PasteKeyPress {
    // The key's code (9 for the V key, also on layouts whose V key types another script); 0xffff for
    // a key the table does not know.
    std::uint16_t keyCode = 0;
    // The modifiers held (KeyFlags).
    std::uint64_t flags = 0;
    // What the key types without modifiers; none when it types nothing.
    std::optional<QString> characters;
    // A held key's repeat.
    bool isRepeat = false;
    // The own-event tag when the program posted the press itself; else 0.
    std::int64_t userData = 0;

    bool operator==(const PasteKeyPress&) const = default;
};

enum class PasteKeyVerdict { pass, swallow };

class PasteKeyGrabbing {
public:
    using Decide = std::function<PasteKeyVerdict(const PasteKeyPress&)>;

    virtual ~PasteKeyGrabbing() = default;

    // Starts catching the paste key. `decide` runs on the main thread for each press and must
    // answer at once: the keyboard waits for the answer (a press not answered in time passes).
    // `onLost` runs on the main thread when catching ended by itself. False when the key cannot be
    // caught (no display, or another client holds the combination). Starting again replaces the
    // callbacks.
    virtual bool start(Decide decide, std::function<void()> onLost) = 0;
    // Stops catching; safe when stopped. Neither `decide` nor `onLost` runs once it returns.
    virtual void stop() = 0;
    // Runs `then` once no key of the paste combination's letter is held down: at once, before
    // returning, when none is or catching is stopped; else later on the main thread (after a
    // time-out at the latest, and at the latest when catching stops). A paste posted while the user
    // still holds the V of the press it answers would be lost: the keyboard takes no second press of
    // a key that is already down.
    virtual void whenPasteKeyIsUp(std::function<void()> then) = 0;

protected:
    PasteKeyGrabbing() = default;
    PasteKeyGrabbing(const PasteKeyGrabbing&) = default;
    PasteKeyGrabbing& operator=(const PasteKeyGrabbing&) = default;
};

} // namespace tulvo
