#include "pastequeueui/PasteQueueController.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/HistoryReading.h"
#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "panelview/ClipListTitle.h"
#include "paste/PasteEngine.h"
#include "pasteboard/OwnPasteboard.h"
#include "pastequeue/PasteQueueItemProvider.h"
#include "pastequeue/PasteQueueTap.h"
#include "platform/GeneralPasteboard.h"
#include "platform/SyntheticEvents.h"

#include <QGuiApplication>

#include <algorithm>

namespace tulvo {

namespace {

void log(const QString& message)
{
    TulvoLog::paste(QStringLiteral("paste queue: ") + message);
}

template <typename T> void moveElement(std::vector<T>& values, std::size_t from, std::size_t to)
{
    T value = std::move(values[from]);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(from));
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(to), std::move(value));
}

} // namespace

PasteQueueController::PasteQueueController(Services services)
    : services_(std::move(services)), hud_(*services_.texts, services_.mainQueue, services_.isDark)
{
    keystrokeIsTulvos = [] { return QGuiApplication::focusWindow() != nullptr; };
}

PasteQueueController::~PasteQueueController()
{
    lifetime_.end();
    if (tap_) tap_->stop();
}

double PasteQueueController::now() const
{
    return services_.clock->uptime();
}

PasteQueueController::StartResult PasteQueueController::start(const std::vector<ClipItem>& clips,
                                                              bool collecting, bool keepsListWhenDone)
{
    if (queue_) return StartResult::alreadyRunning;
    // The last queue's tap may still wait for the paste key to come up; the new one takes over.
    if (retiredTap_) retiredTap_->stop();
    if (requiresSystemAccess) {
        auto tap = services_.keyGrabbing
                       ? std::make_unique<PasteQueueTap>(*services_.keyGrabbing, services_.mainQueue)
                       : nullptr;
        if (tap) {
            tap->onPasteKey = lifetime_.bind([this](PasteQueue::Key key) { pasteKeyPressed(key); });
            tap->wantsPasteKey = [this] { return wantsPasteKey(); };
            tap->keystrokeIsTulvos = [this] { return keystrokeIsTulvos ? keystrokeIsTulvos() : false; };
            tap->onLost = lifetime_.bind([this] {
                log(QStringLiteral("tap lost — ending"));
                end();
            });
        }
        if (!tap || !tap->start()) {
            log(QStringLiteral("the paste key cannot be caught — not started"));
            if (requestSystemAccess) requestSystemAccess();
            return StartResult::needsAccessibility;
        }
        tap_ = std::move(tap);
    }
    ++generation_;
    renewSnapshot();
    items_ = clips;
    entryIDs_.clear();
    for (std::size_t i = 0; i < clips.size(); ++i)
        entryIDs_.push_back(static_cast<std::int64_t>(i));
    nextEntryID_ = static_cast<std::int64_t>(clips.size());
    std::vector<bool> isImage;
    for (const ClipItem& clip : clips)
        isImage.push_back(clip.kind == ClipKind::image);
    queue_.emplace(std::move(isImage), collecting, keepsListWhenDone);
    reportedMissing_.clear();
    log(QStringLiteral("start items=%1 collecting=%2").arg(clips.size()).arg(TulvoLog::boolText(collecting)));
    hud_.show(entryIDs_, titles(), collecting, hudActions());
    refreshHUD();
    prefetchDue();
    reportChange();
    return StartResult::started;
}

PasteQueueHUDActions PasteQueueController::hudActions()
{
    // The list outlives no queue of its own, but its callbacks may run late: each checks that the
    // controller is still there.
    PasteQueueHUDActions actions;
    actions.pasteRow = lifetime_.bind([this](std::size_t row) { pasteRow(row); });
    actions.move = lifetime_.bind([this](std::size_t from, std::size_t to) { move(from, to); });
    actions.togglePause = lifetime_.bind([this] { togglePause(); });
    actions.stepBack = lifetime_.bind([this] { stepBack(); });
    actions.skip = lifetime_.bind([this] { skip(); });
    actions.reverse = lifetime_.bind([this] { reverse(); });
    actions.toggleKeepsList = lifetime_.bind([this] { toggleKeepsList(); });
    actions.end = lifetime_.bind([this] { end(); });
    return actions;
}

