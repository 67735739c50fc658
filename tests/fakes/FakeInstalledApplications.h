#pragma once

// Installed applications that a test sets: bundles by location, and which location each bundle
// identifier is installed at.

#include "platform/InstalledApplications.h"

#include <map>

namespace tulvo {

class FakeInstalledApplications final : public InstalledApplications {
public:
    std::optional<QString> location(const QString& bundleID) override;
    std::optional<ApplicationBundle> bundle(const QString& path) override;
    QStringList applicationFolders() override { return m_folders; }
    std::optional<QString> iconName(const QString& bundleID) override
    {
        const auto found = m_icons.find(bundleID);
        return found == m_icons.end() ? std::nullopt : std::optional(found->second);
    }

    // Installs `bundle` at `path`, found under its own identifier.
    void install(const QString& path, const ApplicationBundle& bundle);
    // `bundleID` is found at `path`, whatever is there (nothing readable, or another bundle).
    void setLocation(const QString& bundleID, const QString& path);
    void setApplicationFolders(QStringList folders) { m_folders = std::move(folders); }
    void setIconName(const QString& bundleID, const QString& icon) { m_icons[bundleID] = icon; }

private:
    std::map<QString, QString> m_locations;
    std::map<QString, ApplicationBundle> m_bundles;
    QStringList m_folders;
    std::map<QString, QString> m_icons;
};

} // namespace tulvo
