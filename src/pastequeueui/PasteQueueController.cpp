#include "pastequeueui/PasteQueueController.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/HistoryReading.h"
#include "core/MainQueue.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"
#include "panelview/ClipListTitle.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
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

void SyntheticPasteQueueKeys::postKey(PasteQueue::Key key)
{
    if (!m_keystroke) return;
    const std::uint64_t flags = key.flags & (KeyFlags::command | KeyFlags::shift);
    const KeyEvent down{true, key.keyCode, flags, {}, EventTags::pasteQueue};
    const KeyEvent up{false, key.keyCode, flags, {}, EventTags::pasteQueue};
    m_keystroke->deliver(down, up, m_keystroke->currentRoute());
}

PasteQueueController::PasteQueueController(Services services)
    : m_services(std::move(services)),
      m_hud(*m_services.texts, m_services.mainQueue, m_services.appearance, m_services.desktops)
{
    keystrokeIsTulvos = [] { return QGuiApplication::focusWindow() != nullptr; };
}

PasteQueueController::~PasteQueueController()
{
    m_lifetime.end();
    if (m_tap) m_tap->stop();
}

double PasteQueueController::now() const
{
    return m_services.clock->uptime();
}

PasteQueueController::StartResult PasteQueueController::start(const std::vector<ClipItem>& clips,
                                                              bool collecting, bool keepsListWhenDone)
{
    if (m_queue) return StartResult::alreadyRunning;
    // The last queue's tap may still wait for the paste key to come up; the new one takes over.
    if (m_retiredTap) m_retiredTap->stop();
    if (requiresSystemAccess) {
        auto tap = m_services.keyGrabbing
                       ? std::make_unique<PasteQueueTap>(*m_services.keyGrabbing, m_services.mainQueue)
                       : nullptr;
        if (tap) {
            tap->onPasteKey = m_lifetime.bind([this](PasteQueue::Key key) { pasteKeyPressed(key); });
            tap->wantsPasteKey = [this] { return wantsPasteKey(); };
            tap->keystrokeIsTulvos = [this] { return keystrokeIsTulvos ? keystrokeIsTulvos() : false; };
            tap->onLost = m_lifetime.bind([this] {
                log(QStringLiteral("tap lost — ending"));
                end();
            });
        }
        if (!tap || !tap->start()) {
            log(QStringLiteral("the paste key cannot be caught — not started"));
            if (requestSystemAccess) requestSystemAccess();
            return StartResult::needsAccessibility;
        }
        m_tap = std::move(tap);
    }
    ++m_generation;
    renewSnapshot();
    m_items = clips;
    m_entryIDs.clear();
    for (std::size_t i = 0; i < clips.size(); ++i)
        m_entryIDs.push_back(static_cast<std::int64_t>(i));
    m_nextEntryID = static_cast<std::int64_t>(clips.size());
    std::vector<bool> isImage;
    for (const ClipItem& clip : clips)
        isImage.push_back(clip.kind == ClipKind::image);
    m_queue.emplace(std::move(isImage), collecting, keepsListWhenDone);
    m_reportedMissing.clear();
    log(QStringLiteral("start items=%1 collecting=%2").arg(clips.size()).arg(TulvoLog::boolText(collecting)));
    m_hud.show(m_entryIDs, titles(), collecting, hudActions());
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
    actions.pasteRow = m_lifetime.bind([this](std::size_t row) { pasteRow(row); });
    actions.move = m_lifetime.bind([this](std::size_t from, std::size_t to) { move(from, to); });
    actions.togglePause = m_lifetime.bind([this] { togglePause(); });
    actions.stepBack = m_lifetime.bind([this] { stepBack(); });
    actions.skip = m_lifetime.bind([this] { skip(); });
    actions.reverse = m_lifetime.bind([this] { reverse(); });
    actions.toggleKeepsList = m_lifetime.bind([this] { toggleKeepsList(); });
    actions.end = m_lifetime.bind([this] { end(); });
    return actions;
}

std::vector<QString> PasteQueueController::titles() const
{
    std::vector<QString> result;
    result.reserve(m_items.size());
    for (const ClipItem& item : m_items)
        result.push_back(ClipListTitle::title(item, *m_services.texts));
    return result;
}

void PasteQueueController::append(const ClipItem& clip)
{
    if (!m_queue || m_queue->paused() || m_queue->phase() == PasteQueue::Phase::finished) return;
    m_queue->append(clip.kind == ClipKind::image);
    m_items.push_back(clip);
    m_entryIDs.push_back(m_nextEntryID);
    m_hud.append(m_nextEntryID, ClipListTitle::title(clip, *m_services.texts));
    ++m_nextEntryID;
    log(QStringLiteral("appended → %1").arg(m_items.size()));
    refreshHUD();
    reportChange();
    prefetchDue();
}

