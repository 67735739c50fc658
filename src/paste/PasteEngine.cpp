#include "paste/PasteEngine.h"

#include "core/FileURLPathDecoder.h"
#include "core/PasteboardWritePlanner.h"
#include "core/PlainText.h"
#include "core/UTI.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/TulvoLog.h"
#include "pasteboard/OwnPasteboard.h"
#include "system/SecurityScopedFileAccess.h"

#include <algorithm>

namespace tulvo::paste_engine_detail {

// Checks are scheduled by adding up poll intervals; a check that lands a rounding error short of
// the deadline still counts as made at the deadline.
constexpr double deadlineTolerance = 1e-9;

PasteEngine::Clip withoutMetadataMarkers(const PasteEngine::Clip& clip)
{
    PasteEngine::Clip kept;
    kept.reserve(clip.size());
    for (const Representation& representation : clip)
        if (!UTI::metadataMarkers().contains(representation.uti)) kept.push_back(representation);
    return kept;
}

std::optional<int> writeItemsOf(const std::vector<PasteEngine::Clip>& clips, OwnPasteboardWrite kind,
                                GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger)
{
    std::vector<GeneralPasteboard::Item> items;
    for (const PasteEngine::Clip& clip : clips)
        for (GeneralPasteboard::Item& item : PasteEngine::itemPlan(clip))
            items.push_back(std::move(item));
    if (const std::optional<int> written =
            OwnPasteboard::writeItems(pasteboard, std::move(items), kind, ledger))
        return written;

    // The clipboard refused the items: fall back to the first clip's plain text, without markers,
    // still registered as our own write so the monitor treats it by its kind.
    for (const PasteEngine::Clip& clip : clips) {
        const std::optional<QString> text = PlainTextDecoding::text(clip);
        if (!text) continue;
        return pasteboard.write({{Representation{UTI::plainText, text->toUtf8()}}},
                                [ledger, kind](int count) {
                                    if (ledger != nullptr) ledger->registerChange(count, kind);
                                });
    }
    return std::nullopt;
}

} // namespace tulvo::paste_engine_detail

