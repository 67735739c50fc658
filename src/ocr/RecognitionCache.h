#pragma once

// The lines recently read from clips' pictures, so that a picture is recognised once whoever asks
// first: the history's text recognition or Live Text in the preview. Kept in memory only, the most
// recently used first, within `byteLimit` (the lines' texts and boxes) and `entryLimit` pictures.
//
// A picture is named by its key (RecognitionKey) and the languages it was read in: a change of the
// languages reads it anew. A reduced copy read in place of the picture goes under the copy's own size,
// so that it never answers for the picture itself. While one caller reads a picture, another asking for the
// same one waits for that reading instead of starting its own; when the reading gives nothing (it failed or
// was stopped) the next waiter reads for itself. Failures are not kept.
//
// Safe to use from any thread; the reading itself runs outside the cache's lock.

#include "ocr/TextRecognizing.h"
#include "platform/OCREngine.h"

#include <QStringList>

#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tulvo {

class RecognitionCache {
public:
    using Lines = std::vector<RecognizedLine>;
    using Result = std::expected<Lines, OCREngineError>;

    // A few hundred screenshots' worth of text; a page of dense text costs tens of kilobytes.
    static constexpr std::size_t kByteLimit = 4 * 1024 * 1024;
    static constexpr std::size_t kEntryLimit = 500;

    explicit RecognitionCache(std::size_t byteLimit = kByteLimit, std::size_t entryLimit = kEntryLimit);
    RecognitionCache(const RecognitionCache&) = delete;
    RecognitionCache& operator=(const RecognitionCache&) = delete;

    // The lines kept for the picture read in these languages, if any. While a reading of the picture
    // is under way it waits for that first (unless `stop` is requested).
    std::optional<Lines> find(const RecognitionKey& picture, const QStringList& languages,
                              const std::stop_token& stop = {});

    // The lines of the picture: kept ones, else those of a reading of it under way (waited for), else
    // those `read` gives now, kept when it succeeds. `cancelled` when `stop` is requested first.
    Result lines(const RecognitionKey& picture, const QStringList& languages,
                 const std::function<Result()>& read, const std::stop_token& stop);

    std::size_t entryCount() const;
    std::size_t byteCount() const;
    // Callers waiting now for another's reading of the same picture.
    std::size_t waiterCount() const;

private:
    struct Entry {
        QString key;
        Lines lines;
        std::size_t bytes = 0;
    };

    static QString keyOf(const RecognitionKey& picture, const QStringList& languages);
    const Lines* findLocked(const QString& key);
    void insertLocked(const QString& key, Lines lines);

    const std::size_t m_byteLimit;
    const std::size_t m_entryLimit;
    mutable std::mutex m_lock;
    std::condition_variable_any m_readingEnded;
    // Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<QString, std::list<Entry>::iterator> m_index;
    std::unordered_set<QString> m_reading;
    std::size_t m_bytes = 0;
    std::size_t m_waiters = 0;
};

} // namespace tulvo