void PasteQueueController::end()
{
    if (!m_queue) return;
    perform(m_queue->end());
}

bool PasteQueueController::wantsPasteKey() const
{
    if (!m_queue || m_queue->paused()) return false;
    switch (m_queue->phase()) {
    case PasteQueue::Phase::active:
        if (m_queue->keepsOpen() || m_queue->keepsListWhenDone())
            return m_queue->waiting().size() < m_queue->remaining();
        return true;
    case PasteQueue::Phase::draining: return true;
    case PasteQueue::Phase::finished: return false;
    }
    return false;
}

void PasteQueueController::pasteKeyPressed(PasteQueue::Key key)
{
    if (!m_queue) return;
    perform(m_queue->pressed(key, now()));
}

void PasteQueueController::perform(const PasteQueue::Actions& actions)
{
    for (const PasteQueue::Action& action : actions) {
        if (!m_queue) break;
        switch (action.kind) {
        case PasteQueue::Action::Kind::paste: paste(action.index, action.key); break;
        case PasteQueue::Action::Kind::postAfterRestore: postPasteKey(action.key); break;
        case PasteQueue::Action::Kind::wake: scheduleWake(action.at); break;
        case PasteQueue::Action::Kind::skipped:
            if (action.index < m_entryIDs.size()) m_loaded.erase(m_entryIDs[action.index]);
            break;
        case PasteQueue::Action::Kind::unavailable:
            if (action.index < m_entryIDs.size()) {
                const std::int64_t id = m_entryIDs[action.index];
                m_loaded.erase(id);
                const auto problem = m_loadProblems.find(id);
                reportMissing(problem != m_loadProblems.end() ? problem->second
                                                              : PasteQueueContentProblem::onOtherDevice);
            }
            break;
        case PasteQueue::Action::Kind::restore: restore(); break;
        }
    }
    refreshHUD();
    if (m_queue && m_queue->phase() == PasteQueue::Phase::finished) tearDown();
    reportChange();
}

void PasteQueueController::reportMissing(PasteQueueContentProblem problem)
{
    if (!m_reportedMissing.insert(problem).second) return;
    contentMissing.notify(problem);
}

void PasteQueueController::paste(std::size_t index, PasteQueue::Key key)
{
    if (index >= m_entryIDs.size() || !m_loaded.contains(m_entryIDs[index])) return;
    // The clipboard was given back and the user copied since: that copy is what goes back later.
    if (!m_snapshotPending && !m_holdsPasteboard &&
        m_services.pasteboard->changeCount() != m_snapshotChangeCount)
        renewSnapshot();
    if (m_snapshotPending) {
        m_deferredPastes.push_back({m_entryIDs[index], key});
        return;
    }
    writeEntry(index, key);
}

void PasteQueueController::writeEntry(std::size_t index, PasteQueue::Key key)
{
    const std::int64_t id = m_entryIDs[index];
    const auto content = m_loaded.find(id);
    if (content == m_loaded.end()) return;
    auto provider = std::make_unique<PasteQueueItemProvider>(PasteEngine::itemPlan(content->second),
                                                             *m_services.pasteboard, m_services.mainQueue);
    provider->onRead = m_lifetime.bind([this] { read(); });
    const std::optional<int> changeCount = OwnPasteboard::writeItems(
        *m_services.pasteboard, provider->makeItems(), OwnPasteboardWrite::alreadyRecorded,
        m_services.ownWrites.get(), /*stampsSource=*/true);
    m_loaded.erase(content);
    if (!changeCount) {
        // Nothing of this entry is on the clipboard: posting the key would paste something else.
        log(QStringLiteral("write failed at %1/%2").arg(index + 1).arg(m_items.size()));
        m_writeFailed.insert(id);
        prefetchDue();
        return;
    }
    provider->wrote(*changeCount);
    // The previous provider may be the one calling (a read that let the next post go).
    if (m_provider)
        m_services.mainQueue->async(
            [old = std::shared_ptr<PasteQueueItemProvider>(std::move(m_provider))] {});
    m_provider = std::move(provider);
    m_writeFailed.erase(id);
    m_holdsPasteboard = true;
    m_lastWriteChangeCount = *changeCount;
    postPasteKey(key);
    log(QStringLiteral("pasted %1/%2").arg(index + 1).arg(m_items.size()));
    prefetchDue();
}

void PasteQueueController::retire(std::unique_ptr<PasteQueueItemProvider> provider)
{
    m_retiredProviders.push_back(std::move(provider));
    m_services.mainQueue->async(m_lifetime, [this] { m_retiredProviders.clear(); });
}

