#include "expansion/ExpansionInjector.h"

#include "core/MainQueue.h"
#include "core/PlainText.h"
#include "core/SerialQueue.h"
#include "paste/PasteEngine.h"
#include "platform/GeneralPasteboard.h"
#include "platform/SyntheticEvents.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tulvo {

namespace expansion_injector_detail {

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1)
        ++count;
    return count;
}

KeyEvent taggedEvent(bool isKeyDown, std::uint16_t keyCode, std::uint64_t flags, const QString& text = {})
{
    KeyEvent event;
    event.isKeyDown = isKeyDown;
    event.keyCode = keyCode;
    event.flags = flags;
    event.text = text;
    event.userData = EventTags::expansion;
    return event;
}

// Events that carry text use no particular key.
constexpr std::uint16_t kUnicodeKeyCode = 0;

} // namespace expansion_injector_detail

const QSet<QString>& ExpansionInjector::directTextUTIs()
{
    static const QSet<QString> types = [] {
        const QStringList& preferred = PlainTextDecoding::preferredUTIs();
        return QSet<QString>(preferred.begin(), preferred.end());
    }();
    return types;
}

ExpansionInjector::ExpansionInjector(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ownWrites,
                                     const SecurityScopedFileAccess& fileAccess, EventPosting& posting,
                                     SyntheticKeystroke& keystroke, MainQueue& mainQueue,
                                     BackgroundExecutor& executor)
    : pasteboard_(pasteboard), ownWrites_(ownWrites), fileAccess_(fileAccess), posting_(posting),
      keystroke_(keystroke), mainQueue_(mainQueue),
      reads_(std::make_unique<SerialQueue>(executor, kReadQueueLabel))
{
}

ExpansionInjector::~ExpansionInjector()
{
    // Nothing is pasted or restored from here on; a read under way finishes on its queue.
    lifetime_.end();
    reads_.reset();
}

void ExpansionInjector::later(double seconds, std::function<void()> work)
{
    mainQueue_.after(seconds, lifetime_, std::move(work));
}

void ExpansionInjector::expand(int deleteCount, const ClipItem& item,
                               const std::vector<Representation>& representations,
                               std::int64_t directTextLimit)
{
    if (!posting_.preflightPostEventAccess()) {
        posting_.requestPostEventAccess();
        return;
    }
    // Deleting the abbreviation only to insert nothing would lose what the user typed.
    if (representations.empty()) return;

    Insertion insertion;
    insertion.deleteCount = std::max(deleteCount, 0);
    insertion.gap = posting_.inputSourceIsInputMethod() ? kInputMethodBackspaceGap : 0.0;
    insertion.route = keystroke_.currentRoute();
    insertion.text = directText(representations, item);
    if (insertion.text && directTextLimit < expansion_injector_detail::characterCount(*insertion.text))
        insertion.text.reset();
    insertion.representations = representations;
    insert(std::move(insertion));
}

void ExpansionInjector::insert(Insertion insertion)
{
    // An earlier expansion is still under way: this one comes after it, backspaces included.
    if (underWay_) {
        waiting_.push_back([this, insertion = std::move(insertion)] { insert(insertion); });
        return;
    }
    underWay_ = true;
    if (!insertion.text) {
        pasteRepresentations(std::move(insertion));
        return;
    }
    postBackspaces(insertion.deleteCount, insertion.gap, insertion.route,
                   [this, route = insertion.route, text = *insertion.text] {
                       later(kContentDelay, [this, route, text] {
                           postUnicode(text, route);
                           finished();
                       });
                   });
}

void ExpansionInjector::postBackspaces(int remaining, double gap, const Route& route,
                                       std::function<void()> then)
{
    if (gap > 0 && remaining > 0) {
        later(gap, [this, remaining, gap, route, then = std::move(then)]() mutable {
            postKey(KeyCodes::deleteBackward, 0, route);
            postBackspaces(remaining - 1, gap, route, std::move(then));
        });
        return;
    }
    for (int i = 0; i < remaining; ++i)
        postKey(KeyCodes::deleteBackward, 0, route);
    then();
}