namespace tulvo {

// One paste under way: what its main-queue blocks share.
struct PasteEngine::Run {
    std::optional<RunningApplication> target;
    std::vector<Clip> thenPaste;
    ResultHandler onResult;
    bool postEventPasteEnabled = false;
    bool reported = false;
};

QString PasteEngine::Result::description() const
{
    switch (kind) {
    case Kind::pasted: return QStringLiteral("pasted");
    case Kind::copiedAwaitingManualPaste: return QStringLiteral("copiedAwaitingManualPaste");
    case Kind::copiedOnly: return QStringLiteral("copiedOnly(") + reason + QLatin1Char(')');
    }
    return {};
}

QString PasteEngine::permissionMissingReason()
{
    return QStringLiteral("Post Event permission needed — grant Tulvo in System Settings > Privacy & "
                          "Security > Accessibility, then retry");
}

QString PasteEngine::noTargetReason()
{
    return QStringLiteral("No target app to paste into");
}

QString PasteEngine::didNotReturnReason()
{
    return QStringLiteral("Target app did not return to front in time");
}

QString PasteEngine::leftFrontReason()
{
    return QStringLiteral("Target app left the front mid-sequence");
}

QString PasteEngine::writeFailedReason()
{
    return QStringLiteral("Could not write to the clipboard");
}

PasteEngine::PasteEngine(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ownWrites,
                         const SecurityScopedFileAccess& fileAccess, ApplicationControl& applications,
                         EventPosting& posting, SyntheticKeystroke& keystroke, MainQueue& mainQueue,
                         const Clock& clock, BuildTarget target)
    : m_pasteboard(pasteboard), m_ownWrites(ownWrites), m_fileAccess(fileAccess), m_applications(applications),
      m_posting(posting), m_keystroke(keystroke), m_mainQueue(mainQueue), m_clock(clock), m_target(target)
{
}

void PasteEngine::paste(std::vector<Clip> sequence, std::optional<RunningApplication> target,
                        std::function<void()> afterClosing, ResultHandler onResult)
{
    if (sequence.empty()) return;
    runSerially([this, sequence = std::move(sequence), target = std::move(target),
                 afterClosing = std::move(afterClosing), onResult = std::move(onResult)]() mutable {
        startSequence(std::move(sequence), std::move(target), std::move(afterClosing), std::move(onResult));
    });
}

void PasteEngine::returnFocusAndPaste(std::optional<RunningApplication> target,
                                      std::function<void()> afterClosing, std::vector<Clip> thenPaste,
                                      ResultHandler onResult)
{
    runSerially([this, target = std::move(target), afterClosing = std::move(afterClosing),
                 thenPaste = std::move(thenPaste), onResult = std::move(onResult)]() mutable {
        returnFocusAndPasteNow(std::move(target), std::move(afterClosing), std::move(thenPaste),
                               std::move(onResult));
    });
}

void PasteEngine::runSerially(std::function<void()> operation)
{
    if (m_busy) {
        m_waiting.push_back(std::move(operation));
        return;
    }
    m_busy = true;
    operation();
}

void PasteEngine::finish(const std::shared_ptr<Run>& run, const Result& result)
{
    if (run->reported) return;
    run->reported = true;
    // The next waiting paste starts only after this result has been handed over; until then the
    // engine stays busy, so a paste started by the result handler queues behind it.
    if (m_waiting.empty()) {
        m_busy = false;
    } else {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_mainQueue.async(m_lifetime, std::move(next));
    }
    if (run->onResult) run->onResult(result);
}

void PasteEngine::startSequence(std::vector<Clip> sequence, std::optional<RunningApplication> target,
                                std::function<void()> afterClosing, ResultHandler onResult)
{
    TulvoLog::paste(QStringLiteral("start sequence clips=") + QString::number(sequence.size()) +
                    QStringLiteral(" target=") + describe(target));
    std::vector<Clip> thenPaste;
    std::optional<int> written;
    if (m_target.postEventPasteEnabled()) {
        written = writeToPasteboard(std::vector<Clip>{sequence.front()}, OwnPasteboardWrite::alreadyRecorded,
                                    m_pasteboard, &m_ownWrites, m_fileAccess);
        thenPaste.assign(std::make_move_iterator(sequence.begin() + 1),
                         std::make_move_iterator(sequence.end()));
    } else {
        written = writeToPasteboard(sequence, OwnPasteboardWrite::alreadyRecorded, m_pasteboard, &m_ownWrites,
                                    m_fileAccess);
    }
    if (!written) {
        // Nothing of the clip reached the clipboard: there is nothing to paste, by key or by hand.
        if (afterClosing) afterClosing();
        TulvoLog::paste(QStringLiteral("blocked: clipboard write failed"));
        auto run = std::make_shared<Run>();
        run->onResult = std::move(onResult);
        finish(run, Result::copiedOnly(writeFailedReason()));
        return;
    }
    returnFocusAndPasteNow(std::move(target), std::move(afterClosing), std::move(thenPaste),
                           std::move(onResult));
}

void PasteEngine::returnFocusAndPasteNow(std::optional<RunningApplication> target,
                                         std::function<void()> afterClosing, std::vector<Clip> thenPaste,
                                         ResultHandler onResult)
{
    auto run = std::make_shared<Run>();
    run->target = std::move(target);
    run->thenPaste = std::move(thenPaste);
    run->onResult = std::move(onResult);

    if (afterClosing) afterClosing();
    TulvoLog::paste(QStringLiteral("panel closed; frontmost=") +
                    describe(m_applications.frontmostApplication()));
    run->postEventPasteEnabled = m_target.postEventPasteEnabled();

    if (run->postEventPasteEnabled && !m_posting.preflightPostEventAccess()) {
        TulvoLog::paste(QStringLiteral("blocked: Post Event permission missing — requesting access"));
        m_posting.requestPostEventAccess();
        finish(run, Result::copiedOnly(permissionMissingReason()));
        return;
    }
    if (!run->target || m_applications.isTerminated(*run->target)) {
        TulvoLog::paste(QStringLiteral("blocked: no valid target app"));
        finish(run, Result::copiedOnly(noTargetReason()));
        return;
    }
    TulvoLog::paste(QStringLiteral("activating target ") + describe(run->target));
    m_applications.activate(*run->target);
    confirmFrontmost(run, m_clock.uptime());
}

void PasteEngine::confirmFrontmost(const std::shared_ptr<Run>& run, double start)
{
    const std::optional<RunningApplication> front = m_applications.frontmostApplication();
    const bool passes =
        front && front->processID == run->target->processID && m_applications.isActive(*run->target);
    if (passes) {
        frontmostConfirmed(run, true);
        return;
    }
    if (m_clock.uptime() - start >= frontmostDeadline - paste_engine_detail::deadlineTolerance) {
        frontmostConfirmed(run, false);
        return;
    }
    m_mainQueue.after(frontmostPoll, m_lifetime, [this, run, start] { confirmFrontmost(run, start); });
}

void PasteEngine::frontmostConfirmed(const std::shared_ptr<Run>& run, bool isFrontmost)
{
    TulvoLog::paste(QStringLiteral("frontmost check isFrontmost=") + TulvoLog::boolText(isFrontmost) +
                    QStringLiteral(" front=") + describe(m_applications.frontmostApplication()) +
                    QStringLiteral(" targetActive=") +
                    TulvoLog::boolText(m_applications.isActive(*run->target)));
    if (!isFrontmost) {
        finish(run, Result::copiedOnly(didNotReturnReason()));
        return;
    }
    if (!run->postEventPasteEnabled) {
        TulvoLog::paste(QStringLiteral("focus restored; manual Ctrl+V (no Post Event in this build)"));
        finish(run, Result::copiedAwaitingManualPaste());
        return;
    }
    m_mainQueue.after(settleDelay, m_lifetime, [this, run] {
        TulvoLog::paste(QStringLiteral("posting Ctrl+V"));
        postCommandV();
        pasteRemaining(run, 0);
    });
}

void PasteEngine::pasteRemaining(const std::shared_ptr<Run>& run, std::size_t position)
{
    if (position >= run->thenPaste.size()) {
        finish(run, Result::pasted());
        return;
    }
    m_mainQueue.after(sequenceSpacing, m_lifetime, [this, run, position] {
        const std::size_t left = run->thenPaste.size() - position;
        const std::optional<RunningApplication> front = m_applications.frontmostApplication();
        if (!front || front->processID != run->target->processID) {
            TulvoLog::paste(QStringLiteral("sequence stopped: target left the front with ") +
                            QString::number(left) + QStringLiteral(" clip(s) left"));
            finish(run, Result::copiedOnly(leftFrontReason()));
            return;
        }
        if (!writeToPasteboard(std::vector<Clip>{run->thenPaste[position]},
                               OwnPasteboardWrite::alreadyRecorded, m_pasteboard, &m_ownWrites, m_fileAccess)) {
            // Posting the key now would paste the previous clip a second time.
            TulvoLog::paste(QStringLiteral("sequence stopped: clipboard write failed with ") +
                            QString::number(left) + QStringLiteral(" clip(s) left"));
            finish(run, Result::copiedOnly(writeFailedReason()));
            return;
        }
        TulvoLog::paste(QStringLiteral("posting Ctrl+V (sequence, ") + QString::number(left - 1) +
                        QStringLiteral(" left)"));
        postCommandV();
        pasteRemaining(run, position + 1);
    });
}

void PasteEngine::postCommandV()
{
    const SyntheticKeystroke::Route route = m_keystroke.currentRoute();
    TulvoLog::paste(QStringLiteral("Ctrl+V route=") + route.description());
    KeyEvent down;
    down.isKeyDown = true;
    down.keyCode = KeyCodes::v;
    down.flags = KeyFlags::command;
    KeyEvent up = down;
    up.isKeyDown = false;
    m_keystroke.deliver(down, up, route);
}

QString PasteEngine::describe(const std::optional<RunningApplication>& app)
{
    return TulvoLog::runningAppDescription(app, m_applications);
}

std::vector<GeneralPasteboard::Item> PasteEngine::itemPlan(const Clip& clip)
{
    // Our own source marker is stamped by the write; a stored one would name someone else.
    const Clip kept = paste_engine_detail::withoutMetadataMarkers(clip);
    std::vector<GeneralPasteboard::Item> plan = PasteboardWritePlanner::itemGroups(kept);
    if (plan.empty()) return plan;

    // The first item always offers the clip's text as UTF-8, also when it was stored only as
    // UTF-16 or generic text, or under a UTF-8 type whose bytes do not decode.
    const std::optional<QString> text = PlainTextDecoding::text(kept);
    if (!text) return plan;
    GeneralPasteboard::Item& first = plan.front();
    const auto existing = std::ranges::find(first, UTI::plainText, &Representation::uti);
    if (existing != first.end())
        existing->data = text->toUtf8();
    else
        first.push_back(Representation{UTI::plainText, text->toUtf8()});
    return plan;
}

std::optional<int> PasteEngine::writeToPasteboard(const std::vector<Clip>& clips, OwnPasteboardWrite kind,
                                                  GeneralPasteboard& pasteboard,
                                                  OwnPasteboardLedger* ownWrites,
                                                  const SecurityScopedFileAccess& fileAccess)
{
    std::vector<Clip> stripped;
    stripped.reserve(clips.size());
    for (const Clip& clip : clips)
        stripped.push_back(paste_engine_detail::withoutMetadataMarkers(clip));

    std::vector<QString> paths;
    for (const Clip& clip : stripped)
        for (QString& path : FileURLPathDecoder::paths(clip))
            paths.push_back(std::move(path));
    if (paths.empty()) return paste_engine_detail::writeItemsOf(stripped, kind, pasteboard, ownWrites);

    const std::vector<QString> missing = fileAccess.inaccessible(paths);
    if (!missing.empty()) {
        // Counts only: the file names belong to the clip and stay out of the log.
        LaunchDiagnostics::log(QStringLiteral("sandbox"),
                               QStringLiteral("paste has no grant for ") + QString::number(missing.size()) +
                                   QLatin1Char('/') + QString::number(paths.size()) +
                                   QStringLiteral(" path(s)"));
    }
    const SecurityScopedFileAccess::Handle access = fileAccess.begin(paths);
    const std::optional<int> written =
        paste_engine_detail::writeItemsOf(stripped, kind, pasteboard, ownWrites);
    access.stop();
    return written;
}

std::optional<int> PasteEngine::writeToPasteboard(const Clip& representations, bool plainText,
                                                  OwnPasteboardWrite kind, GeneralPasteboard& pasteboard,
                                                  OwnPasteboardLedger* ownWrites,
                                                  const SecurityScopedFileAccess& fileAccess)
{
    if (!plainText)
        return writeToPasteboard(std::vector<Clip>{representations}, kind, pasteboard, ownWrites, fileAccess);
    const QString text = PlainTextDecoding::text(paste_engine_detail::withoutMetadataMarkers(representations))
                             .value_or(QString());
    return OwnPasteboard::writeItems(pasteboard, {{Representation{UTI::plainText, text.toUtf8()}}}, kind,
                                     ownWrites);
}

} // namespace tulvo