void PasteQueueController::postPasteKey(PasteQueue::Key key)
{
    // The press this answers was swallowed while its V went down; a V posted before the user lets
    // theirs go would be dropped by the keyboard.
    if (!m_tap) {
        if (m_services.keyPosting) m_services.keyPosting->postKey(key);
        return;
    }
    m_tap->whenPasteKeyIsUp(m_lifetime.bind([this, key] {
        if (m_services.keyPosting) m_services.keyPosting->postKey(key);
    }));
}

void PasteQueueController::restore()
{
    // Only the queue's own content is replaced: something the user copied meanwhile stays.
    const bool ownContentShown = m_holdsPasteboard && m_lastWriteChangeCount &&
                                 m_services.pasteboard->changeCount() == *m_lastWriteChangeCount;
    if (ownContentShown && m_snapshot) {
        m_snapshot->restore(*m_services.pasteboard, m_services.ownWrites.get());
        log(QStringLiteral("restored the pre-queue pasteboard"));
    } else if (m_holdsPasteboard && !ownContentShown) {
        log(QStringLiteral("kept the clipboard changed during the queue"));
    }
    m_snapshotChangeCount = m_services.pasteboard->changeCount();
    m_holdsPasteboard = false;
}

void PasteQueueController::renewSnapshot()
{
    m_snapshotPending = true;
    const int generation = m_generation;
    PasteboardSnapshot::captureLater(
        *m_services.pasteboard, *m_services.readQueue, *m_services.mainQueue, m_lifetime,
        [this, generation](PasteboardSnapshot snapshot, int changeCount) {
            if (generation != m_generation || !m_queue) return;
            m_snapshot = std::move(snapshot);
            m_snapshotChangeCount = changeCount;
            m_snapshotPending = false;
            std::deque<DeferredPaste> deferred;
            deferred.swap(m_deferredPastes);
            for (const DeferredPaste& paste : deferred) {
                if (!m_queue) break;
                if (const std::optional<std::size_t> index = indexOf(paste.entryID))
                    writeEntry(*index, paste.key);
            }
            refreshHUD();
        });
}

void PasteQueueController::read()
{
    if (!m_queue) return;
    perform(m_queue->noteRead(now()));
}

void PasteQueueController::scheduleWake(double at)
{
    const int token = ++m_wakeToken;
    m_services.mainQueue->after(std::max(at - now(), 0.0), m_lifetime, [this, token] {
        if (token != m_wakeToken || !m_queue) return;
        perform(m_queue->tick(now()));
    });
}

std::optional<std::size_t> PasteQueueController::indexOf(std::int64_t entryID) const
{
    const auto found = std::find(m_entryIDs.begin(), m_entryIDs.end(), entryID);
    if (found == m_entryIDs.end()) return std::nullopt;
    return static_cast<std::size_t>(found - m_entryIDs.begin());
}

void PasteQueueController::prefetchDue()
{
    if (!m_queue) return;
    // The first two pending entries from the cursor.
    std::vector<std::int64_t> due;
    const auto& states = m_queue->states();
    for (std::size_t i = m_queue->cursor(); i < states.size() && due.size() < 2; ++i)
        if (states[i] == PasteQueue::EntryState::loading || states[i] == PasteQueue::EntryState::ready)
            due.push_back(m_entryIDs[i]);
    for (const std::int64_t id : due) {
        if (!m_queue) return;
        const std::optional<std::size_t> index = indexOf(id);
        if (!index || m_queue->states()[*index] != PasteQueue::EntryState::loading) continue;
        if (m_loaded.contains(id)) {
            perform(m_queue->loaded(*index, now()));
        } else if (!m_loading.contains(id)) {
            load(id, m_items[*index].id);
        }
    }
}

