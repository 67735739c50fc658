#pragma once

// Replaces a just-typed abbreviation in the application in front: posts one backspace per typed
// character of prefix and abbreviation, then types the snippet's text as one Unicode key event
// when it is short plain text, or else puts the snippet on the clipboard for a moment, posts the
// paste command and puts the user's clipboard content back once the application has read the
// snippet. A snippet to paste is on the
// clipboard before the first backspace: when it cannot be written, the abbreviation stays. Every event
// carries the expansion tag, so the program's own keystroke watcher ignores it; the clipboard write is a
// transient own write, so the clipboard monitor ignores it. Main thread only; every wait is a block on the
// main queue. The user's clipboard content is read on a serial queue of the background executor
// ("app.tulvo.snapshot") and comes back through the main queue: the main thread never waits for
// the clipboard's owner.
//
// From expand() until the content is in (for a pasted snippet: until the clipboard is put back),
// the user's keys are held, so what they type meanwhile arrives after the expansion, in order, and
// never between the backspaces and the content. Keys are not posted while the user holds a modifier
// the event does not ask for: that is waited for, briefly.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "paste/SyntheticKeystroke.h"
#include "pasteboard/PasteboardSnapshot.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class EventPosting;
class GeneralPasteboard;
class MainQueue;
class SecurityScopedFileAccess;
class SerialQueue;

class ExpansionInjector {
public:
    // Under an input method each backspace waits this long, so the method keeps up.
    static constexpr double kInputMethodBackspaceGap = 0.02;
    // Between the last backspace and the content.
    static constexpr double kContentDelay = 0.04;
    // After the paste command the user's clipboard goes back (and the keys typed during the
    // expansion go on) once another program has read the snippet from the clipboard: a busy
    // application may take its time. One that has not read it after this long is given up on.
    static constexpr double kMaxPasteReadWait = 4.0;
    // Before the first backspace and before the content, modifiers the user holds are waited for:
    // checked this often, for at most this long.
    static constexpr double kModifierPoll = 0.01;
    static constexpr double kMaxModifierWait = 1.0;
    // A clipboard that changes while it is being read is read again, this many times at most; the
    // last read is used then.
    static constexpr int kMaxSnapshotReads = 3;
    static constexpr const char* kReadQueueLabel = "app.tulvo.snapshot";

    // The plain-text types that can be typed directly.
    static const QSet<QString>& directTextUTIs();

    // Writes to `pasteboard` are registered in `ownWrites`; the files of pasted snippets are opened
    // through `fileAccess`. Every reference, `mainQueue` and `executor` must outlive the injector.
    ExpansionInjector(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ownWrites,
                      const SecurityScopedFileAccess& fileAccess, EventPosting& posting,
                      SyntheticKeystroke& keystroke, MainQueue& mainQueue, BackgroundExecutor& executor);
    ~ExpansionInjector();
    ExpansionInjector(const ExpansionInjector&) = delete;
    ExpansionInjector& operator=(const ExpansionInjector&) = delete;

    // Deletes `deleteCount` typed characters and inserts the clip, then types `retype` (what the
    // user typed after the abbreviation that the application got before the keys were held, and
    // that `deleteCount` takes too). Without permission to post events it asks for it and does
    // nothing else; a clip without representations has nothing to insert, and one that cannot be
    // put on the clipboard cannot be pasted, so nothing is deleted either.
    void expand(int deleteCount, const ClipItem& item, const std::vector<Representation>& representations,
                std::int64_t directTextLimit, const QString& retype = {});

    // The text to type for the clip: only for text, colour and link clips whose representations
    // are all plain text.
    static std::optional<QString> directText(const std::vector<Representation>& representations,
                                             const ClipItem& item);

    // Whether a pasted expansion still waits to put the user's clipboard back.
    bool isRestorePending() const { return m_pendingRestore.has_value(); }
    // Whether a pasted expansion waits for its snippet to be read.
    bool isPasteReadPending() const { return m_pasteRead.has_value(); }
    // Whether an expansion waits for the user's clipboard content to be read.
    bool isReadPending() const { return m_readUnderWay; }

private:
    using Route = SyntheticKeystroke::Route;

    struct PendingRestore {
        PasteboardSnapshot snapshot;
        int transientChangeCount = 0; // the change count of our transient write
    };

    // The wait of a posted paste command for its snippet to be read.
    struct PasteRead {
        int changeCount = 0; // of the snippet's write
        std::uint64_t generation = 0;
        std::function<void()> then;
    };

    // One expansion: the characters to delete, then the text to type or else the clip to paste.
    struct Insertion {
        int deleteCount = 0;
        double gap = 0.0; // between backspaces
        Route route;
        std::optional<QString> text;
        std::vector<Representation> representations;
        QString retype; // after the content
    };

    void postBackspaces(int remaining, double gap, const Route& route, std::function<void()> then);
    void postUnicode(const QString& text, const Route& route);
    void postKey(std::uint16_t keyCode, std::uint64_t flags, const Route& route);
    // Deletes and types or pastes, after any expansion still under way.
    void insert(Insertion insertion);
    void pasteRepresentations(Insertion insertion);
    // Reads the clipboard, then pastes with what was read.
    void readThenPaste(Insertion insertion, int attempt);
    // Puts the clip on the clipboard; only then deletes and posts the paste command.
    void pasteWithSnapshot(PasteboardSnapshot snapshot, Insertion insertion);
    // Puts the user's content back, unless someone copied since the snippet went on the clipboard.
    void restoreAfterPaste();
    // Runs `then` once the write with `changeCount` has been read by another program, or after
    // kMaxPasteReadWait.
    void whenPasteRead(int changeCount, std::function<void()> then);
    // A read of our write with `changeCount` was served.
    void pasteReadServed(int changeCount);
    // Ends the expansion under way and starts the ones that waited for it, in order.
    void finished();
    // Runs `work` on the main queue after `seconds`, unless this injector is gone by then.
    void later(double seconds, std::function<void()> work);
    // Runs `then` once the user holds no modifier but `allowed` (at once when none), or after
    // `kMaxModifierWait` in all.
    void whenModifiersReleased(std::uint64_t allowed, double waited, std::function<void()> then);
    // Ends one hold of the user's keys taken by expand().
    void releaseHold();

    GeneralPasteboard& m_pasteboard;
    OwnPasteboardLedger& m_ownWrites;
    const SecurityScopedFileAccess& m_fileAccess;
    EventPosting& m_posting;
    SyntheticKeystroke& m_keystroke;
    MainQueue& m_mainQueue;
    std::unique_ptr<SerialQueue> m_reads;
    std::optional<PendingRestore> m_pendingRestore;
    std::optional<PasteRead> m_pasteRead;
    // Reads other programs made of our writes, told on the clipboard's thread.
    Subscription m_servedReads;
    std::uint64_t m_pasteReadGeneration = 0;
    bool m_readUnderWay = false;
    // From an expansion's first backspace (for a pasted one: from reading the clipboard) until its
    // content is posted.
    bool m_underWay = false;
    // Holds of the user's keys taken and not yet released: one per expansion from expand() until
    // its content is in (for a pasted one: until the clipboard is put back).
    int m_holds = 0;
    // Later expansions, waiting for the one under way, in order.
    std::deque<std::function<void()>> m_waiting;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
