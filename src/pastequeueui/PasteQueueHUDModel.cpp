#include "pastequeueui/PasteQueueHUDModel.h"

namespace tulvo {

void PasteQueueHUDModel::reset(std::vector<std::int64_t> ids, std::vector<QString> titles, bool collecting,
                               PasteQueueHUDActions actions)
{
    m_ids = std::move(ids);
    m_titles = std::move(titles);
    m_ids.resize(m_titles.size());
    m_states.assign(m_titles.size(), EntryState::loading);
    m_next = m_titles.empty() ? std::nullopt : std::optional<std::size_t>(0);
    m_paused = false;
    m_collecting = collecting;
    m_actions = std::move(actions);
    Q_EMIT changed();
}

void PasteQueueHUDModel::append(std::int64_t id, const QString& title)
{
    m_ids.push_back(id);
    m_titles.push_back(title);
    m_states.push_back(EntryState::loading);
    Q_EMIT changed();
}

void PasteQueueHUDModel::setRows(std::vector<std::int64_t> ids, std::vector<QString> titles)
{
    if (ids.size() != titles.size()) return;
    m_ids = std::move(ids);
    m_titles = std::move(titles);
    m_states.resize(m_titles.size(), EntryState::loading);
    Q_EMIT changed();
}

void PasteQueueHUDModel::setQueue(const QueueView& view)
{
    if (view == queueView()) return;
    m_states = view.states;
    m_states.resize(m_titles.size(), EntryState::loading);
    m_next = view.next;
    m_paused = view.paused;
    m_keepsListWhenDone = view.keepsListWhenDone;
    m_canStepBack = view.canStepBack;
    m_canSkip = view.canSkip;
    m_canReverse = view.canReverse;
    Q_EMIT changed();
}

PasteQueueHUDModel::QueueView PasteQueueHUDModel::queueView() const
{
    return {m_states, m_next, m_paused, m_keepsListWhenDone, m_canStepBack, m_canSkip, m_canReverse};
}

} // namespace tulvo
