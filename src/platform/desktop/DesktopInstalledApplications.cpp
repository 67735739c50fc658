#include "platform/desktop/DesktopInstalledApplications.h"

#include "platform/desktop/DesktopEntries.h"

namespace tulvo {

DesktopInstalledApplications::DesktopInstalledApplications(std::shared_ptr<DesktopEntries> entries)
    : m_entries(std::move(entries))
{
}

std::optional<QString> DesktopInstalledApplications::location(const QString& bundleID)
{
    const auto entry = m_entries->entryWithID(bundleID);
    if (!entry) return std::nullopt;
    return entry->path;
}

std::optional<ApplicationBundle> DesktopInstalledApplications::bundle(const QString& path)
{
    const auto entry = m_entries->entryAt(path);
    if (!entry || entry->type != QStringView(u"Application")) return std::nullopt;
    return ApplicationBundle{entry->id, entry->name};
}

QStringList DesktopInstalledApplications::applicationFolders()
{
    return m_entries->applicationFolders();
}

std::optional<QString> DesktopInstalledApplications::iconName(const QString& bundleID)
{
    return m_entries->iconFor(bundleID);
}

} // namespace tulvo
