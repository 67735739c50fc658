#pragma once

// The one way deferred work is tied to the object that asked for it.
//
// An owner keeps a Lifetime as a member, declared last so that it ends first, and wraps every piece
// of work it hands to a main queue, a clock, an executor or a callback with bind() (or uses the
// overloads of those that take the Lifetime). Wrapped work runs only while the lifetime lasts.
// Ending it (the owner's destructor does) has two effects:
//   - wrapped work that has not started yet never starts;
//   - wrapped work running on another thread is waited for, so the owner's members are still
//     there while it finishes.
// Wrapped work running on the ending thread itself (an owner released from inside its own
// callback) is not waited for: it goes on, and must not touch the owner after that point.
//
// So a raw `this` inside wrapped work is safe. Work that runs long on a background thread should not
// be wrapped (the owner's destructor would wait for it); let it hold what it needs by value or by
// shared pointer, and wrap only the hop that brings its result back.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tulvo {

class Lifetime {
    struct State;

public:
    Lifetime();
    // Ends the lifetime.
    ~Lifetime();

    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // Ends the lifetime now (see above). Idempotent; callable from any thread.
    void end();
    bool hasEnded() const;

    // `work` wrapped so that it runs only while this lifetime lasts. The wrapper takes whatever
    // arguments `work` takes and returns nothing; it may outlive the lifetime (it then does nothing).
    template <typename Work> auto bind(Work work) const
    {
        return [state = m_state, work = std::move(work)](auto&&... arguments) mutable {
            const Entry entry(state);
            if (!entry.entered()) return;
            std::invoke(work, std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable left;
        bool ended = false;
        // One entry per wrapped call under way, with the thread it runs on.
        std::vector<std::thread::id> running;
    };

    // Marks one wrapped call as running for as long as it exists, if the lifetime still lasts.
    class Entry {
    public:
        explicit Entry(std::shared_ptr<State> state);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        bool entered() const { return m_entered; }

    private:
        std::shared_ptr<State> m_state;
        bool m_entered = false;
    };

    std::shared_ptr<State> m_state;
};

} // namespace tulvo