std::vector<QString> PasteQueueController::titles() const
{
    std::vector<QString> result;
    result.reserve(items_.size());
    for (const ClipItem& item : items_)
        result.push_back(ClipListTitle::title(item, *services_.texts));
    return result;
}

void PasteQueueController::append(const ClipItem& clip)
{
    if (!queue_ || queue_->paused() || queue_->phase() == PasteQueue::Phase::finished) return;
    queue_->append(clip.kind == ClipKind::image);
    items_.push_back(clip);
    entryIDs_.push_back(nextEntryID_);
    hud_.append(nextEntryID_, ClipListTitle::title(clip, *services_.texts));
    ++nextEntryID_;
    log(QStringLiteral("appended → %1").arg(items_.size()));
    refreshHUD();
    reportChange();
    prefetchDue();
}

void PasteQueueController::end()
{
    if (!queue_) return;
    perform(queue_->end());
}

bool PasteQueueController::wantsPasteKey() const
{
    if (!queue_ || queue_->paused()) return false;
    switch (queue_->phase()) {
    case PasteQueue::Phase::active:
        if (queue_->keepsOpen() || queue_->keepsListWhenDone())
            return queue_->waiting().size() < queue_->remaining();
        return true;
    case PasteQueue::Phase::draining: return true;
    case PasteQueue::Phase::finished: return false;
    }
    return false;
}

void PasteQueueController::pasteKeyPressed(PasteQueue::Key key)
{
    if (!queue_) return;
    perform(queue_->pressed(key, now()));
}

void PasteQueueController::perform(const PasteQueue::Actions& actions)
{
    for (const PasteQueue::Action& action : actions) {
        if (!queue_) break;
        switch (action.kind) {
        case PasteQueue::Action::Kind::paste: paste(action.index, action.key); break;
        case PasteQueue::Action::Kind::postAfterRestore: postPasteKey(action.key); break;
        case PasteQueue::Action::Kind::wake: scheduleWake(action.at); break;
        case PasteQueue::Action::Kind::skipped:
            if (action.index < entryIDs_.size()) loaded_.erase(entryIDs_[action.index]);
            break;
        case PasteQueue::Action::Kind::unavailable:
            if (action.index < entryIDs_.size()) {
                const std::int64_t id = entryIDs_[action.index];
                loaded_.erase(id);
                const auto problem = loadProblems_.find(id);
                reportMissing(problem != loadProblems_.end() ? problem->second
                                                             : PasteQueueContentProblem::onOtherDevice);
            }
            break;
        case PasteQueue::Action::Kind::restore: restore(); break;
        }
    }
    refreshHUD();
    if (queue_ && queue_->phase() == PasteQueue::Phase::finished) tearDown();
    reportChange();
}

void PasteQueueController::reportMissing(PasteQueueContentProblem problem)
{
    if (!reportedMissing_.insert(problem).second) return;
    if (onContentMissing) onContentMissing(problem);
}

void PasteQueueController::paste(std::size_t index, PasteQueue::Key key)
{
    if (index >= entryIDs_.size() || !loaded_.contains(entryIDs_[index])) return;
    // The clipboard was given back and the user copied since: that copy is what goes back later.
    if (!snapshotPending_ && !holdsPasteboard_ && services_.pasteboard->changeCount() != snapshotChangeCount_)
        renewSnapshot();
    if (snapshotPending_) {
        deferredPastes_.push_back({entryIDs_[index], key});
        return;
    }
    writeEntry(index, key);
}

