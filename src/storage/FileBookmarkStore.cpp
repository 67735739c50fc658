#include "storage/FileBookmarkStore.h"

#include "storage/Database.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace file_bookmark_detail {
namespace {

constexpr std::string_view kFetchSeveralPrefix = "SELECT path, bookmark FROM file_bookmark WHERE path IN (";
constexpr std::string_view kFetchOne = "SELECT bookmark FROM file_bookmark WHERE path = ?";
constexpr std::string_view kUpsert =
    "INSERT INTO file_bookmark (path, bookmark, updated_at) VALUES (?, ?, ?)\n"
    "ON CONFLICT(path) DO UPDATE SET bookmark = excluded.bookmark,\n"
    "                                updated_at = excluded.updated_at";
constexpr std::string_view kCount = "SELECT COUNT(*) FROM file_bookmark";
constexpr std::string_view kPrune = "DELETE FROM file_bookmark WHERE path NOT IN (\n"
                                    "  SELECT DISTINCT file_path FROM clip_rep WHERE file_path IS NOT NULL\n"
                                    ") AND updated_at < ?";
constexpr std::string_view kRenew = "UPDATE file_bookmark SET bookmark = ?, updated_at = ? WHERE path = ?";

constexpr std::string_view kVersionKey = "tulvoBookmark";

struct Resolution {
    FileBookmarkStore::ScopedFileAccess access;
    FileBookmarkStore::Bookmarks renewed;
};

FileBookmarkStore::ScopedFileAccess::Entry plainEntry(const QString& path)
{
    return {QUrl::fromLocalFile(path), false};
}

Resolution resolveAll(const std::vector<QString>& paths, const FileBookmarkStore::Bookmarks& stored,
                      const std::shared_ptr<const FileBookmarkPlatform>& platform)
{
    Resolution result;
    result.access.platform = platform;
    for (const QString& path : paths) {
        const auto found = stored.find(path);
        if (found == stored.end()) {
            result.access.entries.push_back(plainEntry(path));
            continue;
        }
        const auto resolved = platform->resolve(found->second);
        if (!resolved) {
            result.access.entries.push_back(plainEntry(path));
            continue;
        }
        const bool started = platform->startAccess(resolved->url);
        if (started) {
            result.access.started.push_back(resolved->url);
            // A stale bookmark is renewed only while access to its file is open.
            if (resolved->isStale) {
                if (auto renewed = platform->makeBookmark(resolved->url)) result.renewed[path] = *renewed;
            }
        }
        result.access.entries.push_back({resolved->url, started});
    }
    return result;
}

std::optional<struct stat> statPath(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return info;
}

} // namespace
} // namespace file_bookmark_detail

// MARK: - Linux bookmarks

