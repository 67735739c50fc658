#include "fakes/FakePasteboard.h"

namespace tulvo {

int FakePasteboard::changeCount() const
{
    std::lock_guard guard(mutex_);
    return changeCount_;
}

std::vector<std::vector<QString>> FakePasteboard::itemTypes()
{
    std::shared_ptr<ReadGate> gate;
    {
        std::lock_guard guard(mutex_);
        gate = gate_;
    }
    if (gate) gate->pass();
    std::lock_guard guard(mutex_);
    std::vector<std::vector<QString>> types;
    for (const auto& item : items_) {
        auto& itemTypes = types.emplace_back();
        for (const auto& rep : item)
            itemTypes.push_back(rep.uti);
    }
    return types;
}

std::optional<QByteArray> FakePasteboard::data(std::size_t item, const QString& uti)
{
    std::lock_guard guard(mutex_);
    ++dataRequests_;
    if (item >= items_.size() || undeliverable_.contains(uti)) return std::nullopt;
    for (const auto& rep : items_[item])
        if (rep.uti == uti) return rep.data;
    return std::nullopt;
}

std::optional<int> FakePasteboard::write(const std::vector<Item>& items,
                                         const std::function<void(int changeCount)>& beforeVisible)
{
    int next = 0;
    bool announce = false;
    {
        std::lock_guard guard(mutex_);
        if (!writable_) return std::nullopt;
        next = changeCount_ + 1;
        if (beforeVisible) beforeVisible(next);
        items_ = items;
        changeCount_ = next;
        ++writes_;
        announce = sendsChangeEvents_;
    }
    if (announce) observers_.notify();
    return next;
}

bool FakePasteboard::isGeneral() const
{
    std::lock_guard guard(mutex_);
    return general_;
}

void FakePasteboard::setGeneral(bool general)
{
    std::lock_guard guard(mutex_);
    general_ = general;
}

Subscription FakePasteboard::observeChanges(std::function<void()> onChange)
{
    return observers_.add(std::move(onChange));
}

Subscription FakePasteboard::observeServedReads(std::function<void(int changeCount)> onServed)
{
    return servedReads_.add([this, onServed = std::move(onServed)] { onServed(servedCount_.load()); });
}

void FakePasteboard::serveRead()
{
    servedCount_ = changeCount();
    servedReads_.notify();
}

std::optional<CopyOrigin> FakePasteboard::copyOrigin(int changeCount) const
{
    std::lock_guard guard(mutex_);
    const auto found = origins_.constFind(changeCount);
    if (found == origins_.constEnd()) return std::nullopt;
    return *found;
}

void FakePasteboard::setItems(std::vector<Item> items)
{
    bool announce = false;
    {
        std::lock_guard guard(mutex_);
        items_ = std::move(items);
        ++changeCount_;
        announce = sendsChangeEvents_;
    }
    if (announce) observers_.notify();
}

void FakePasteboard::setCopyOrigin(int changeCount, CopyOrigin origin)
{
    std::lock_guard guard(mutex_);
    origins_.insert(changeCount, origin);
}

void FakePasteboard::setSendsChangeEvents(bool sends)
{
    std::lock_guard guard(mutex_);
    sendsChangeEvents_ = sends;
}

void FakePasteboard::setUndeliverable(QSet<QString> types)
{
    std::lock_guard guard(mutex_);
    undeliverable_ = std::move(types);
}

void FakePasteboard::setWritable(bool writable)
{
    std::lock_guard guard(mutex_);
    writable_ = writable;
}

std::vector<GeneralPasteboard::Item> FakePasteboard::items() const
{
    std::lock_guard guard(mutex_);
    return items_;
}

int FakePasteboard::dataRequests() const
{
    std::lock_guard guard(mutex_);
    return dataRequests_;
}

void FakePasteboard::setReadGate(std::shared_ptr<ReadGate> gate)
{
    std::lock_guard guard(mutex_);
    gate_ = std::move(gate);
}

int FakePasteboard::writes() const
{
    std::lock_guard guard(mutex_);
    return writes_;
}

} // namespace tulvo