void PasteQueueController::writeEntry(std::size_t index, PasteQueue::Key key)
{
    const std::int64_t id = entryIDs_[index];
    const auto content = loaded_.find(id);
    if (content == loaded_.end()) return;
    auto provider = std::make_unique<PasteQueueItemProvider>(PasteEngine::itemPlan(content->second),
                                                             *services_.pasteboard, services_.mainQueue);
    provider->onRead = lifetime_.bind([this] { read(); });
    const std::optional<int> changeCount = OwnPasteboard::writeItems(
        *services_.pasteboard, provider->makeItems(), OwnPasteboardWrite::alreadyRecorded,
        services_.ownWrites.get(), /*stampsSource=*/true);
    loaded_.erase(content);
    if (!changeCount) {
        // Nothing of this entry is on the clipboard: posting the key would paste something else.
        log(QStringLiteral("write failed at %1/%2").arg(index + 1).arg(items_.size()));
        writeFailed_.insert(id);
        prefetchDue();
        return;
    }
    provider->wrote(*changeCount);
    // The previous provider may be the one calling (a read that let the next post go).
    if (provider_)
        services_.mainQueue->async([old = std::shared_ptr<PasteQueueItemProvider>(std::move(provider_))] {});
    provider_ = std::move(provider);
    writeFailed_.erase(id);
    holdsPasteboard_ = true;
    lastWriteChangeCount_ = *changeCount;
    postPasteKey(key);
    log(QStringLiteral("pasted %1/%2").arg(index + 1).arg(items_.size()));
    prefetchDue();
}

void PasteQueueController::retire(std::unique_ptr<PasteQueueItemProvider> provider)
{
    retiredProviders_.push_back(std::move(provider));
    services_.mainQueue->async(lifetime_, [this] { retiredProviders_.clear(); });
}

void PasteQueueController::postPasteKey(PasteQueue::Key key)
{
    // The press this answers was swallowed while its V went down; a V posted before the user lets
    // theirs go would be dropped by the keyboard.
    if (!tap_) {
        if (postKey) postKey(key);
        return;
    }
    tap_->whenPasteKeyIsUp(lifetime_.bind([this, key] {
        if (postKey) postKey(key);
    }));
}

void PasteQueueController::restore()
{
    // Only the queue's own content is replaced: something the user copied meanwhile stays.
    const bool ownContentShown = holdsPasteboard_ && lastWriteChangeCount_ &&
                                 services_.pasteboard->changeCount() == *lastWriteChangeCount_;
    if (ownContentShown && snapshot_) {
        snapshot_->restore(*services_.pasteboard, services_.ownWrites.get());
        log(QStringLiteral("restored the pre-queue pasteboard"));
    } else if (holdsPasteboard_ && !ownContentShown) {
        log(QStringLiteral("kept the clipboard changed during the queue"));
    }
    snapshotChangeCount_ = services_.pasteboard->changeCount();
    holdsPasteboard_ = false;
}

void PasteQueueController::renewSnapshot()
{
    snapshotPending_ = true;
    const int generation = generation_;
    PasteboardSnapshot::captureLater(
        *services_.pasteboard, *services_.readQueue, *services_.mainQueue, lifetime_,
        [this, generation](PasteboardSnapshot snapshot, int changeCount) {
            if (generation != generation_ || !queue_) return;
            snapshot_ = std::move(snapshot);
            snapshotChangeCount_ = changeCount;
            snapshotPending_ = false;
            std::deque<DeferredPaste> deferred;
            deferred.swap(deferredPastes_);
            for (const DeferredPaste& paste : deferred) {
                if (!queue_) break;
                if (const std::optional<std::size_t> index = indexOf(paste.entryID))
                    writeEntry(*index, paste.key);
            }
            refreshHUD();
        });
}

void PasteQueueController::read()
{
    if (!queue_) return;
    perform(queue_->noteRead(now()));
}

void PasteQueueController::scheduleWake(double at)
{
    const int token = ++wakeToken_;
    services_.mainQueue->after(std::max(at - now(), 0.0), lifetime_, [this, token] {
        if (token != wakeToken_ || !queue_) return;
        perform(queue_->tick(now()));
    });
}

