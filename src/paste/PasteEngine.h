#pragma once

// Puts clips back on the clipboard as the program's own writes and pastes them into the application
// that was in front before the clipboard panel opened: the caller closes the panel, the engine
// brings the target back to the front, waits until it really is frontmost and active, and posts the
// paste key through the keystroke router. A sequence of clips is pasted one after another into the
// same application.
//
// Everything runs on the main thread; every wait is a block on the main queue, bound to the engine:
// once the engine is gone, nothing of a paste under way runs any more (its result is never
// reported). Pastes run one at a time: a paste started while another is under way waits until that
// one has reported its result.

#include "core/ClipItem.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "paste/SyntheticKeystroke.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"
#include "platform/SyntheticEvents.h"
#include "product/BuildTarget.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class SecurityScopedFileAccess;

class PasteEngine {
public:
    // A clip, for the engine: its representations in order.
    using Clip = std::vector<Representation>;

    struct Result {
        enum class Kind {
            // The paste key was posted for every clip (whether the target took it is unknown).
            pasted,
            // The clip is on the clipboard and the target in front, but this build posts no keys.
            copiedAwaitingManualPaste,
            // The paste did not happen; `reason` is a fixed English diagnostic text.
            copiedOnly,
        };

        Kind kind = Kind::pasted;
        QString reason;

        static Result pasted() { return {Kind::pasted, {}}; }
        static Result copiedAwaitingManualPaste() { return {Kind::copiedAwaitingManualPaste, {}}; }
        static Result copiedOnly(QString reason) { return {Kind::copiedOnly, std::move(reason)}; }

        bool operator==(const Result&) const = default;
        // "pasted", "copiedAwaitingManualPaste" or "copiedOnly(<reason>)".
        QString description() const;
    };
    using ResultHandler = std::function<void(const Result&)>;

    // Longest wait for the target to be frontmost and active, counted from its activation.
    static constexpr double frontmostDeadline = 0.8;
    // Interval between two checks of the front.
    static constexpr double frontmostPoll = 0.02;
    // From the confirmed check to the first paste key.
    static constexpr double settleDelay = 0.12;
    // From one paste key of a sequence to the check and write of the next clip.
    static constexpr double sequenceSpacing = 0.4;

    static QString permissionMissingReason();
    static QString noTargetReason();
    static QString didNotReturnReason();
    static QString leftFrontReason();
    // The clipboard refused the write (and its plain-text fallback); nothing was pasted.
    static QString writeFailedReason();

    // Writes to `pasteboard` are registered in `ownWrites`; the files of clips are opened through
    // `fileAccess`. Every reference must outlive the engine.
    PasteEngine(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ownWrites,
                const SecurityScopedFileAccess& fileAccess, ApplicationControl& applications,
                EventPosting& posting, SyntheticKeystroke& keystroke, MainQueue& mainQueue,
                const Clock& clock, BuildTarget target);
    PasteEngine(const PasteEngine&) = delete;
    PasteEngine& operator=(const PasteEngine&) = delete;

    // Pastes the clips one after another into `target`. An empty sequence does nothing at all;
    // otherwise `onResult` is called exactly once on the main thread. `afterClosing` closes the panel.
    void paste(std::vector<Clip> sequence, std::optional<RunningApplication> target,
               std::function<void()> afterClosing, ResultHandler onResult);

    // The clipboard already holds the first clip: closes the panel, returns focus to `target`, posts
    // the paste key, then pastes `thenPaste`. `onResult` is called exactly once.
    void returnFocusAndPaste(std::optional<RunningApplication> target, std::function<void()> afterClosing,
                             std::vector<Clip> thenPaste, ResultHandler onResult);

    // Writes all clips as one own write of `kind`, one or more items per clip, in order. The change
    // count of the write that took (the plain-text fallback included); nothing when the clipboard
    // took nothing. The write is registered in `ownWrites` (none: not registered); the clips' files
    // are opened through `fileAccess` while they are written.
    static std::optional<int> writeToPasteboard(const std::vector<Clip>& clips, OwnPasteboardWrite kind,
                                                GeneralPasteboard& pasteboard, OwnPasteboardLedger* ownWrites,
                                                const SecurityScopedFileAccess& fileAccess);
    // Writes one clip, or only its plain text (the empty text when it has none).
    static std::optional<int> writeToPasteboard(const Clip& representations, bool plainText,
                                                OwnPasteboardWrite kind, GeneralPasteboard& pasteboard,
                                                OwnPasteboardLedger* ownWrites,
                                                const SecurityScopedFileAccess& fileAccess);

    // The clipboard items planned for a clip.
    static std::vector<GeneralPasteboard::Item> itemPlan(const Clip& clip);

private:
    struct Run;

    void runSerially(std::function<void()> operation);
    void finish(const std::shared_ptr<Run>& run, const Result& result);

    void startSequence(std::vector<Clip> sequence, std::optional<RunningApplication> target,
                       std::function<void()> afterClosing, ResultHandler onResult);
    void returnFocusAndPasteNow(std::optional<RunningApplication> target, std::function<void()> afterClosing,
                                std::vector<Clip> thenPaste, ResultHandler onResult);
    void confirmFrontmost(const std::shared_ptr<Run>& run, double start);
    void frontmostConfirmed(const std::shared_ptr<Run>& run, bool isFrontmost);
    void pasteRemaining(const std::shared_ptr<Run>& run, std::size_t position);
    void postCommandV();
    QString describe(const std::optional<RunningApplication>& app);

    GeneralPasteboard& m_pasteboard;
    OwnPasteboardLedger& m_ownWrites;
    const SecurityScopedFileAccess& m_fileAccess;
    ApplicationControl& m_applications;
    EventPosting& m_posting;
    SyntheticKeystroke& m_keystroke;
    MainQueue& m_mainQueue;
    const Clock& m_clock;
    BuildTarget m_target;

    // Whether a paste is under way; the pastes waiting for it, in call order.
    bool m_busy = false;
    std::deque<std::function<void()>> m_waiting;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
