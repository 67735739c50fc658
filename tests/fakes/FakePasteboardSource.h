#pragma once

// A clipboard source whose change count and snapshot the test sets directly. read() hands back
// the snapshot as set (its own changeCount included, so a test can make it differ from the
// count the monitor looked at) and counts the reads. Any thread.

#include "fakes/ReadGate.h"
#include "pasteboard/PasteboardSource.h"

#include <memory>
#include <mutex>

namespace tulvo {

class FakePasteboardSource final : public PasteboardSource {
public:
    explicit FakePasteboardSource(int changeCount = 0);

    int changeCount() const override;
    RawPasteboard read() override;

    void setChangeCount(int changeCount);
    void setSnapshot(RawPasteboard snapshot);
    // A copy by someone: moves the change count by one and makes the snapshot carry that count.
    // Returns the new count.
    int copy(RawPasteboard snapshot);

    // How often read() was called.
    int readCount() const;

    // Every read passes the gate first (none: reads never wait).
    void setReadGate(std::shared_ptr<ReadGate> gate);

private:
    mutable std::mutex mutex_;
    int changeCount_ = 0;
    RawPasteboard snapshot_;
    int reads_ = 0;
    std::shared_ptr<ReadGate> gate_;
};

} // namespace tulvo
