#include "system/SecurityScopedFileAccess.h"

#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "diagnostics/LaunchDiagnostics.h"

namespace tulvo {

namespace security_scoped_access_detail {

const QString kLogTag = QStringLiteral("sandbox");

// A desktop without sandbox bookmarks: nothing can be bookmarked.
class UnavailableBookmarkPlatform final : public SecurityScopedBookmarkPlatform {
public:
    std::expected<QByteArray, BookmarkError> bookmarkData(const QUrl&) override
    {
        return std::unexpected(BookmarkError::unavailable);
    }
};

// The file path a URL of a clipboard read stands for: its absolute path, made the way every reader
// of copied files makes it, so that the bookmark is found again under the same key. Nothing for
// web links and URLs without an absolute path.
std::optional<QString> filePathOf(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return FileURLPathDecoder::filesystemPath(url.toString(QUrl::FullyEncoded));
}

} // namespace security_scoped_access_detail

std::shared_ptr<SecurityScopedBookmarkPlatform> SecurityScopedBookmarkPlatform::system()
{
    return std::make_shared<security_scoped_access_detail::UnavailableBookmarkPlatform>();
}

std::vector<QUrl> SecurityScopedFileAccess::Handle::urls() const
{
    std::vector<QUrl> list;
    list.reserve(accesses.size());
    for (const Access& access : accesses)
        list.push_back(access.url);
    return list;
}

void SecurityScopedFileAccess::Handle::stop() const
{
    if (scoped) scoped->stop();
}

SecurityScopedFileAccess::SecurityScopedFileAccess(const BuildTarget& target,
                                                   std::shared_ptr<SecurityScopedBookmarkPlatform> platform)
    : m_needed(target.needsSecurityScopedFileAccess()),
      m_platform(platform ? std::move(platform) : SecurityScopedBookmarkPlatform::system())
{
}

bool SecurityScopedFileAccess::isNeeded() const
{
    return m_needed;
}

void SecurityScopedFileAccess::setStore(std::shared_ptr<FileBookmarkStoring> store)
{
    if (!m_needed) return;
    std::shared_ptr<FileBookmarkStoring> previous;
    {
        std::lock_guard guard(m_lock);
        previous = std::exchange(m_store, std::move(store));
    }
    // The previous store is released outside the lock.
}

std::shared_ptr<FileBookmarkStoring> SecurityScopedFileAccess::activeStore() const
{
    if (!m_needed) return nullptr;
    std::lock_guard guard(m_lock);
    return m_store;
}

void SecurityScopedFileAccess::captureFromPasteboard(const std::vector<Representation>& representations) const
{
    using namespace security_scoped_access_detail;
    const auto store = activeStore();
    if (!store) return;

    // The copy's URLs in clipboard order: each item carries one, as a file URL or a web link.
    FileBookmarkStoring::Bookmarks minted;
    for (const Representation& representation : representations) {
        if (representation.uti != UTI::fileURL && representation.uti != UTI::url) continue;
        const QUrl url = QUrl::fromEncoded(representation.data.trimmed(), QUrl::StrictMode);
        const std::optional<QString> path = filePathOf(url);
        if (!path) continue;
        std::expected<QByteArray, BookmarkError> data = m_platform->bookmarkData(url);
        if (!data) {
            LaunchDiagnostics::log(kLogTag, QStringLiteral("bookmark mint failed for ") + url.fileName() +
                                                QStringLiteral(": ") + rawName(data.error()));
            continue;
        }
        minted.insert_or_assign(*path, std::move(*data));
    }
    if (!minted.empty()) store->save(minted);
}

void SecurityScopedFileAccess::mint(const QUrl& fileURL) const
{
    using namespace security_scoped_access_detail;
    const auto store = activeStore();
    if (!store) return;
    const std::optional<QString> path = filePathOf(fileURL);
    std::expected<QByteArray, BookmarkError> data =
        path ? m_platform->bookmarkData(fileURL) : std::unexpected(BookmarkError::fileNotFound);
    if (!data) {
        LaunchDiagnostics::log(kLogTag, QStringLiteral("mint failed for ") + fileURL.fileName());
        return;
    }
    store->save({{*path, std::move(*data)}});
}

SecurityScopedFileAccess::Handle SecurityScopedFileAccess::begin(const std::vector<QString>& paths) const
{
    Handle handle;
    handle.accesses.reserve(paths.size());
    if (const auto store = activeStore()) {
        ScopedBookmarkAccess scoped = store->beginAccess(paths);
        for (const ScopedBookmarkEntry& entry : scoped.entries)
            handle.accesses.push_back(Access{entry.url, entry.isScoped});
        handle.scoped = std::move(scoped);
        return handle;
    }
    for (const QString& path : paths)
        handle.accesses.push_back(Access{QUrl::fromLocalFile(path), false});
    return handle;
}

std::optional<std::int64_t> SecurityScopedFileAccess::storedCount() const
{
    if (const auto store = activeStore()) return store->count();
    return std::nullopt;
}

void SecurityScopedFileAccess::pruneUnreferenced() const
{
    if (const auto store = activeStore()) store->pruneUnreferenced();
}

std::vector<QString> SecurityScopedFileAccess::inaccessible(const std::vector<QString>& paths) const
{
    const auto store = activeStore();
    if (!store) return {};
    const FileBookmarkStoring::Bookmarks stored = store->bookmarks(paths);
    std::vector<QString> missing;
    for (const QString& path : paths)
        if (!stored.contains(path)) missing.push_back(path);
    return missing;
}

} // namespace tulvo
