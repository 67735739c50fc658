#pragma once

// What the paste queue's floating list shows, and the callbacks through which it reaches the queue.
// The list only reads the model and calls the actions; the controller writes the outcome of each
// action back. `ids`, `titles` and `states` always have one element per row: whoever writes them
// writes them together.
//
// Main thread only. `changed` fires after every write that changed something.

#include "pastequeue/PasteQueue.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// The list's callbacks into the running queue; each holds its owner weakly.
struct PasteQueueHUDActions {
    std::function<void(std::size_t row)> pasteRow;
    std::function<void(std::size_t from, std::size_t to)> move;
    std::function<void()> togglePause;
    std::function<void()> stepBack;
    std::function<void()> skip;
    std::function<void()> reverse;
    std::function<void()> toggleKeepsList;
    std::function<void()> end;
};

class PasteQueueHUDModel final : public QObject {
    Q_OBJECT

public:
    using EntryState = PasteQueue::EntryState;

    PasteQueueHUDModel() = default;

    const std::vector<std::int64_t>& ids() const { return m_ids; }
    const std::vector<QString>& titles() const { return m_titles; }
    const std::vector<EntryState>& states() const { return m_states; }
    // The row the next paste takes; none when no row is due.
    std::optional<std::size_t> next() const { return m_next; }
    bool paused() const { return m_paused; }
    // The queue started empty and takes every copy as it is made.
    bool collecting() const { return m_collecting; }
    bool keepsListWhenDone() const { return m_keepsListWhenDone; }
    bool canStepBack() const { return m_canStepBack; }
    bool canSkip() const { return m_canSkip; }
    bool canReverse() const { return m_canReverse; }
    // None before the first queue.
    const std::optional<PasteQueueHUDActions>& actions() const { return m_actions; }

    // The rows of a new queue, all loading, the first one due; not paused.
    void reset(std::vector<std::int64_t> ids, std::vector<QString> titles, bool collecting,
               PasteQueueHUDActions actions);
    // One more row, loading.
    void append(std::int64_t id, const QString& title);
    // The rows in a new order (after a move or a reversal); the states follow with setQueue().
    void setRows(std::vector<std::int64_t> ids, std::vector<QString> titles);

    // Everything the queue decides, in one write.
    struct QueueView {
        std::vector<EntryState> states;
        std::optional<std::size_t> next;
        bool paused = false;
        bool keepsListWhenDone = false;
        bool canStepBack = false;
        bool canSkip = false;
        bool canReverse = false;

        bool operator==(const QueueView&) const = default;
    };
    void setQueue(const QueueView& view);
    QueueView queueView() const;

Q_SIGNALS:
    void changed();

private:
    std::vector<std::int64_t> m_ids;
    std::vector<QString> m_titles;
    std::vector<EntryState> m_states;
    std::optional<std::size_t> m_next;
    bool m_paused = false;
    bool m_collecting = false;
    bool m_keepsListWhenDone = false;
    bool m_canStepBack = false;
    bool m_canSkip = false;
    bool m_canReverse = false;
    std::optional<PasteQueueHUDActions> m_actions;
};

} // namespace tulvo
