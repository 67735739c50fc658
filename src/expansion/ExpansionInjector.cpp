#include "expansion/ExpansionInjector.h"

#include "core/MainQueue.h"
#include "core/PlainText.h"
#include "core/SerialQueue.h"
#include "diagnostics/TulvoLog.h"
#include "paste/PasteEngine.h"
#include "platform/GeneralPasteboard.h"
#include "platform/SyntheticEvents.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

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
    : m_pasteboard(pasteboard), m_ownWrites(ownWrites), m_fileAccess(fileAccess), m_posting(posting),
      m_keystroke(keystroke), m_mainQueue(mainQueue),
      m_reads(std::make_unique<SerialQueue>(executor, kReadQueueLabel))
{
    // The count is compared on the main thread, where the write it can be of was recorded.
    m_servedReads = m_pasteboard.observeServedReads([this](int changeCount) {
        m_mainQueue.async(m_lifetime, [this, changeCount] { pasteReadServed(changeCount); });
    });
}

ExpansionInjector::~ExpansionInjector()
{
    // Nothing is pasted or restored from here on; a read under way finishes on its queue. The user's
    // keys held for expansions that will not finish go out now.
    m_servedReads.cancel();
    m_lifetime.end();
    m_reads.reset();
    while (m_holds > 0)
        releaseHold();
}

void ExpansionInjector::releaseHold()
{
    --m_holds;
    m_posting.releaseUserKeys();
}

void ExpansionInjector::whenModifiersReleased(std::uint64_t allowed, double waited,
                                              std::function<void()> then)
{
    // A modifier the user still holds would change what the posted keys do (Ctrl+Backspace deletes
    // a word); the user's other keys are held meanwhile, so their release is only waited for.
    if ((m_posting.modifiersHeldDown() & ~allowed) == 0 || waited >= kMaxModifierWait) {
        then();
        return;
    }
    later(kModifierPoll, [this, allowed, waited, then = std::move(then)]() mutable {
        whenModifiersReleased(allowed, waited + kModifierPoll, std::move(then));
    });
}

void ExpansionInjector::later(double seconds, std::function<void()> work)
{
    m_mainQueue.after(seconds, m_lifetime, std::move(work));
}

void ExpansionInjector::expand(int deleteCount, const ClipItem& item,
                               const std::vector<Representation>& representations,
                               std::int64_t directTextLimit, const QString& retype)
{
    if (!m_posting.preflightPostEventAccess()) {
        m_posting.requestPostEventAccess();
        return;
    }
    // Deleting the abbreviation only to insert nothing would lose what the user typed.
    if (representations.empty()) return;
    // What the user types from here on arrives after the expansion, not inside it.
    m_posting.holdUserKeys();
    ++m_holds;

    Insertion insertion;
    insertion.deleteCount = std::max(deleteCount, 0);
    insertion.gap = m_posting.inputSourceIsInputMethod() ? kInputMethodBackspaceGap : 0.0;
    insertion.route = m_keystroke.currentRoute();
    insertion.text = directText(representations, item);
    if (insertion.text && directTextLimit < expansion_injector_detail::characterCount(*insertion.text))
        insertion.text.reset();
    insertion.representations = representations;
    insertion.retype = retype;
    insert(std::move(insertion));
}

