#include "translation/TranslationHistoryStore.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/FileWriting.h"
#include "core/RegularFile.h"
#include "core/TextRules.h"
#include "ocr/TranslationDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace tulvo {

namespace history_store_detail {

constexpr unsigned kFileMode = 0600;
constexpr unsigned kFolderMode = 0700;
constexpr auto kQueueLabel = "tr.history";

QByteArray encodedLine(const TranslationHistoryEntry& entry)
{
    return QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact) + '\n';
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes` at the end of the open file; the error number of a failure, else 0.
int writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += written;
    }
    return 0;
}

} // namespace history_store_detail

TranslationHistoryStore::TranslationHistoryStore(Deps deps)
    : m_clock(deps.clock), m_folder(std::move(deps.folder)),
      m_path(m_folder ? std::optional<QString>(QDir(*m_folder).filePath(QString::fromLatin1(kFileName)))
                      : std::nullopt),
      m_logFolder(std::move(deps.logFolder)), m_queue(deps.executor, history_store_detail::kQueueLabel)
{
}

TranslationHistoryStore::~TranslationHistoryStore() = default;

void TranslationHistoryStore::append(TranslationHistoryEntry entry)
{
    if (text::trimmedWhitespaceAndNewlines(entry.source).isEmpty()) return;
    if (text::trimmedWhitespaceAndNewlines(entry.translation).isEmpty()) return;
    m_queue.async(m_lifetime, [this, entry = std::move(entry)]() mutable { record(std::move(entry)); });
}

std::vector<TranslationHistoryEntry> TranslationHistoryStore::entries(int days)
{
    std::vector<TranslationHistoryEntry> result;
    m_queue.sync([&] {
        result = TranslationHistoryPruning::prune(current(), m_clock.now(), days,
                                                  TranslationHistoryPruning::maximumEntries);
    });
    return result;
}

void TranslationHistoryStore::remove(const QString& id)
{
    m_queue.sync([&] {
        auto& list = current();
        std::erase_if(list, [&](const TranslationHistoryEntry& entry) { return entry.id == id; });
        rewrite(list);
    });
}

void TranslationHistoryStore::removeAll()
{
    m_queue.sync([&] {
        current().clear();
        rewrite({});
    });
}

void TranslationHistoryStore::prune(int days)
{
    m_queue.sync([&] {
        auto& list = current();
        auto pruned = TranslationHistoryPruning::prune(list, m_clock.now(), days,
                                                       TranslationHistoryPruning::maximumEntries);
        if (pruned.size() == list.size()) return;
        list = std::move(pruned);
        rewrite(list);
    });
}

std::vector<TranslationHistoryEntry>& TranslationHistoryStore::current()
{
    if (!m_cache) m_cache = loadFromDisk();
    return *m_cache;
}

std::vector<TranslationHistoryEntry> TranslationHistoryStore::loadFromDisk() const
{
    if (!m_path) return {};
    // Read whole, however long: a file refused for its size would be emptied by the next rewrite.
    const auto bytes = RegularFile::read(*m_path, std::numeric_limits<qint64>::max() - 1);
    if (!bytes) return {};
    const TimePoint now = m_clock.now();
    std::vector<TranslationHistoryEntry> loaded;
    for (const QByteArray& line : bytes->split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) continue;
        if (auto entry = TranslationHistoryEntry::fromJson(document.object(), now))
            loaded.push_back(std::move(*entry));
    }
    std::ranges::reverse(loaded);
    return loaded;
}

void TranslationHistoryStore::record(TranslationHistoryEntry entry)
{
    auto& list = current();
    const auto window = std::min<std::size_t>(list.size(), kRepeatWindow);
    for (std::size_t i = 0; i < window; ++i)
        if (TranslationHistoryPruning::isRepeat(entry, list[i])) return;

    list.insert(list.begin(), std::move(entry));
    if (list.size() <= static_cast<std::size_t>(kTrimThreshold)) {
        appendLine(list.front());
        return;
    }
    list.resize(TranslationHistoryPruning::maximumEntries);
    rewrite(list);
}

void TranslationHistoryStore::appendLine(const TranslationHistoryEntry& entry)
{
    namespace detail = history_store_detail;
    if (!m_path) return;
    const QByteArray line = detail::encodedLine(entry);
    QString failure;
    if (!makeFolder(failure)) {
        log(QStringLiteral("history append failed: ") + failure);
        return;
    }

    const QByteArray path = QFile::encodeName(*m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT) {
            log(QStringLiteral("history append failed: ") + detail::systemError(error));
            return;
        }
        if (auto written = FileWriting::replace(*m_path, line, detail::kFileMode); !written)
            log(QStringLiteral("history append failed: ") + written.error().reason);
        return;
    }

    int error = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else {
        // A last line cut short (a crash, an edit) must not swallow the new one.
        char last = '\n';
        if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1) error = errno;
        if (error == 0 && last != '\n') error = detail::writeAll(fd, "\n");
        if (error == 0) error = detail::writeAll(fd, line);
    }
    ::close(fd);
    if (error != 0) log(QStringLiteral("history append failed: ") + detail::systemError(error));
}

void TranslationHistoryStore::rewrite(const std::vector<TranslationHistoryEntry>& entries)
{
    namespace detail = history_store_detail;
    if (!m_path) return;
    QByteArray content;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        content += detail::encodedLine(*entry);
    QString failure;
    if (!makeFolder(failure)) {
        log(QStringLiteral("history rewrite failed: ") + failure);
        return;
    }
    if (auto written = FileWriting::replace(*m_path, content, detail::kFileMode); !written)
        log(QStringLiteral("history rewrite failed: ") + written.error().reason);
}

bool TranslationHistoryStore::makeFolder(QString& failure) const
{
    const QString folder = *m_folder;
    if (QDir(folder).exists()) return true;
    if (!QDir().mkpath(folder)) {
        failure = QStringLiteral("cannot create the history folder");
        return false;
    }
    ::chmod(QFile::encodeName(folder).constData(), history_store_detail::kFolderMode);
    return true;
}

void TranslationHistoryStore::log(const QString& line) const
{
    TranslationDiagnostics::write(QStringLiteral("note  ") + line, m_logFolder, m_clock);
}

} // namespace tulvo
