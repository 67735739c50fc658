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
    return changeCount_;
}

RawPasteboard FakePasteboardSource::read()
{
    std::shared_ptr<ReadGate> gate;
    {
        std::lock_guard lock(mutex_);
        gate = gate_;
    }
    if (gate) gate->pass();
    std::lock_guard lock(mutex_);
    ++reads_;
    return snapshot_;
}

void FakePasteboardSource::setChangeCount(int changeCount)
{
    std::lock_guard lock(mutex_);
    changeCount_ = changeCount;
}

void FakePasteboardSource::setSnapshot(RawPasteboard snapshot)
{
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

int FakePasteboardSource::copy(RawPasteboard snapshot)
{
    std::lock_guard lock(mutex_);
    ++changeCount_;
    snapshot_ = std::move(snapshot);
    snapshot_.changeCount = changeCount_;
    return changeCount_;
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

} // namespace tulvo