void ExpansionInjector::insert(Insertion insertion)
{
    // An earlier expansion is still under way: this one comes after it, backspaces included.
    if (m_underWay) {
        m_waiting.push_back([this, insertion = std::move(insertion)] { insert(insertion); });
        return;
    }
    m_underWay = true;
    if (!insertion.text) {
        pasteRepresentations(std::move(insertion));
        return;
    }
    whenModifiersReleased(0, 0.0, [this, insertion = std::move(insertion)] {
        postBackspaces(insertion.deleteCount, insertion.gap, insertion.route,
                       [this, route = insertion.route, text = *insertion.text + insertion.retype] {
                           later(kContentDelay, [this, route, text] {
                               whenModifiersReleased(0, 0.0, [this, route, text] {
                                   postUnicode(text, route);
                                   releaseHold();
                                   finished();
                               });
                           });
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
    m_keystroke.deliver(taggedEvent(true, kUnicodeKeyCode, 0, text),
                        taggedEvent(false, kUnicodeKeyCode, 0, text), route);
}

void ExpansionInjector::postKey(std::uint16_t keyCode, std::uint64_t flags, const Route& route)
{
    using namespace expansion_injector_detail;
    m_keystroke.deliver(taggedEvent(true, keyCode, flags), taggedEvent(false, keyCode, flags), route);
}

void ExpansionInjector::pasteRepresentations(Insertion insertion)
{
    // An earlier pasted expansion has put the user's content back by now: it ends only then.
    m_readUnderWay = true;
    readThenPaste(std::move(insertion), 1);
}

void ExpansionInjector::readThenPaste(Insertion insertion, int attempt)
{
    PasteboardSnapshot::captureLater(
        m_pasteboard, *m_reads, m_mainQueue, m_lifetime,
        [this, insertion = std::move(insertion), attempt](PasteboardSnapshot snapshot, int readAt) mutable {
            if (m_pasteboard.changeCount() != readAt && attempt < kMaxSnapshotReads) {
                // Someone copied (or a restore ran) since the read: what was read may be gone.
                readThenPaste(std::move(insertion), attempt + 1);
                return;
            }
            m_readUnderWay = false;
            pasteWithSnapshot(std::move(snapshot), std::move(insertion));
        });
}

void ExpansionInjector::finished()
{
    m_underWay = false;
    while (!m_waiting.empty() && !m_underWay) {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        next();
    }
}

void ExpansionInjector::pasteWithSnapshot(PasteboardSnapshot snapshot, Insertion insertion)
{
    // The snippet goes on the clipboard before anything is deleted: without it the paste command
    // would insert something else, and the typed abbreviation stays as it is.
    const std::optional<int> written = PasteEngine::writeToPasteboard(
        std::vector<PasteEngine::Clip>{insertion.representations}, OwnPasteboardWrite::transient,
        m_pasteboard, &m_ownWrites, m_fileAccess);
    if (!written) {
        releaseHold();
        finished();
        return;
    }

    m_pendingRestore = PendingRestore{std::move(snapshot), *written};
    whenModifiersReleased(0, 0.0, [this, insertion = std::move(insertion), written = *written] {
        postBackspaces(insertion.deleteCount, insertion.gap, insertion.route,
                       [this, route = insertion.route, retype = insertion.retype, written] {
                           later(kContentDelay, [this, route, retype, written] {
                               // A Ctrl the user holds serves the paste command as well.
                               whenModifiersReleased(KeyFlags::command, 0.0, [this, route, retype, written] {
                                   postKey(KeyCodes::v, KeyFlags::command, route);
                                   // The application fetches the pasted content after it got the command:
                                   // the snippet stays on the clipboard until it has, and the keys typed
                                   // meanwhile stay held, with the text to type again after the content and
                                   // the expansions waiting.
                                   whenPasteRead(written, [this, route, retype] {
                                       whenModifiersReleased(0, 0.0, [this, route, retype] {
                                           postUnicode(retype, route);
                                           restoreAfterPaste();
                                           releaseHold();
                                           finished();
                                       });
                                   });
                               });
                           });
                       });
    });
}

void ExpansionInjector::whenPasteRead(int changeCount, std::function<void()> then)
{
    const std::uint64_t generation = ++m_pasteReadGeneration;
    m_pasteRead = PasteRead{changeCount, generation, std::move(then)};
    later(kMaxPasteReadWait, [this, generation] {
        if (!m_pasteRead || m_pasteRead->generation != generation) return;
        TulvoLog::paste(QStringLiteral("expansion: the pasted snippet was not read within %1 s — "
                                       "putting the clipboard back")
                            .arg(kMaxPasteReadWait));
        std::exchange(m_pasteRead, std::nullopt)->then();
    });
}

void ExpansionInjector::pasteReadServed(int changeCount)
{
    if (!m_pasteRead || m_pasteRead->changeCount != changeCount) return;
    std::exchange(m_pasteRead, std::nullopt)->then();
}

void ExpansionInjector::restoreAfterPaste()
{
    if (!m_pendingRestore) return;
    const PendingRestore pending = std::move(*m_pendingRestore);
    m_pendingRestore.reset();
    // Someone copied meanwhile: their content stays.
    if (m_pasteboard.changeCount() != pending.transientChangeCount) return;
    pending.snapshot.restore(m_pasteboard, &m_ownWrites);
}

} // namespace tulvo
