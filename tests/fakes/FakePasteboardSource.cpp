#include "fakes/FakePasteboardSource.h"

#include <utility>

namespace tulvo {

FakePasteboardSource::FakePasteboardSource(int changeCount) : changeCount_(changeCount)
{
    snapshot_.changeCount = changeCount;
}

int FakePasteboardSource::changeCount() const
{
    std::lock_guard lock(mutex_);
    ++changeCountQueries_;
    return changeCount_;
}

RawPasteboard FakePasteboardSource::read()
{
    std::shared_ptr<ReadGate> gate;
    RawPasteboard snapshot;
    {
        std::lock_guard lock(mutex_);
        gate = gate_;
        snapshot = snapshot_;
    }
    if (gate) gate->pass();
    std::lock_guard lock(mutex_);
    ++reads_;
    return snapshot;
}

Subscription FakePasteboardSource::observeChanges(std::function<void()> onChange)
{
    return observers_.add(std::move(onChange));
}

void FakePasteboardSource::setSendsChangeEvents(bool sends)
{
    std::lock_guard lock(mutex_);
    sendsChangeEvents_ = sends;
}

void FakePasteboardSource::setChangeCount(int changeCount)
{
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        announce = sendsChangeEvents_ && changeCount != changeCount_;
        changeCount_ = changeCount;
    }
    if (announce) observers_.notify();
}

void FakePasteboardSource::setSnapshot(RawPasteboard snapshot)
{
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

int FakePasteboardSource::copy(RawPasteboard snapshot)
{
    int count = 0;
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        count = ++changeCount_;
        snapshot_ = std::move(snapshot);
        snapshot_.changeCount = count;
        announce = sendsChangeEvents_;
    }
    if (announce) observers_.notify();
    return count;
}

void FakePasteboardSource::setReadGate(std::shared_ptr<ReadGate> gate)
{
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
}

int FakePasteboardSource::readCount() const
{
    std::lock_guard lock(mutex_);
    return reads_;
}

int FakePasteboardSource::changeCountQueries() const
{
    std::lock_guard lock(mutex_);
    return changeCountQueries_;
}

std::size_t FakePasteboardSource::observerCount() const
{
    return observers_.count();
}

} // namespace tulvo