std::optional<QString> ExpansionInjector::directText(const std::vector<Representation>& representations,
                                                     const ClipItem& item)
{
    if (item.kind != ClipKind::text && item.kind != ClipKind::color && item.kind != ClipKind::link)
        return std::nullopt;
    if (representations.empty()) return std::nullopt;
    for (const Representation& representation : representations) {
        if (!directTextUTIs().contains(representation.uti)) return std::nullopt;
    }
    return PlainTextDecoding::text(representations);
}

void ExpansionInjector::postUnicode(const QString& text, const Route& route)
{
    using namespace expansion_injector_detail;
    if (text.isEmpty()) return;
    // The whole text goes in one event pair; splitting it would let the target reorder pieces.
    keystroke_.deliver(taggedEvent(true, kUnicodeKeyCode, 0, text),
                       taggedEvent(false, kUnicodeKeyCode, 0, text), route);
}

void ExpansionInjector::postKey(std::uint16_t keyCode, std::uint64_t flags, const Route& route)
{
    using namespace expansion_injector_detail;
    keystroke_.deliver(taggedEvent(true, keyCode, flags), taggedEvent(false, keyCode, flags), route);
}

const PasteboardSnapshot* ExpansionInjector::heldSnapshot() const
{
    if (pendingRestore_ && pasteboard_.changeCount() == pendingRestore_->transientChangeCount)
        return &pendingRestore_->snapshot;
    return nullptr;
}

void ExpansionInjector::pasteRepresentations(Insertion insertion)
{
    // While an earlier pasted expansion still waits to restore, the clipboard holds that
    // expansion, not the user's content: keep the earlier snapshot, which the last restore puts
    // back.
    if (const PasteboardSnapshot* held = heldSnapshot()) {
        pasteWithSnapshot(*held, std::move(insertion));
        return;
    }
    readUnderWay_ = true;
    readThenPaste(std::move(insertion), 1);
}

void ExpansionInjector::readThenPaste(Insertion insertion, int attempt)
{
    PasteboardSnapshot::captureLater(
        pasteboard_, *reads_, mainQueue_, lifetime_,
        [this, insertion = std::move(insertion), attempt](PasteboardSnapshot snapshot, int readAt) mutable {
            if (const PasteboardSnapshot* held = heldSnapshot()) {
                snapshot = *held;
            } else if (pasteboard_.changeCount() != readAt && attempt < kMaxSnapshotReads) {
                // Someone copied (or a restore ran) since the read: what was read may be gone.
                readThenPaste(std::move(insertion), attempt + 1);
                return;
            }
            readUnderWay_ = false;
            pasteWithSnapshot(std::move(snapshot), std::move(insertion));
        });
}

void ExpansionInjector::finished()
{
    underWay_ = false;
    while (!waiting_.empty() && !underWay_) {
        std::function<void()> next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
    }
}

void ExpansionInjector::pasteWithSnapshot(PasteboardSnapshot snapshot, Insertion insertion)
{
    // The snippet goes on the clipboard before anything is deleted: without it the paste command
    // would insert something else, and the typed abbreviation stays as it is.
    const std::optional<int> written =
        PasteEngine::writeToPasteboard(std::vector<PasteEngine::Clip>{insertion.representations},
                                       OwnPasteboardWrite::transient, pasteboard_, &ownWrites_, fileAccess_);
    if (!written) {
        finished();
        return;
    }

    pendingRestore_ = PendingRestore{std::move(snapshot), *written, ++generation_};
    postBackspaces(insertion.deleteCount, insertion.gap, insertion.route,
                   [this, route = insertion.route, generation = generation_] {
                       later(kContentDelay, [this, route, generation] {
                           postKey(KeyCodes::v, KeyFlags::command, route);
                           later(kRestoreDelay, [this, generation] { restoreAfterPaste(generation); });
                           finished();
                       });
                   });
}

void ExpansionInjector::restoreAfterPaste(std::uint64_t generation)
{
    // A later paste took the snapshot over and restores it itself.
    if (!pendingRestore_ || pendingRestore_->generation != generation) return;
    const PendingRestore pending = std::move(*pendingRestore_);
    pendingRestore_.reset();
    // Someone copied meanwhile: their content stays.
    if (pasteboard_.changeCount() != pending.transientChangeCount) return;
    pending.snapshot.restore(pasteboard_, &ownWrites_);
}

} // namespace tulvo