std::optional<QByteArray> LinuxFileBookmarks::makeBookmark(const QUrl& url) const
{
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    const auto info = file_bookmark_detail::statPath(path);
    if (!info) return std::nullopt;
    nlohmann::ordered_json json;
    json[std::string(file_bookmark_detail::kVersionKey)] = kFormatVersion;
    json["path"] = path.toStdString();
    json["device"] = static_cast<std::uint64_t>(info->st_dev);
    json["inode"] = static_cast<std::uint64_t>(info->st_ino);
    try {
        return QByteArray::fromStdString(json.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<FileBookmarkPlatform::Resolved> LinuxFileBookmarks::resolve(const QByteArray& data) const
{
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    const auto version = json.find(file_bookmark_detail::kVersionKey);
    if (version == json.end() || !version->is_number_integer() || *version != kFormatVersion) {
        return std::nullopt;
    }
    const auto path = json.find("path");
    const auto device = json.find("device");
    const auto inode = json.find("inode");
    if (path == json.end() || !path->is_string() || device == json.end() || !device->is_number_unsigned() ||
        inode == json.end() || !inode->is_number_unsigned()) {
        return std::nullopt;
    }
    const QString filePath = QString::fromStdString(path->get<std::string>());
    if (filePath.isEmpty() || !QDir::isAbsolutePath(filePath)) return std::nullopt;
    const auto info = file_bookmark_detail::statPath(filePath);
    if (!info) return std::nullopt;
    const bool sameFile = static_cast<std::uint64_t>(info->st_dev) == device->get<std::uint64_t>() &&
                          static_cast<std::uint64_t>(info->st_ino) == inode->get<std::uint64_t>();
    return Resolved{QUrl::fromLocalFile(filePath), !sameFile};
}

bool LinuxFileBookmarks::startAccess(const QUrl& url) const
{
    // Without a sandbox, the only refusal is that the process may not read the file.
    return url.isLocalFile() && ::access(QFile::encodeName(url.toLocalFile()).constData(), R_OK) == 0;
}

void LinuxFileBookmarks::stopAccess(const QUrl&) const {}

// MARK: - Scoped access

std::vector<QUrl> FileBookmarkStore::ScopedFileAccess::urls() const
{
    std::vector<QUrl> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries)
        result.push_back(entry.url);
    return result;
}

void FileBookmarkStore::ScopedFileAccess::stop() const
{
    if (!platform) return;
    for (const QUrl& url : started)
        platform->stopAccess(url);
}

// MARK: - Store

FileBookmarkStore::FileBookmarkStore(std::shared_ptr<db::Pool> writer, std::shared_ptr<const Clock> clock,
                                     std::shared_ptr<const FileBookmarkPlatform> platform)
    : m_writer(std::move(writer)), m_clock(std::move(clock)), m_platform(std::move(platform))
{
}

FileBookmarkStore::Bookmarks FileBookmarkStore::bookmarks(const std::vector<QString>& paths) const
{
    if (paths.empty()) return {};
    std::string sql(file_bookmark_detail::kFetchSeveralPrefix);
    db::Arguments arguments;
    arguments.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        sql += i == 0 ? "?" : ",?";
        arguments.emplace_back(paths[i]);
    }
    sql += ")";
    auto rows = m_writer->read<std::vector<db::Row>>(
        [&](db::Connection& c) -> db::Result<std::vector<db::Row>> { return c.fetchAll(sql, arguments); });
    if (!rows) return {};
    Bookmarks result;
    for (const db::Row& row : *rows) {
        const auto path = row.optionalText(0);
        const auto data = row.optionalBlob(1);
        if (!path || !data) continue;
        result[*path] = *data;
    }
    return result;
}

std::optional<QByteArray> FileBookmarkStore::bookmark(const QString& path) const
{
    auto row =
        m_writer->read<std::optional<db::Row>>([&](db::Connection& c) -> db::Result<std::optional<db::Row>> {
            return c.fetchOne(file_bookmark_detail::kFetchOne, {path});
        });
    if (!row || !*row) return std::nullopt;
    return (*row)->optionalBlob(0);
}

void FileBookmarkStore::save(const Bookmarks& bookmarks, TimePoint now) const
{
    if (bookmarks.empty()) return;
    // A failed batch is rolled back whole; callers have nothing to do about it.
    (void)m_writer->write<void>([&](db::Connection& c) -> db::Result<void> {
        for (const auto& [path, data] : bookmarks) {
            if (auto done = c.execute(file_bookmark_detail::kUpsert, {path, data, now}); !done) return done;
        }
        return {};
    });
}

std::int64_t FileBookmarkStore::count() const
{
    auto row =
        m_writer->read<std::optional<db::Row>>([&](db::Connection& c) -> db::Result<std::optional<db::Row>> {
            return c.fetchOne(file_bookmark_detail::kCount);
        });
    if (!row || !*row) return 0;
    return (*row)->optionalInt64(0).value_or(0);
}

void FileBookmarkStore::pruneUnreferenced() const
{
    const double cutoff = m_clock->now() - kPruneAgeSeconds;
    (void)m_writer->write<void>([&](db::Connection& c) -> db::Result<void> {
        return c.execute(file_bookmark_detail::kPrune, {cutoff});
    });
}

FileBookmarkStore::ScopedFileAccess FileBookmarkStore::beginAccess(const std::vector<QString>& paths) const
{
    file_bookmark_detail::Resolution resolution =
        file_bookmark_detail::resolveAll(paths, bookmarks(paths), m_platform);
    if (!resolution.renewed.empty()) save(resolution.renewed, m_clock->now());
    return std::move(resolution.access);
}

FileBookmarkStore::ScopedFileAccess FileBookmarkStore::beginAccess(const std::vector<QString>& paths,
                                                                   db::Connection& db) const
{
    Bookmarks stored;
    for (const QString& path : paths) {
        auto row = db.fetchOne(file_bookmark_detail::kFetchOne, {path});
        if (!row || !*row) continue;
        if (auto data = (*row)->optionalBlob(0)) stored[path] = *data;
    }
    file_bookmark_detail::Resolution resolution = file_bookmark_detail::resolveAll(paths, stored, m_platform);
    for (const auto& [path, data] : resolution.renewed) {
        // One row failing leaves the others to renew; the caller's transaction goes on.
        (void)db.execute(file_bookmark_detail::kRenew, {data, m_clock->now(), path});
    }
    return std::move(resolution.access);
}

} // namespace tulvo
