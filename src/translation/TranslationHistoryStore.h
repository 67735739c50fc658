#pragma once

// The translation history: entries newest first in memory, and oldest first in the JSON Lines file
// "translation-history.jsonl" of the data folder (file 0600). One more translation costs one appended
// line; the file is rewritten whole (atomically) only when entries are trimmed, removed or pruned.
// The file is read once, on the first operation; from then on memory is the truth.
//
// Threads: every operation may be called from any thread. All reading and changing of the history
// and every file access runs in submission order on one serial queue over the injected background
// executor. append() returns at once; the others wait for the queue (including the records queued
// before them) and so belong off the GUI thread: a view runs them on the background executor and
// takes the answer back on the main queue.
//
// Problems with the file are never shown: they become one line of the translation log, which never
// holds the texts.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "translation/TranslationHistoryEntry.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Clock;

class TranslationHistoryStore {
public:
    static constexpr auto kFileName = "translation-history.jsonl";
    // A record that takes the history past this many entries trims it to maximumEntries, so a full
    // history is rewritten once in 201 records rather than at every one.
    static constexpr int kTrimThreshold = 2200;
    // A record equal to one of this many newest entries is not kept again.
    static constexpr int kRepeatWindow = 8;

    struct Deps {
        // Runs the store's serial queue; must outlive the store.
        BackgroundExecutor& executor;
        // "Now" for retention and for entries whose time cannot be read; must outlive the store.
        const Clock& clock;
        // The data folder the file lives in (made 0700 at the first write); none keeps the history in
        // memory only.
        std::optional<QString> folder;
        // The translation log's folder.
        QString logFolder;
    };

    explicit TranslationHistoryStore(Deps deps);
    // Finishes the work still queued.
    ~TranslationHistoryStore();

    TranslationHistoryStore(const TranslationHistoryStore&) = delete;
    TranslationHistoryStore& operator=(const TranslationHistoryStore&) = delete;

    // Records one translation, unless its source or translation is blank or it repeats one of the
    // newest entries. Returns at once.
    void append(TranslationHistoryEntry entry);

    // The history for display: newest first, at most maximumEntries, none older than `days` (less
    // than 1: any age). Never writes the file. Blocks.
    std::vector<TranslationHistoryEntry> entries(int days);
    // Removes every entry with this id and rewrites the file (also when none had it). Blocks.
    void remove(const QString& id);
    // Empties the history; the file stays, empty. Blocks.
    void removeAll();
    // Drops what is older than `days` or beyond maximumEntries; rewrites the file only when something
    // was dropped. Blocks.
    void prune(int days);

    // The history file, when there is a folder.
    std::optional<QString> filePath() const { return m_path; }

private:
    // Run on the queue only.
    std::vector<TranslationHistoryEntry>& current();
    std::vector<TranslationHistoryEntry> loadFromDisk() const;
    void record(TranslationHistoryEntry entry);
    void appendLine(const TranslationHistoryEntry& entry);
    void rewrite(const std::vector<TranslationHistoryEntry>& entries);
    bool makeFolder(QString& failure) const;
    void log(const QString& line) const;

    const Clock& m_clock;
    const std::optional<QString> m_folder;
    const std::optional<QString> m_path;
    const QString m_logFolder;
    // Newest first; none until the first operation has read the file.
    std::optional<std::vector<TranslationHistoryEntry>> m_cache;
    // Before the queue: the queue finishes its work, records included, while the lifetime lasts.
    Lifetime m_lifetime;
    // Last, so that it finishes its work while everything that work uses is still there.
    SerialQueue m_queue;
};

} // namespace tulvo
