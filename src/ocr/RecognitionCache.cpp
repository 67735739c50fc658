#include "ocr/RecognitionCache.h"

namespace tulvo {

namespace recognition_cache_detail {

std::size_t bytesOf(const QString& key, const RecognitionCache::Lines& lines)
{
    std::size_t bytes =
        sizeof(RecognitionCache::Lines) + static_cast<std::size_t>(key.size()) * sizeof(QChar);
    for (const RecognizedLine& line : lines)
        bytes += sizeof(RecognizedLine) + static_cast<std::size_t>(line.text.size()) * sizeof(QChar);
    return bytes;
}

} // namespace recognition_cache_detail

RecognitionCache::RecognitionCache(std::size_t byteLimit, std::size_t entryLimit)
    : m_byteLimit(byteLimit), m_entryLimit(entryLimit)
{
}

QString RecognitionCache::keyOf(const RecognitionKey& picture, const QStringList& languages)
{
    // The hash is hexadecimal and the language names hold no '/': the parts cannot run together.
    return picture.contentHash + u'/' + QString::number(picture.pixelSize.width()) + u'x' +
           QString::number(picture.pixelSize.height()) + u'/' + languages.join(u'+');
}

const RecognitionCache::Lines* RecognitionCache::findLocked(const QString& key)
{
    const auto found = m_index.find(key);
    if (found == m_index.end()) return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return &found->second->lines;
}

void RecognitionCache::insertLocked(const QString& key, Lines lines)
{
    if (const auto old = m_index.find(key); old != m_index.end()) {
        m_bytes -= old->second->bytes;
        m_entries.erase(old->second);
        m_index.erase(old);
    }
    const std::size_t bytes = recognition_cache_detail::bytesOf(key, lines);
    // A picture whose text alone is over the limit would only push everything else out.
    if (bytes > m_byteLimit || m_entryLimit == 0) return;
    m_entries.push_front(Entry{key, std::move(lines), bytes});
    m_index.emplace(key, m_entries.begin());
    m_bytes += bytes;
    while (m_bytes > m_byteLimit || m_entries.size() > m_entryLimit) {
        const Entry& oldest = m_entries.back();
        m_bytes -= oldest.bytes;
        m_index.erase(oldest.key);
        m_entries.pop_back();
    }
}

std::optional<RecognitionCache::Lines> RecognitionCache::find(const RecognitionKey& picture,
                                                              const QStringList& languages,
                                                              const std::stop_token& stop)
{
    const QString key = keyOf(picture, languages);
    std::unique_lock guard(m_lock);
    if (m_reading.contains(key)) {
        ++m_waiters;
        m_readingEnded.wait(guard, stop, [&] { return !m_reading.contains(key); });
        --m_waiters;
    }
    const Lines* lines = findLocked(key);
    if (!lines) return std::nullopt;
    return *lines;
}

RecognitionCache::Result RecognitionCache::lines(const RecognitionKey& picture, const QStringList& languages,
                                                 const std::function<Result()>& read,
                                                 const std::stop_token& stop)
{
    const QString key = keyOf(picture, languages);
    std::unique_lock guard(m_lock);
    for (;;) {
        if (const Lines* kept = findLocked(key)) return *kept;
        if (stop.stop_requested()) return std::unexpected(OCREngineError::cancelled);
        if (!m_reading.contains(key)) break;
        // Another caller reads this picture now: its lines will do.
        ++m_waiters;
        m_readingEnded.wait(guard, stop, [&] { return !m_reading.contains(key); });
        --m_waiters;
    }
    m_reading.insert(key);
    guard.unlock();

    // The key stays marked only while its reading runs, however that ends.
    struct ReadingEnd {
        RecognitionCache& cache;
        const QString& key;
        std::unique_lock<std::mutex>& guard;
        ~ReadingEnd()
        {
            if (!guard.owns_lock()) guard.lock();
            cache.m_reading.erase(key);
            guard.unlock();
            cache.m_readingEnded.notify_all();
        }
    } end{*this, key, guard};
    Result result = read();
    guard.lock();
    if (result) insertLocked(key, *result);
    return result;
}

std::size_t RecognitionCache::entryCount() const
{
    std::lock_guard guard(m_lock);
    return m_entries.size();
}

std::size_t RecognitionCache::waiterCount() const
{
    std::lock_guard guard(m_lock);
    return m_waiters;
}

std::size_t RecognitionCache::byteCount() const
{
    std::lock_guard guard(m_lock);
    return m_bytes;
}

} // namespace tulvo
