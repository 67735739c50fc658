#pragma once

// A clipboard source whose change count and snapshot the test sets directly. read() hands back
// the snapshot as it was set when the read began (its own changeCount included, so a test can
// make it differ from the count the monitor looked at) and counts the reads. Any thread.
//
// Told to keep copies, it keeps each copy() as that copy's own read, as a clipboard that reads
// every copy the moment it arrives, and readContent(count) answers with it whatever the snapshot is
// by then.
//
// It sends no change events unless told to; then copy() and setChangeCount() call the observers
// on the test's thread after the count has moved, as the clipboard's event thread would. Until told
// to, it answers a subscription to its changes with none, as a source that cannot report them.

#include "fakes/ChangeObservers.h"
#include "fakes/ReadGate.h"
#include "pasteboard/PasteboardSource.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class FakePasteboardSource final : public PasteboardSource {
public:
    explicit FakePasteboardSource(int changeCount = 0);

    int changeCount() const override;
    RawPasteboard read() override;
    // The snapshot, whose attribution step (which adds nothing) passes the attribution gate.
    ContentRead readContent() override;
    // The copy kept for that count, if any (see setKeepsCopies).
    std::optional<ContentRead> readContent(int changeCount) override;
    Subscription observeChanges(std::function<void()> onChange) override;

    // Whether moves of the change count are announced to observers (not by default).
    void setSendsChangeEvents(bool sends);

    void setChangeCount(int changeCount);
    void setSnapshot(RawPasteboard snapshot);
    // A copy by someone: moves the change count by one and makes the snapshot carry that count.
    // Returns the new count.
    int copy(RawPasteboard snapshot);

    // Whether each later copy() is kept as that copy's own read (not by default).
    void setKeepsCopies(bool keeps);

    // How often read() was called.
    int readCount() const;
    // How often changeCount() was called: once per look of a monitor, besides its first.
    int changeCountQueries() const;
    // How many change subscriptions are alive.
    std::size_t observerCount() const;

    // Every read passes the gate first (none: reads never wait).
    void setReadGate(std::shared_ptr<ReadGate> gate);
    // Every attribution step of readContent() passes the gate (none: it never waits), as a slow
    // look-up of the copying application.
    void setAttributionGate(std::shared_ptr<ReadGate> gate);

private:
    mutable std::mutex m_mutex;
    int m_changeCount = 0;
    RawPasteboard m_snapshot;
    int m_reads = 0;
    mutable int m_changeCountQueries = 0;
    bool m_sendsChangeEvents = false;
    bool m_keepsCopies = false;
    std::map<int, RawPasteboard> m_kept;
    std::shared_ptr<ReadGate> m_gate;
    std::shared_ptr<ReadGate> m_attributionGate;
    ChangeObservers m_observers;
};

} // namespace tulvo
