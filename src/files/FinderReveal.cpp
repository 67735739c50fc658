#include "files/FinderReveal.h"

#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tulvo::finder_reveal_detail {

bool acceptablePath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

bool acceptableURL(const QUrl& url)
{
    return url.isValid() && url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile());
}

} // namespace tulvo::finder_reveal_detail

namespace tulvo::FinderReveal {

namespace detail = finder_reveal_detail;

bool openURL(const QUrl& url, FileWorkspace& workspace)
{
    if (!detail::acceptableURL(url)) return false;
    return workspace.openWithDefaultApplication(url);
}

bool open(const SecurityScopedFileAccess& access, const QString& path, FileWorkspace& workspace)
{
    if (!detail::acceptablePath(path)) return false;
    return access.withAccess({path}, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
        if (accesses.empty()) return false;
        return openURL(accesses.front().url, workspace);
    });
}

void select(const SecurityScopedFileAccess& access, const std::vector<QString>& paths,
            FileWorkspace& workspace)
{
    if (paths.empty()) return;
    if (!std::all_of(paths.begin(), paths.end(), detail::acceptablePath)) return;
    access.withAccess(paths, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
        std::vector<QUrl> urls;
        urls.reserve(accesses.size());
        for (const auto& access : accesses) {
            if (!detail::acceptableURL(access.url)) return;
            urls.push_back(access.url);
        }
        if (urls.empty() || workspace.showItemsInFileManager(urls)) return;
        // No file manager took the request: open each enclosing folder once.
        std::vector<QString> folders;
        for (const QUrl& url : urls) {
            const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
            if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
            folders.push_back(folder);
            workspace.openWithDefaultApplication(QUrl::fromLocalFile(folder));
        }
    });
}

void select(const SecurityScopedFileAccess& access, const QString& path, FileWorkspace& workspace)
{
    select(access, std::vector<QString>{path}, workspace);
}

bool canOpenAncestors(const BuildTarget& target)
{
    return target.channel != BuildChannel::appStore;
}

bool canOpenAncestors()
{
    return canOpenAncestors(BuildTarget::current());
}

} // namespace tulvo::FinderReveal
