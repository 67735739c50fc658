#pragma once

// One translation the user asked for, as the translation history keeps it, with its JSON object
// form (one line of the history file), and the rules over lists of entries: the search of the
// history page, pruning by age and count, and when a new entry only repeats an earlier one.

#include "core/ClipItem.h"
#include "core/DecodingError.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

struct TranslationHistoryEntry {
    // The text form of a random UUID, set by whoever records the entry.
    QString id;
    // The texts translated together, joined by line feeds.
    QString source;
    // Their translations, joined the same way.
    QString translation;
    std::optional<QString> sourceLanguage;
    QString targetLanguage;
    // The display name of the engine that translated.
    QString engine;
    // Seconds since 1970-01-01 UTC.
    TimePoint createdAt = 0;
    // The source was one word (WordLookup).
    bool isWord = false;

    // "createdAt" as an ISO 8601 time in UTC with milliseconds ("2025-03-04T05:06:07.089Z");
    // "sourceLanguage" only when there is one.
    QJsonObject toJson() const;
    // Every member but "sourceLanguage" (missing or null: none) is required with its type; other
    // members are ignored. A "createdAt" text that is no ISO 8601 time (with or without a fraction)
    // reads as `whenUnreadable`.
    static Decoded<TranslationHistoryEntry> fromJson(const QJsonObject& object, TimePoint whenUnreadable);

    bool operator==(const TranslationHistoryEntry&) const = default;
};

namespace TranslationHistoryPruning {

// How many entries the history keeps.
inline constexpr int maximumEntries = 2000;

// The entries whose source, translation or engine contain the query (blanks around it dropped),
// ignoring case and accents, in their order; all of them for a blank query.
std::vector<TranslationHistoryEntry> filter(const std::vector<TranslationHistoryEntry>& entries,
                                            const QString& query);

// The entries no older than `days` (less than 1: any age), newest first (equal times in their input
// order), at most `cap` of them.
std::vector<TranslationHistoryEntry> prune(const std::vector<TranslationHistoryEntry>& entries, TimePoint now,
                                           int days, int cap);

// The same source, target language, engine and translation (as Unicode text); id, source language,
// time and the word flag do not count.
bool isRepeat(const TranslationHistoryEntry& entry, const TranslationHistoryEntry& earlier);

} // namespace TranslationHistoryPruning

} // namespace tulvo
