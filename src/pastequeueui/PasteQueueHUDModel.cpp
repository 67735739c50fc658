#include "pastequeueui/PasteQueueHUDModel.h"

namespace tulvo {

void PasteQueueHUDModel::reset(std::vector<std::int64_t> ids, std::vector<QString> titles, bool collecting,
                               PasteQueueHUDActions actions)
{
    ids_ = std::move(ids);
    titles_ = std::move(titles);
    ids_.resize(titles_.size());
    states_.assign(titles_.size(), EntryState::loading);
    next_ = titles_.empty() ? std::nullopt : std::optional<std::size_t>(0);
    paused_ = false;
    collecting_ = collecting;
    actions_ = std::move(actions);
    Q_EMIT changed();
}

void PasteQueueHUDModel::append(std::int64_t id, const QString& title)
{
    ids_.push_back(id);
    titles_.push_back(title);
    states_.push_back(EntryState::loading);
    Q_EMIT changed();
}

void PasteQueueHUDModel::setRows(std::vector<std::int64_t> ids, std::vector<QString> titles)
{
    if (ids.size() != titles.size()) return;
    ids_ = std::move(ids);
    titles_ = std::move(titles);
    states_.resize(titles_.size(), EntryState::loading);
    Q_EMIT changed();
}

void PasteQueueHUDModel::setQueue(const QueueView& view)
{
    if (view == queueView()) return;
    states_ = view.states;
    states_.resize(titles_.size(), EntryState::loading);
    next_ = view.next;
    paused_ = view.paused;
    keepsListWhenDone_ = view.keepsListWhenDone;
    canStepBack_ = view.canStepBack;
    canSkip_ = view.canSkip;
    canReverse_ = view.canReverse;
    Q_EMIT changed();
}

PasteQueueHUDModel::QueueView PasteQueueHUDModel::queueView() const
{
    return {states_, next_, paused_, keepsListWhenDone_, canStepBack_, canSkip_, canReverse_};
}

} // namespace tulvo
