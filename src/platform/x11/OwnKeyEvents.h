#pragma once

// The key events this process has just posted, so that its own key watchers can recognise them.
// X events carry no field for a sender's tag: the poster notes each key press and release it is
// about to send (X key code, press or release, tag), and each watcher takes the first matching note
// when the event comes back. Every watcher has its own list, so two watchers both recognise the
// same post. A note that no event claims expires after `kLifetimeSeconds`, so a lost event cannot
// hide a real key for long.
//
// The application makes one registry and hands it to every poster and watcher of the display.
// Times are the monotonic uptime of the injected clock. Thread-safe.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace tulvo {

class OwnKeyEvents {
public:
    static constexpr double kLifetimeSeconds = 2.0;

    using SubscriberID = std::uint64_t;

    // A watcher subscribes before it starts listening and unsubscribes when it stops; notes made
    // while no watcher listens are not kept.
    SubscriberID subscribe();
    void unsubscribe(SubscriberID subscriber);

    // `reported` false: the event enters the input stream behind the watchers, which must not
    // report it at all.
    struct Note {
        std::int64_t tag = 0;
        bool reported = true;

        bool operator==(const Note&) const = default;
    };

    void notePosted(std::uint8_t xKeyCode, bool isPress, Note note, double now);
    // The oldest live note of this subscriber for the event, removed; none when the event is not
    // one of ours.
    std::optional<Note> take(SubscriberID subscriber, std::uint8_t xKeyCode, bool isPress, double now);

private:
    struct Entry {
        std::uint8_t xKeyCode = 0;
        bool isPress = true;
        Note note;
        double expires = 0;
    };

    std::mutex m_mutex;
    SubscriberID m_nextSubscriber = 1;
    std::map<SubscriberID, std::deque<Entry>> m_pending;
};

} // namespace tulvo