void PasteQueueController::load(std::int64_t entryID, std::int64_t clipID)
{
    m_loading.insert(entryID);
    const int generation = m_generation;
    std::weak_ptr<HistoryReading> store = m_services.store;
    std::shared_ptr<MainQueue> mainQueue = m_services.mainQueue;
    auto done = m_lifetime.bind(
        [this, entryID, generation](const std::optional<std::vector<Representation>>& content) {
            loadFinished(entryID, generation, content);
        });
    m_services.executor->post([store, clipID, mainQueue, done]() mutable {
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
    if (generation != m_generation || !m_queue) return;
    m_loading.erase(entryID);
    const std::optional<std::size_t> index = indexOf(entryID);
    if (!index || m_queue->states()[*index] != PasteQueue::EntryState::loading) return;
    if (content && !content->empty()) {
        m_loaded[entryID] = *content;
        perform(m_queue->loaded(*index, now()));
    } else {
        m_loadProblems[entryID] =
            content ? PasteQueueContentProblem::onOtherDevice : PasteQueueContentProblem::unreadable;
        perform(m_queue->failedToLoad(*index, now()));
    }
}

void PasteQueueController::refreshHUD()
{
    if (!m_queue) return;
    PasteQueueHUDModel::QueueView view;
    view.states = m_queue->states();
    for (std::size_t i = 0; i < view.states.size() && i < m_entryIDs.size(); ++i)
        if (m_writeFailed.contains(m_entryIDs[i]) && view.states[i] != PasteQueue::EntryState::loading &&
            view.states[i] != PasteQueue::EntryState::ready)
            view.states[i] = PasteQueue::EntryState::failed;
    view.next = m_queue->nextIndex();
    view.paused = m_queue->paused();
    view.keepsListWhenDone = m_queue->keepsListWhenDone();
    const bool finished = m_queue->phase() == PasteQueue::Phase::finished;
    view.canStepBack = !finished && m_queue->stepBackIndex().has_value();
    view.canSkip = !finished && view.next.has_value();
    view.canReverse = !finished && m_queue->remaining() > 1;
    m_hud.model().setQueue(view);
}

void PasteQueueController::reportChange()
{
    const Reported current{m_queue.has_value(), remaining(), m_queue ? m_queue->paused() : false};
    if (m_reported == current) return;
    m_reported = current;
    changed.notify();
}

void PasteQueueController::pasteRow(std::size_t row)
{
    if (!m_queue) return;
    perform(m_queue->pasteRow(row, kRowClickKey, now()));
    prefetchDue();
}

void PasteQueueController::move(std::size_t from, std::size_t to)
{
    if (!m_queue || from >= m_items.size() || to >= m_items.size() || from == to) return;
    const PasteQueue::Actions actions = m_queue->move(from, to, now());
    moveElement(m_items, from, to);
    moveElement(m_entryIDs, from, to);
    m_hud.model().setRows(m_entryIDs, titles());
    perform(actions);
    prefetchDue();
}

void PasteQueueController::reverse()
{
    if (!m_queue) return;
    const auto range = m_queue->reverseRemaining();
    if (!range) return;
    std::reverse(m_items.begin() + static_cast<std::ptrdiff_t>(range->first),
                 m_items.begin() + static_cast<std::ptrdiff_t>(range->second));
    std::reverse(m_entryIDs.begin() + static_cast<std::ptrdiff_t>(range->first),
                 m_entryIDs.begin() + static_cast<std::ptrdiff_t>(range->second));
    m_hud.model().setRows(m_entryIDs, titles());
    perform({});
    prefetchDue();
}

void PasteQueueController::togglePause()
{
    if (!m_queue) return;
    const bool resuming = m_queue->paused();
    // Resuming with the clipboard given back: what the user has there now is what goes back later.
    if (resuming && !m_holdsPasteboard) renewSnapshot();
    perform(resuming ? m_queue->resume(now()) : m_queue->pause(now()));
    prefetchDue();
    log(resuming ? QStringLiteral("resumed") : QStringLiteral("paused"));
}

void PasteQueueController::stepBack()
{
    if (!m_queue) return;
    perform(m_queue->stepBack(now()));
    prefetchDue();
}

void PasteQueueController::skip()
{
    if (!m_queue) return;
    perform(m_queue->skipNext(now()));
    prefetchDue();
}

void PasteQueueController::toggleKeepsList()
{
    if (!m_queue) return;
    const bool keeps = !m_queue->keepsListWhenDone();
    m_queue->setKeepsListWhenDone(keeps);
    keepsListChanged.notify(keeps);
    refreshHUD();
}

void PasteQueueController::retireTap()
{
    if (!m_retiredTap) return;
    m_retiredTap->stop();
    m_services.mainQueue->async(m_lifetime, [this, number = m_retiredTapNumber] {
        if (number == m_retiredTapNumber) m_retiredTap.reset();
    });
}

void PasteQueueController::tearDown()
{
    log(QStringLiteral("finished"));
    // The tap and the provider may be the ones calling: they go once the call has returned. The tap
    // goes on catching until the user's paste key is up, so a paste still waiting for that is posted
    // first.
    if (m_tap) {
        if (m_retiredTap) m_retiredTap->stop();
        m_retiredTap = std::move(m_tap);
        m_retiredTap->whenPasteKeyIsUp(m_lifetime.bind([this, number = ++m_retiredTapNumber] {
            if (number == m_retiredTapNumber) retireTap();
        }));
    }
    if (m_provider) retire(std::move(m_provider));
    ++m_wakeToken;
    m_hud.close();
    m_queue.reset();
    m_items.clear();
    m_entryIDs.clear();
    m_loaded.clear();
    m_loading.clear();
    m_loadProblems.clear();
    m_writeFailed.clear();
    ++m_generation;
    m_snapshot.reset();
    m_snapshotChangeCount = -1;
    m_snapshotPending = false;
    m_deferredPastes.clear();
    m_holdsPasteboard = false;
    m_lastWriteChangeCount.reset();
}

} // namespace tulvo