std::optional<std::size_t> PasteQueueController::indexOf(std::int64_t entryID) const
{
    const auto found = std::find(entryIDs_.begin(), entryIDs_.end(), entryID);
    if (found == entryIDs_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entryIDs_.begin());
}

void PasteQueueController::prefetchDue()
{
    if (!queue_) return;
    // The first two pending entries from the cursor.
    std::vector<std::int64_t> due;
    const auto& states = queue_->states();
    for (std::size_t i = queue_->cursor(); i < states.size() && due.size() < 2; ++i)
        if (states[i] == PasteQueue::EntryState::loading || states[i] == PasteQueue::EntryState::ready)
            due.push_back(entryIDs_[i]);
    for (const std::int64_t id : due) {
        if (!queue_) return;
        const std::optional<std::size_t> index = indexOf(id);
        if (!index || queue_->states()[*index] != PasteQueue::EntryState::loading) continue;
        if (loaded_.contains(id)) {
            perform(queue_->loaded(*index, now()));
        } else if (!loading_.contains(id)) {
            load(id, items_[*index].id);
        }
    }
}

void PasteQueueController::load(std::int64_t entryID, std::int64_t clipID)
{
    loading_.insert(entryID);
    const int generation = generation_;
    std::weak_ptr<HistoryReading> store = services_.store;
    std::shared_ptr<MainQueue> mainQueue = services_.mainQueue;
    auto done = lifetime_.bind(
        [this, entryID, generation](const std::optional<std::vector<Representation>>& content) {
            loadFinished(entryID, generation, content);
        });
    services_.executor->post([store, clipID, mainQueue, done]() mutable {
        std::optional<std::vector<Representation>> content;
        if (const std::shared_ptr<HistoryReading> history = store.lock()) {
            StoreResult<std::vector<Representation>> result = history->representations(clipID);
            if (result) {
                content = std::move(*result);
            } else if (std::holds_alternative<ClipStoreError>(result.error().value)) {
                // A clip without content here (or gone): the same as no content.
                content = std::vector<Representation>();
            } else {
                const auto& failure = std::get<StoreFailure::LowerLayer>(result.error().value);
                log(QStringLiteral("could not read clip %1 (%2 error %3)")
                        .arg(clipID)
                        .arg(failure.layer == StoreFailure::Layer::database ? QStringLiteral("database")
                                                                            : QStringLiteral("file"))
                        .arg(failure.code));
            }
        }
        mainQueue->async([done, content = std::move(content)]() mutable { done(content); });
    });
}

void PasteQueueController::loadFinished(std::int64_t entryID, int generation,
                                        const std::optional<std::vector<Representation>>& content)
{
    if (generation != generation_ || !queue_) return;
    loading_.erase(entryID);
    const std::optional<std::size_t> index = indexOf(entryID);
    if (!index || queue_->states()[*index] != PasteQueue::EntryState::loading) return;
    if (content && !content->empty()) {
        loaded_[entryID] = *content;
        perform(queue_->loaded(*index, now()));
    } else {
        loadProblems_[entryID] =
            content ? PasteQueueContentProblem::onOtherDevice : PasteQueueContentProblem::unreadable;
        perform(queue_->failedToLoad(*index, now()));
    }
}

void PasteQueueController::refreshHUD()
{
    if (!queue_) return;
    PasteQueueHUDModel::QueueView view;
    view.states = queue_->states();
    for (std::size_t i = 0; i < view.states.size() && i < entryIDs_.size(); ++i)
        if (writeFailed_.contains(entryIDs_[i]) && view.states[i] != PasteQueue::EntryState::loading &&
            view.states[i] != PasteQueue::EntryState::ready)
            view.states[i] = PasteQueue::EntryState::failed;
    view.next = queue_->nextIndex();
    view.paused = queue_->paused();
    view.keepsListWhenDone = queue_->keepsListWhenDone();
    const bool finished = queue_->phase() == PasteQueue::Phase::finished;
    view.canStepBack = !finished && queue_->stepBackIndex().has_value();
    view.canSkip = !finished && view.next.has_value();
    view.canReverse = !finished && queue_->remaining() > 1;
    hud_.model().setQueue(view);
}

