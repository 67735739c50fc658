#include "pastequeue/PasteQueue.h"

#include <algorithm>

namespace tulvo {

PasteQueue::PasteQueue(std::vector<bool> isImage, bool keepsOpen, bool keepsListWhenDone)
    : isImage_(std::move(isImage)), keepsOpen_(keepsOpen), keepsListWhenDone_(keepsListWhenDone),
      states_(isImage_.size(), EntryState::loading)
{
}

// ---- derived values

std::optional<std::size_t> PasteQueue::firstPendingFrom(std::size_t index) const
{
    for (std::size_t i = index; i < states_.size(); ++i)
        if (isPending(states_[i])) return i;
    return std::nullopt;
}

bool PasteQueue::pendingFrom(std::size_t index) const
{
    return firstPendingFrom(index).has_value();
}

std::optional<std::size_t> PasteQueue::nextIndex() const
{
    return firstPendingFrom(cursor_);
}

std::size_t PasteQueue::remaining() const
{
    const auto from = states_.begin() + static_cast<std::ptrdiff_t>(std::min(cursor_, states_.size()));
    return static_cast<std::size_t>(std::count_if(from, states_.end(), isPending));
}

std::optional<std::size_t> PasteQueue::stepBackIndex() const
{
    for (std::size_t i = std::min(cursor_, states_.size()); i-- > 0;) {
        switch (states_[i]) {
        case EntryState::posted:
        case EntryState::pasted:
        case EntryState::unconfirmed:
        case EntryState::skipped: return i;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<double> PasteQueue::postDeadline() const
{
    if (!lastPostAt_) return std::nullopt;
    if (lastPostRead_) return *lastPostAt_ + kReadPostDelay;
    if (lastPostIndex_ && isImage_[*lastPostIndex_]) return *lastPostAt_ + kUnreadImagePostDelay;
    return *lastPostAt_ + kUnreadPostDelay;
}

double PasteQueue::drainDeadline() const
{
    if (!lastPostAt_) return 0;
    if (lastPostRead_)
        return lastReadAt_ ? *lastReadAt_ + kDrainAfterReadDelay : *lastPostAt_ + kReadPostDelay;
    if (lastPostIndex_ && isImage_[*lastPostIndex_]) return *lastPostAt_ + kUnreadImagePostDelay;
    return *lastPostAt_ + kUnreadPostDelay;
}

// ---- private steps

void PasteQueue::settlePrevious()
{
    if (lastPostSettled_ || !lastPostIndex_) return;
    lastPostSettled_ = true;
    EntryState& state = states_[*lastPostIndex_];
    if (state == EntryState::posted) state = lastPostRead_ ? EntryState::pasted : EntryState::unconfirmed;
}

void PasteQueue::flushAfterRestore(Actions& actions)
{
    for (const Key& key : afterRestore_)
        actions.push_back(Action::postAfterRestore(key));
    afterRestore_.clear();
}

// Keys held back for after the restore serve entries again once the queue has something to paste.
void PasteQueue::reviveAfterRestoreKeys()
{
    waiting_.insert(waiting_.end(), afterRestore_.begin(), afterRestore_.end());
    afterRestore_.clear();
}

PasteQueue::Actions PasteQueue::pump(double now)
{
    Actions actions;
    if (phase_ != Phase::active) return actions;
    const std::size_t n = states_.size();
    while (true) {
        while (cursor_ < n && !isPending(states_[cursor_]))
            ++cursor_;
        if (cursor_ >= n) {
            const Actions tail = ranOut(now);
            actions.insert(actions.end(), tail.begin(), tail.end());
            return actions;
        }
        if (waiting_.empty() || states_[cursor_] == EntryState::loading) return actions;
        if (const auto deadline = postDeadline(); deadline && now < *deadline) {
            actions.push_back(Action::wake(*deadline));
            return actions;
        }
        settlePrevious();
        const Key key = waiting_.front();
        waiting_.erase(waiting_.begin());
        const bool servedClick = clickWaiting_;
        clickWaiting_ = false;
        actions.push_back(Action::paste(cursor_, key));
        states_[cursor_] = EntryState::posted;
        lastPostAt_ = now;
        lastPostIndex_ = cursor_;
        lastPostRead_ = false;
        lastReadAt_.reset();
        lastPostSettled_ = false;
        ++cursor_;
        if (servedClick && !pendingFrom(cursor_)) wrapToTop();
        if (paused_) {
            const Actions tail = beginDraining(now);
            actions.insert(actions.end(), tail.begin(), tail.end());
            return actions;
        }
    }
}

PasteQueue::Actions PasteQueue::ranOut(double now)
{
    afterRestore_.insert(afterRestore_.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
    if (lastPostIndex_) return beginDraining(now);
    if (!keepsOpen_) {
        if (keepsListWhenDone_)
            paused_ = true;
        else if (!paused_)
            return finish();
    }
    Actions actions;
    flushAfterRestore(actions);
    return actions;
}

PasteQueue::Actions PasteQueue::beginDraining(double now)
{
    phase_ = Phase::draining;
    const double deadline = drainDeadline();
    if (now >= deadline) return drained();
    return {Action::wake(deadline)};
}

PasteQueue::Actions PasteQueue::drained()
{
    if (!keepsOpen_ && !keepsListWhenDone_ && !paused_ && !pendingFrom(cursor_)) return finish();
    settlePrevious();
    Actions actions{Action::restore()};
    flushAfterRestore(actions);
    lastPostAt_.reset();
    lastPostIndex_.reset();
    lastReadAt_.reset();
    lastPostRead_ = false;
    phase_ = Phase::active;
    if (!keepsOpen_ && keepsListWhenDone_ && !pendingFrom(cursor_)) paused_ = true;
    return actions;
}

PasteQueue::Actions PasteQueue::finish()
{
    settlePrevious();
    phase_ = Phase::finished;
    Actions actions;
    if (lastPostIndex_) actions.push_back(Action::restore());
    flushAfterRestore(actions);
    return actions;
}

void PasteQueue::wrapToTop()
{
    for (EntryState& state : states_)
        if (state != EntryState::failed) state = EntryState::loading;
    cursor_ = 0;
}

// ---- operations

PasteQueue::Actions PasteQueue::pressed(Key key, double now)
{
    if (paused_) return {};
    switch (phase_) {
    case Phase::active:
        if (waiting_.size() < remaining()) {
            waiting_.push_back(key);
            return pump(now);
        }
        // More keys than entries: the surplus pastes the user's own content afterwards.
        afterRestore_.push_back(key);
        return {};
    case Phase::draining: afterRestore_.push_back(key); return {};
    case Phase::finished: return {};
    }
    return {};
}

PasteQueue::Actions PasteQueue::pasteRow(std::size_t row, Key key, double now)
{
    if (phase_ == Phase::finished || row >= states_.size() || states_[row] == EntryState::failed ||
        clickWaiting_)
        return {};
    if (lastClick_ && lastClick_->index == row && now - lastClick_->at < kDoubleClickInterval) return {};
    lastClick_ = Click{row, now};
    settlePrevious();

    Actions actions;
    for (std::size_t i = cursor_; i < row; ++i) {
        if (!isPending(states_[i])) continue;
        states_[i] = EntryState::skipped;
        actions.push_back(Action::skipped(i));
    }
    if (states_[row] == EntryState::skipped) states_[row] = EntryState::loading;
    for (std::size_t i = row; i < states_.size(); ++i) {
        EntryState& state = states_[i];
        if (state == EntryState::posted || state == EntryState::pasted || state == EntryState::unconfirmed)
            state = EntryState::loading;
    }
    cursor_ = row;
    reviveAfterRestoreKeys();
    if (phase_ == Phase::draining) phase_ = Phase::active;
    waiting_.insert(waiting_.begin(), key);
    clickWaiting_ = true;
    const Actions tail = pump(now);
    actions.insert(actions.end(), tail.begin(), tail.end());
    return actions;
}

void PasteQueue::append(bool isImage)
{
    if (phase_ == Phase::finished || paused_) return;
    isImage_.push_back(isImage);
    states_.push_back(EntryState::loading);
    reviveAfterRestoreKeys();
    if (phase_ == Phase::draining) phase_ = Phase::active;
}

PasteQueue::Actions PasteQueue::loaded(std::size_t index, double now)
{
    if (index >= states_.size() || states_[index] != EntryState::loading) return {};
    states_[index] = EntryState::ready;
    return phase_ == Phase::active ? pump(now) : Actions{};
}

PasteQueue::Actions PasteQueue::failedToLoad(std::size_t index, double now)
{
    if (index >= states_.size() || states_[index] != EntryState::loading) return {};
    states_[index] = EntryState::failed;
    Actions actions{Action::unavailable(index)};
    if (phase_ == Phase::active) {
        const Actions tail = pump(now);
        actions.insert(actions.end(), tail.begin(), tail.end());
    }
    return actions;
}

PasteQueue::Actions PasteQueue::tick(double now)
{
    switch (phase_) {
    case Phase::active: return pump(now);
    case Phase::draining: {
        const double deadline = drainDeadline();
        if (now >= deadline) return drained();
        return {Action::wake(deadline)};
    }
    case Phase::finished: return {};
    }
    return {};
}

PasteQueue::Actions PasteQueue::resume(double now)
{
    if (phase_ == Phase::finished || !paused_) return {};
    paused_ = false;
    if (!keepsOpen_ && !pendingFrom(cursor_)) wrapToTop();
    if (phase_ == Phase::active) return pump(now);
    if (pendingFrom(cursor_)) {
        reviveAfterRestoreKeys();
        phase_ = Phase::active;
        return pump(now);
    }
    return {};
}

PasteQueue::Actions PasteQueue::skipNext(double now)
{
    if (phase_ == Phase::finished) return {};
    const auto next = firstPendingFrom(cursor_);
    if (!next) return {};
    states_[*next] = EntryState::skipped;
    Actions actions{Action::skipped(*next)};
    if (phase_ == Phase::active) {
        const Actions tail = pump(now);
        actions.insert(actions.end(), tail.begin(), tail.end());
    }
    return actions;
}

PasteQueue::Actions PasteQueue::stepBack(double now)
{
    if (phase_ == Phase::finished) return {};
    const auto back = stepBackIndex();
    if (!back) return {};
    settlePrevious();
    states_[*back] = EntryState::loading;
    cursor_ = *back;
    reviveAfterRestoreKeys();
    if (phase_ == Phase::draining) phase_ = Phase::active;
    return pump(now);
}

std::optional<std::pair<std::size_t, std::size_t>> PasteQueue::reverseRemaining()
{
    if (phase_ == Phase::finished || remaining() < 2) return std::nullopt;
    const std::size_t first = *firstPendingFrom(cursor_);
    const std::size_t n = states_.size();
    std::reverse(isImage_.begin() + static_cast<std::ptrdiff_t>(first), isImage_.end());
    std::reverse(states_.begin() + static_cast<std::ptrdiff_t>(first), states_.end());
    if (lastPostIndex_ && *lastPostIndex_ >= first) lastPostIndex_ = first + n - 1 - *lastPostIndex_;
    cursor_ = first;
    return std::pair{first, n};
}

PasteQueue::Actions PasteQueue::move(std::size_t from, std::size_t to, double now)
{
    const std::size_t n = states_.size();
    if (phase_ == Phase::finished || from == to || from >= n || to >= n) return {};
    const bool wasActive = phase_ == Phase::active;
    const auto next = firstPendingFrom(cursor_);
    const bool movedPending = isPending(states_[from]);

    const bool image = isImage_[from];
    const EntryState state = states_[from];
    isImage_.erase(isImage_.begin() + static_cast<std::ptrdiff_t>(from));
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(from));
    isImage_.insert(isImage_.begin() + static_cast<std::ptrdiff_t>(to), image);
    states_.insert(states_.begin() + static_cast<std::ptrdiff_t>(to), state);

    const auto adjusted = [&](std::size_t x) {
        if (from < x && x <= to) return x - 1;
        if (to <= x && x < from) return x + 1;
        return x;
    };
    if (lastPostIndex_) lastPostIndex_ = *lastPostIndex_ == from ? to : adjusted(*lastPostIndex_);

    if (next && *next == from)
        cursor_ = std::min(from, to);
    else if (movedPending)
        cursor_ = next ? std::min(adjusted(*next), to) : to;
    else
        cursor_ = next ? adjusted(*next) : n;

    return wasActive ? pump(now) : Actions{};
}

PasteQueue::Actions PasteQueue::noteRead(double now)
{
    if (phase_ == Phase::finished || !lastPostAt_) return {};
    lastPostRead_ = true;
    lastReadAt_ = now;
    if (phase_ == Phase::draining) return {Action::wake(now + kDrainAfterReadDelay)};
    return waiting_.empty() ? Actions{} : pump(now);
}

PasteQueue::Actions PasteQueue::pause(double now)
{
    if (phase_ == Phase::finished || paused_) return {};
    paused_ = true;
    waiting_.clear();
    clickWaiting_ = false;
    if (phase_ == Phase::active && lastPostIndex_) return beginDraining(now);
    return {};
}

PasteQueue::Actions PasteQueue::end()
{
    if (phase_ == Phase::finished) return {};
    waiting_.clear();
    afterRestore_.clear();
    clickWaiting_ = false;
    return finish();
}

} // namespace tulvo
