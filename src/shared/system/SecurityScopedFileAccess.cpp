#include "shared/system/SecurityScopedFileAccess.h"

#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "shared/BuildTarget.h"
#include "shared/system/LaunchDiagnostics.h"
#include "shared/system/SecurityScopedFileAccessTesting.h"

#include <mutex>

namespace tulvo {

namespace security_scoped_access_detail {

// Guarded by `lock`, which is held only to read or replace these, never while a store or the
// platform works.
struct State {
    std::mutex lock;
    std::shared_ptr<FileBookmarkStoring> store;
    // Set by tests only: the channel to behave as, and the platform that makes bookmarks.
    std::optional<BuildTarget> target;
    std::shared_ptr<SecurityScopedBookmarkPlatform> platform;
};

State& state()
{
    static State shared;
    return shared;
}

bool isActive(const State& shared)
{
    return shared.target.value_or(BuildTarget::current()).needsSecurityScopedFileAccess();
}

const QString kLogTag = QStringLiteral("sandbox");

// A desktop without sandbox bookmarks: nothing can be bookmarked.
class UnavailableBookmarkPlatform final : public SecurityScopedBookmarkPlatform {
public:
    std::expected<QByteArray, QString> bookmarkData(const QUrl&) override
    {
        return std::unexpected(QStringLiteral("Security-scoped bookmarks are not available on this system."));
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
    static const auto unavailable =
        std::make_shared<security_scoped_access_detail::UnavailableBookmarkPlatform>();
    return unavailable;
}

void SecurityScopedFileAccessTesting::reset(const BuildTarget& target,
                                            std::shared_ptr<SecurityScopedBookmarkPlatform> platform)
{
    auto& shared = security_scoped_access_detail::state();
    std::shared_ptr<FileBookmarkStoring> previousStore;
    std::shared_ptr<SecurityScopedBookmarkPlatform> previousPlatform;
    {
        std::lock_guard guard(shared.lock);
        previousStore = std::exchange(shared.store, nullptr);
        previousPlatform = std::exchange(shared.platform, std::move(platform));
        shared.target = target;
    }
}

void SecurityScopedFileAccessTesting::restore()
{
    auto& shared = security_scoped_access_detail::state();
    std::shared_ptr<FileBookmarkStoring> previousStore;
    std::shared_ptr<SecurityScopedBookmarkPlatform> previousPlatform;
    {
        std::lock_guard guard(shared.lock);
        previousStore = std::exchange(shared.store, nullptr);
        previousPlatform = std::exchange(shared.platform, nullptr);
        shared.target.reset();
    }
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

bool SecurityScopedFileAccess::isNeeded()
{
    auto& shared = security_scoped_access_detail::state();
    std::lock_guard guard(shared.lock);
    return security_scoped_access_detail::isActive(shared);
}

void SecurityScopedFileAccess::configure(std::shared_ptr<FileBookmarkStoring> store)
{
    auto& shared = security_scoped_access_detail::state();
    std::shared_ptr<FileBookmarkStoring> previous;
    {
        std::lock_guard guard(shared.lock);
        if (!security_scoped_access_detail::isActive(shared)) return;
        previous = std::exchange(shared.store, std::move(store));
    }
    // The previous store is released outside the lock.
}

std::shared_ptr<FileBookmarkStoring> SecurityScopedFileAccess::activeStore()
{
    return activeStoreAndPlatform().first;
}

std::pair<std::shared_ptr<FileBookmarkStoring>, std::shared_ptr<SecurityScopedBookmarkPlatform>>
SecurityScopedFileAccess::activeStoreAndPlatform()
{
    auto& shared = security_scoped_access_detail::state();
    std::lock_guard guard(shared.lock);
    if (!security_scoped_access_detail::isActive(shared) || !shared.store) return {};
    return {shared.store, shared.platform ? shared.platform : SecurityScopedBookmarkPlatform::system()};
}

void SecurityScopedFileAccess::captureFromPasteboard(const std::vector<Representation>& representations)
{
    using namespace security_scoped_access_detail;
    const auto [store, platform] = activeStoreAndPlatform();
    if (!store) return;

    // The copy's URLs in clipboard order: each item carries one, as a file URL or a web link.
    FileBookmarkStoring::Bookmarks minted;
    for (const Representation& representation : representations) {
        if (representation.uti != UTI::fileURL && representation.uti != UTI::url) continue;
        const QUrl url = QUrl::fromEncoded(representation.data.trimmed(), QUrl::StrictMode);
        const std::optional<QString> path = filePathOf(url);
        if (!path) continue;
        std::expected<QByteArray, QString> data = platform->bookmarkData(url);
        if (!data) {
            LaunchDiagnostics::log(kLogTag, QStringLiteral("bookmark mint failed for ") + url.fileName() +
                                                QStringLiteral(": ") + data.error());
            continue;
        }
        minted.insert_or_assign(*path, std::move(*data));
    }
    if (!minted.empty()) store->save(minted);
}

void SecurityScopedFileAccess::mint(const QUrl& fileURL)
{
    using namespace security_scoped_access_detail;
    const auto [store, platform] = activeStoreAndPlatform();
    if (!store) return;
    const std::optional<QString> path = filePathOf(fileURL);
    std::expected<QByteArray, QString> data =
        path ? platform->bookmarkData(fileURL) : std::unexpected(QString());
    if (!data) {
        LaunchDiagnostics::log(kLogTag, QStringLiteral("mint failed for ") + fileURL.fileName());
        return;
    }
    store->save({{*path, std::move(*data)}});
}

SecurityScopedFileAccess::Handle SecurityScopedFileAccess::begin(const std::vector<QString>& paths)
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

std::optional<std::int64_t> SecurityScopedFileAccess::storedCount()
{
    if (const auto store = activeStore()) return store->count();
    return std::nullopt;
}

void SecurityScopedFileAccess::pruneUnreferenced()
{
    if (const auto store = activeStore()) store->pruneUnreferenced();
}

std::vector<QString> SecurityScopedFileAccess::inaccessible(const std::vector<QString>& paths)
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
