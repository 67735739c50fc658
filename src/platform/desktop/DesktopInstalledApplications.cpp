#include "platform/desktop/DesktopInstalledApplications.h"

#include "platform/desktop/DesktopEntries.h"

namespace tulvo {

DesktopInstalledApplications::DesktopInstalledApplications(std::shared_ptr<DesktopEntries> entries)
    : entries_(std::move(entries))
{
}

std::optional<QString> DesktopInstalledApplications::location(const QString& bundleID)
{
    const auto entry = entries_->entryWithID(bundleID);
    if (!entry) return std::nullopt;
    return entry->path;
}

std::optional<ApplicationBundle> DesktopInstalledApplications::bundle(const QString& path)
{
    const auto entry = entries_->entryAt(path);
    if (!entry || entry->type != QStringView(u"Application")) return std::nullopt;
    return ApplicationBundle{entry->id, entry->name};
}

QStringList DesktopInstalledApplications::applicationFolders()
{
    return entries_->applicationFolders();
}

std::optional<QString> DesktopInstalledApplications::iconName(const QString& bundleID)
{
    return entries_->iconFor(bundleID);
}

} // namespace tulvo