void PasteQueueController::reportChange()
{
    const Reported current{queue_.has_value(), remaining(), queue_ ? queue_->paused() : false};
    if (reported_ == current) return;
    reported_ = current;
    if (onChange) onChange();
}

void PasteQueueController::pasteRow(std::size_t row)
{
    if (!queue_) return;
    perform(queue_->pasteRow(row, kRowClickKey, now()));
    prefetchDue();
}

void PasteQueueController::move(std::size_t from, std::size_t to)
{
    if (!queue_ || from >= items_.size() || to >= items_.size() || from == to) return;
    const PasteQueue::Actions actions = queue_->move(from, to, now());
    moveElement(items_, from, to);
    moveElement(entryIDs_, from, to);
    hud_.model().setRows(entryIDs_, titles());
    perform(actions);
    prefetchDue();
}

void PasteQueueController::reverse()
{
    if (!queue_) return;
    const auto range = queue_->reverseRemaining();
    if (!range) return;
    std::reverse(items_.begin() + static_cast<std::ptrdiff_t>(range->first),
                 items_.begin() + static_cast<std::ptrdiff_t>(range->second));
    std::reverse(entryIDs_.begin() + static_cast<std::ptrdiff_t>(range->first),
                 entryIDs_.begin() + static_cast<std::ptrdiff_t>(range->second));
    hud_.model().setRows(entryIDs_, titles());
    perform({});
    prefetchDue();
}

void PasteQueueController::togglePause()
{
    if (!queue_) return;
    const bool resuming = queue_->paused();
    // Resuming with the clipboard given back: what the user has there now is what goes back later.
    if (resuming && !holdsPasteboard_) renewSnapshot();
    perform(resuming ? queue_->resume(now()) : queue_->pause(now()));
    prefetchDue();
    log(resuming ? QStringLiteral("resumed") : QStringLiteral("paused"));
}

void PasteQueueController::stepBack()
{
    if (!queue_) return;
    perform(queue_->stepBack(now()));
    prefetchDue();
}

void PasteQueueController::skip()
{
    if (!queue_) return;
    perform(queue_->skipNext(now()));
    prefetchDue();
}

void PasteQueueController::toggleKeepsList()
{
    if (!queue_) return;
    const bool keeps = !queue_->keepsListWhenDone();
    queue_->setKeepsListWhenDone(keeps);
    if (onKeepsListChanged) onKeepsListChanged(keeps);
    refreshHUD();
}

void PasteQueueController::retireTap()
{
    if (!retiredTap_) return;
    retiredTap_->stop();
    services_.mainQueue->async(lifetime_, [this, number = retiredTapNumber_] {
        if (number == retiredTapNumber_) retiredTap_.reset();
    });
}

void PasteQueueController::tearDown()
{
    log(QStringLiteral("finished"));
    // The tap and the provider may be the ones calling: they go once the call has returned. The tap
    // goes on catching until the user's paste key is up, so a paste still waiting for that is posted
    // first.
    if (tap_) {
        if (retiredTap_) retiredTap_->stop();
        retiredTap_ = std::move(tap_);
        retiredTap_->whenPasteKeyIsUp(lifetime_.bind([this, number = ++retiredTapNumber_] {
            if (number == retiredTapNumber_) retireTap();
        }));
    }
    if (provider_) retire(std::move(provider_));
    ++wakeToken_;
    hud_.close();
    queue_.reset();
    items_.clear();
    entryIDs_.clear();
    loaded_.clear();
    loading_.clear();
    loadProblems_.clear();
    writeFailed_.clear();
    ++generation_;
    snapshot_.reset();
    snapshotChangeCount_ = -1;
    snapshotPending_ = false;
    deferredPastes_.clear();
    holdsPasteboard_ = false;
    lastWriteChangeCount_.reset();
}

} // namespace tulvo
