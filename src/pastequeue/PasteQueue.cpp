#include "pastequeue/PasteQueue.h"

#include <algorithm>

namespace tulvo {

PasteQueue::PasteQueue(std::vector<bool> isImage, bool keepsOpen, bool keepsListWhenDone)
    : m_isImage(std::move(isImage)), m_keepsOpen(keepsOpen), m_keepsListWhenDone(keepsListWhenDone),
      m_states(m_isImage.size(), EntryState::loading)
{
}

// ---- derived values

std::optional<std::size_t> PasteQueue::firstPendingFrom(std::size_t index) const
{
    for (std::size_t i = index; i < m_states.size(); ++i)
        if (isPending(m_states[i])) return i;
    return std::nullopt;
}

bool PasteQueue::pendingFrom(std::size_t index) const
{
    return firstPendingFrom(index).has_value();
}

std::optional<std::size_t> PasteQueue::nextIndex() const
{
    return firstPendingFrom(m_cursor);
}

std::size_t PasteQueue::remaining() const
{
    const auto from = m_states.begin() + static_cast<std::ptrdiff_t>(std::min(m_cursor, m_states.size()));
    return static_cast<std::size_t>(std::count_if(from, m_states.end(), isPending));
}

std::optional<std::size_t> PasteQueue::stepBackIndex() const
{
    for (std::size_t i = std::min(m_cursor, m_states.size()); i-- > 0;) {
        switch (m_states[i]) {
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
    if (!m_lastPostAt) return std::nullopt;
    if (m_lastPostRead) return *m_lastPostAt + kReadPostDelay;
    if (m_lastPostIndex && m_isImage[*m_lastPostIndex]) return *m_lastPostAt + kUnreadImagePostDelay;
    return *m_lastPostAt + kUnreadPostDelay;
}

double PasteQueue::drainDeadline() const
{
    if (!m_lastPostAt) return 0;
    if (m_lastPostRead)
        return m_lastReadAt ? *m_lastReadAt + kDrainAfterReadDelay : *m_lastPostAt + kReadPostDelay;
    if (m_lastPostIndex && m_isImage[*m_lastPostIndex]) return *m_lastPostAt + kUnreadImagePostDelay;
    return *m_lastPostAt + kUnreadPostDelay;
}

// ---- private steps

void PasteQueue::settlePrevious()
{
    if (m_lastPostSettled || !m_lastPostIndex) return;
    m_lastPostSettled = true;
    EntryState& state = m_states[*m_lastPostIndex];
    if (state == EntryState::posted) state = m_lastPostRead ? EntryState::pasted : EntryState::unconfirmed;
}

void PasteQueue::flushAfterRestore(Actions& actions)
{
    for (const Key& key : m_afterRestore)
        actions.push_back(Action::postAfterRestore(key));
    m_afterRestore.clear();
}

// Keys held back for after the restore serve entries again once the queue has something to paste.
void PasteQueue::reviveAfterRestoreKeys()
{
    m_waiting.insert(m_waiting.end(), m_afterRestore.begin(), m_afterRestore.end());
    m_afterRestore.clear();
}

PasteQueue::Actions PasteQueue::pump(double now)
{
    Actions actions;
    if (m_phase != Phase::active) return actions;
    const std::size_t n = m_states.size();
    while (true) {
        while (m_cursor < n && !isPending(m_states[m_cursor]))
            ++m_cursor;
        if (m_cursor >= n) {
            const Actions tail = ranOut(now);
            actions.insert(actions.end(), tail.begin(), tail.end());
            return actions;
        }
        if (m_waiting.empty() || m_states[m_cursor] == EntryState::loading) return actions;
        if (const auto deadline = postDeadline(); deadline && now < *deadline) {
            actions.push_back(Action::wake(*deadline));
            return actions;
        }
        settlePrevious();
        const Key key = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        const bool servedClick = m_clickWaiting;
        m_clickWaiting = false;
        actions.push_back(Action::paste(m_cursor, key));
        m_states[m_cursor] = EntryState::posted;
        m_lastPostAt = now;
        m_lastPostIndex = m_cursor;
        m_lastPostRead = false;
        m_lastReadAt.reset();
        m_lastPostSettled = false;
        ++m_cursor;
        if (servedClick && !pendingFrom(m_cursor)) wrapToTop();
        if (m_paused) {
            const Actions tail = beginDraining(now);
            actions.insert(actions.end(), tail.begin(), tail.end());
            return actions;
        }
    }
}

PasteQueue::Actions PasteQueue::ranOut(double now)
{
    m_afterRestore.insert(m_afterRestore.end(), m_waiting.begin(), m_waiting.end());
    m_waiting.clear();
    if (m_lastPostIndex) return beginDraining(now);
    if (!m_keepsOpen) {
        if (m_keepsListWhenDone)
            m_paused = true;
        else if (!m_paused)
            return finish();
    }
    Actions actions;
    flushAfterRestore(actions);
    return actions;
}

PasteQueue::Actions PasteQueue::beginDraining(double now)
{
    m_phase = Phase::draining;
    const double deadline = drainDeadline();
    if (now >= deadline) return drained();
    return {Action::wake(deadline)};
}

PasteQueue::Actions PasteQueue::drained()
{
    if (!m_keepsOpen && !m_keepsListWhenDone && !m_paused && !pendingFrom(m_cursor)) return finish();
    settlePrevious();
    Actions actions{Action::restore()};
    flushAfterRestore(actions);
    m_lastPostAt.reset();
    m_lastPostIndex.reset();
    m_lastReadAt.reset();
    m_lastPostRead = false;
    m_phase = Phase::active;
    if (!m_keepsOpen && m_keepsListWhenDone && !pendingFrom(m_cursor)) m_paused = true;
    return actions;
}

PasteQueue::Actions PasteQueue::finish()
{
    settlePrevious();
    m_phase = Phase::finished;
    Actions actions;
    if (m_lastPostIndex) actions.push_back(Action::restore());
    flushAfterRestore(actions);
    return actions;
}

void PasteQueue::wrapToTop()
{
    for (EntryState& state : m_states)
        if (state != EntryState::failed) state = EntryState::loading;
    m_cursor = 0;
}

// ---- operations

PasteQueue::Actions PasteQueue::pressed(Key key, double now)
{
    if (m_paused) return {};
    switch (m_phase) {
    case Phase::active:
        if (m_waiting.size() < remaining()) {
            m_waiting.push_back(key);
            return pump(now);
        }
        // More keys than entries: the surplus pastes the user's own content afterwards.
        m_afterRestore.push_back(key);
        return {};
    case Phase::draining: m_afterRestore.push_back(key); return {};
    case Phase::finished: return {};
    }
    return {};
}

PasteQueue::Actions PasteQueue::pasteRow(std::size_t row, Key key, double now)
{
    if (m_phase == Phase::finished || row >= m_states.size() || m_states[row] == EntryState::failed ||
        m_clickWaiting)
        return {};
    if (m_lastClick && m_lastClick->index == row && now - m_lastClick->at < kDoubleClickInterval) return {};
    m_lastClick = Click{row, now};
    settlePrevious();

    Actions actions;
    for (std::size_t i = m_cursor; i < row; ++i) {
        if (!isPending(m_states[i])) continue;
        m_states[i] = EntryState::skipped;
        actions.push_back(Action::skipped(i));
    }
    if (m_states[row] == EntryState::skipped) m_states[row] = EntryState::loading;
    for (std::size_t i = row; i < m_states.size(); ++i) {
        EntryState& state = m_states[i];
        if (state == EntryState::posted || state == EntryState::pasted || state == EntryState::unconfirmed)
            state = EntryState::loading;
    }
    m_cursor = row;
    reviveAfterRestoreKeys();
    if (m_phase == Phase::draining) m_phase = Phase::active;
    m_waiting.insert(m_waiting.begin(), key);
    m_clickWaiting = true;
    const Actions tail = pump(now);
    actions.insert(actions.end(), tail.begin(), tail.end());
    return actions;
}

void PasteQueue::append(bool isImage)
{
    if (m_phase == Phase::finished || m_paused) return;
    m_isImage.push_back(isImage);
    m_states.push_back(EntryState::loading);
    reviveAfterRestoreKeys();
    if (m_phase == Phase::draining) m_phase = Phase::active;
}

PasteQueue::Actions PasteQueue::loaded(std::size_t index, double now)
{
    if (index >= m_states.size() || m_states[index] != EntryState::loading) return {};
    m_states[index] = EntryState::ready;
    return m_phase == Phase::active ? pump(now) : Actions{};
}

PasteQueue::Actions PasteQueue::failedToLoad(std::size_t index, double now)
{
    if (index >= m_states.size() || m_states[index] != EntryState::loading) return {};
    m_states[index] = EntryState::failed;
    Actions actions{Action::unavailable(index)};
    if (m_phase == Phase::active) {
        const Actions tail = pump(now);
        actions.insert(actions.end(), tail.begin(), tail.end());
    }
    return actions;
}

PasteQueue::Actions PasteQueue::tick(double now)
{
    switch (m_phase) {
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
    if (m_phase == Phase::finished || !m_paused) return {};
    m_paused = false;
    if (!m_keepsOpen && !pendingFrom(m_cursor)) wrapToTop();
    if (m_phase == Phase::active) return pump(now);
    if (pendingFrom(m_cursor)) {
        reviveAfterRestoreKeys();
        m_phase = Phase::active;
        return pump(now);
    }
    return {};
}

PasteQueue::Actions PasteQueue::skipNext(double now)
{
    if (m_phase == Phase::finished) return {};
    const auto next = firstPendingFrom(m_cursor);
    if (!next) return {};
    m_states[*next] = EntryState::skipped;
    Actions actions{Action::skipped(*next)};
    if (m_phase == Phase::active) {
        const Actions tail = pump(now);
        actions.insert(actions.end(), tail.begin(), tail.end());
    }
    return actions;
}

PasteQueue::Actions PasteQueue::stepBack(double now)
{
    if (m_phase == Phase::finished) return {};
    const auto back = stepBackIndex();
    if (!back) return {};
    settlePrevious();
    m_states[*back] = EntryState::loading;
    m_cursor = *back;
    reviveAfterRestoreKeys();
    if (m_phase == Phase::draining) m_phase = Phase::active;
    return pump(now);
}

std::optional<std::pair<std::size_t, std::size_t>> PasteQueue::reverseRemaining()
{
    if (m_phase == Phase::finished || remaining() < 2) return std::nullopt;
    const std::size_t first = *firstPendingFrom(m_cursor);
    const std::size_t n = m_states.size();
    std::reverse(m_isImage.begin() + static_cast<std::ptrdiff_t>(first), m_isImage.end());
    std::reverse(m_states.begin() + static_cast<std::ptrdiff_t>(first), m_states.end());
    if (m_lastPostIndex && *m_lastPostIndex >= first) m_lastPostIndex = first + n - 1 - *m_lastPostIndex;
    m_cursor = first;
    return std::pair{first, n};
}

PasteQueue::Actions PasteQueue::move(std::size_t from, std::size_t to, double now)
{
    const std::size_t n = m_states.size();
    if (m_phase == Phase::finished || from == to || from >= n || to >= n) return {};
    const bool wasActive = m_phase == Phase::active;
    const auto next = firstPendingFrom(m_cursor);
    const bool movedPending = isPending(m_states[from]);

    const bool image = m_isImage[from];
    const EntryState state = m_states[from];
    m_isImage.erase(m_isImage.begin() + static_cast<std::ptrdiff_t>(from));
    m_states.erase(m_states.begin() + static_cast<std::ptrdiff_t>(from));
    m_isImage.insert(m_isImage.begin() + static_cast<std::ptrdiff_t>(to), image);
    m_states.insert(m_states.begin() + static_cast<std::ptrdiff_t>(to), state);

    const auto adjusted = [&](std::size_t x) {
        if (from < x && x <= to) return x - 1;
        if (to <= x && x < from) return x + 1;
        return x;
    };
    if (m_lastPostIndex) m_lastPostIndex = *m_lastPostIndex == from ? to : adjusted(*m_lastPostIndex);

    if (next && *next == from)
        m_cursor = std::min(from, to);
    else if (movedPending)
        m_cursor = next ? std::min(adjusted(*next), to) : to;
    else
        m_cursor = next ? adjusted(*next) : n;

    return wasActive ? pump(now) : Actions{};
}

PasteQueue::Actions PasteQueue::noteRead(double now)
{
    if (m_phase == Phase::finished || !m_lastPostAt) return {};
    m_lastPostRead = true;
    m_lastReadAt = now;
    if (m_phase == Phase::draining) return {Action::wake(now + kDrainAfterReadDelay)};
    return m_waiting.empty() ? Actions{} : pump(now);
}

PasteQueue::Actions PasteQueue::pause(double now)
{
    if (m_phase == Phase::finished || m_paused) return {};
    m_paused = true;
    m_waiting.clear();
    m_clickWaiting = false;
    if (m_phase == Phase::active && m_lastPostIndex) return beginDraining(now);
    return {};
}

PasteQueue::Actions PasteQueue::end()
{
    if (m_phase == Phase::finished) return {};
    m_waiting.clear();
    m_afterRestore.clear();
    m_clickWaiting = false;
    return finish();
}

} // namespace tulvo
