#pragma once

// Installed applications on a Linux desktop: their desktop entries. An application's bundle
// identifier is its desktop-entry id and its location is the entry's file; a bundle is an entry
// of Type=Application.

#include "platform/InstalledApplications.h"

#include <memory>

namespace tulvo {

class DesktopEntries;

class DesktopInstalledApplications final : public InstalledApplications {
public:
    // Names applications from `entries` (not null).
    explicit DesktopInstalledApplications(std::shared_ptr<DesktopEntries> entries);

    // The file of the entry with this id.
    std::optional<QString> location(const QString& bundleID) override;
    // The entry in the file: its id and its name in the user's language; none for a file that is
    // not an application's desktop entry.
    std::optional<ApplicationBundle> bundle(const QString& path) override;
    QStringList applicationFolders() override;
    // The entry's Icon= value (by id, else by StartupWMClass).
    std::optional<QString> iconName(const QString& bundleID) override;

private:
    std::shared_ptr<DesktopEntries> m_entries;
};

} // namespace tulvo
