#pragma once

// The decisions of a paste queue, as a plain value with no input or output: for every entry whether
// its content is loaded, posted, pasted or skipped, which entry comes next, which paste keys still
// wait to be served, how long to wait between two posts, and when the user's own clipboard content
// may go back. Every operation changes the record and returns the ordered actions the controller
// carries out (write an entry and post a key, post a bare key, wake up later, drop loaded data,
// report missing content, restore the clipboard).
//
// Times are seconds of the monotonic uptime (Clock::uptime) as doubles. Pacing: the next entry is
// posted 0.12 s after a post whose data the target read, 0.4 s after an unread one and 0.6 s after
// an unread image; the clipboard goes back 0.08 s after the last read of the final post.
//
// Used by one owner on one thread; copying is cheap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class PasteQueue {
public:
    // The pending states come first: an entry is pending while loading or ready.
    enum class EntryState { loading, ready, failed, posted, pasted, unconfirmed, skipped };
    enum class Phase { active, draining, finished };

    // A pressed paste key, in the key vocabulary of posted events (key code 9 with the Command flag
    // is Ctrl+V).
    struct Key {
        std::uint16_t keyCode = 0;
        std::uint64_t flags = 0;

        bool operator==(const Key&) const = default;
    };

    struct Action {
        enum class Kind {
            paste,            // write entry `index` to the clipboard and post `key`
            postAfterRestore, // post `key` without touching the clipboard
            wake,             // call tick() at `at`
            skipped,          // forget the loaded content of entry `index`
            unavailable,      // forget it and report the content missing
            restore,          // put the user's own clipboard content back
        };
        Kind kind = Kind::restore;
        std::size_t index = 0;
        Key key;
        double at = 0;

        static Action paste(std::size_t index, Key key) { return {Kind::paste, index, key, 0}; }
        static Action postAfterRestore(Key key) { return {Kind::postAfterRestore, 0, key, 0}; }
        static Action wake(double at) { return {Kind::wake, 0, {}, at}; }
        static Action skipped(std::size_t index) { return {Kind::skipped, index, {}, 0}; }
        static Action unavailable(std::size_t index) { return {Kind::unavailable, index, {}, 0}; }
        static Action restore() { return {Kind::restore, 0, {}, 0}; }

        bool operator==(const Action&) const = default;
    };
    using Actions = std::vector<Action>;

    // Pacing after a post, in seconds.
    static constexpr double kReadPostDelay = 0.12;
    static constexpr double kUnreadPostDelay = 0.4;
    static constexpr double kUnreadImagePostDelay = 0.6;
    static constexpr double kDrainAfterReadDelay = 0.08;
    // A second click on the same row within this time is the same click.
    static constexpr double kDoubleClickInterval = 0.35;

    // A queue over one entry per flag (true: the entry is an image), all loading.
    PasteQueue(std::vector<bool> isImage, bool keepsOpen, bool keepsListWhenDone);

    Actions pressed(Key key, double now);
    Actions pasteRow(std::size_t row, Key key, double now);
    void append(bool isImage);
    Actions loaded(std::size_t index, double now);
    Actions failedToLoad(std::size_t index, double now);
    Actions tick(double now);
    Actions resume(double now);
    Actions skipNext(double now);
    Actions stepBack(double now);
    // The index range [first, second) whose order was reversed, for the owner to reverse its own
    // per-entry data alike; none when fewer than two entries remain.
    std::optional<std::pair<std::size_t, std::size_t>> reverseRemaining();
    Actions move(std::size_t from, std::size_t to, double now);
    Actions noteRead(double now);
    Actions pause(double now);
    Actions end();

    // The owner flips this when the user toggles the keep-list control; nothing else happens then.
    void setKeepsListWhenDone(bool keeps) { m_keepsListWhenDone = keeps; }

    std::optional<std::size_t> nextIndex() const;
    std::size_t remaining() const;
    std::optional<std::size_t> stepBackIndex() const;

    std::size_t count() const { return m_states.size(); }
    const std::vector<EntryState>& states() const { return m_states; }
    const std::vector<bool>& isImage() const { return m_isImage; }
    Phase phase() const { return m_phase; }
    bool paused() const { return m_paused; }
    bool keepsOpen() const { return m_keepsOpen; }
    bool keepsListWhenDone() const { return m_keepsListWhenDone; }
    std::size_t cursor() const { return m_cursor; }
    const std::vector<Key>& waiting() const { return m_waiting; }
    const std::vector<Key>& afterRestore() const { return m_afterRestore; }
    std::optional<std::size_t> lastPostIndex() const { return m_lastPostIndex; }

    bool operator==(const PasteQueue&) const = default;

private:
    struct Click {
        std::size_t index = 0;
        double at = 0;

        bool operator==(const Click&) const = default;
    };

    static bool isPending(EntryState state)
    {
        return state == EntryState::loading || state == EntryState::ready;
    }
    bool pendingFrom(std::size_t index) const;
    std::optional<std::size_t> firstPendingFrom(std::size_t index) const;
    std::optional<double> postDeadline() const;
    double drainDeadline() const;

    Actions pump(double now);
    void settlePrevious();
    Actions ranOut(double now);
    Actions beginDraining(double now);
    Actions drained();
    Actions finish();
    void wrapToTop();
    void flushAfterRestore(Actions& actions);
    void reviveAfterRestoreKeys();

    std::vector<bool> m_isImage;
    bool m_keepsOpen = false;
    bool m_keepsListWhenDone = false;
    bool m_paused = false;
    std::vector<EntryState> m_states;
    Phase m_phase = Phase::active;
    std::size_t m_cursor = 0;
    std::vector<Key> m_waiting;
    std::vector<Key> m_afterRestore;
    std::optional<double> m_lastPostAt;
    std::optional<std::size_t> m_lastPostIndex;
    bool m_lastPostRead = false;
    std::optional<double> m_lastReadAt;
    bool m_lastPostSettled = true;
    bool m_clickWaiting = false;
    std::optional<Click> m_lastClick;
};

} // namespace tulvo
