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
    QStringList applicationFolders() override { return folders_; }
    std::optional<QString> iconName(const QString& bundleID) override
    {
        const auto found = icons_.find(bundleID);
        return found == icons_.end() ? std::nullopt : std::optional(found->second);
    }

    // Installs `bundle` at `path`, found under its own identifier.
    void install(const QString& path, const ApplicationBundle& bundle);
    // `bundleID` is found at `path`, whatever is there (nothing readable, or another bundle).
    void setLocation(const QString& bundleID, const QString& path);
    void setApplicationFolders(QStringList folders) { folders_ = std::move(folders); }
    void setIconName(const QString& bundleID, const QString& icon) { icons_[bundleID] = icon; }

private:
    std::map<QString, QString> locations_;
    std::map<QString, ApplicationBundle> bundles_;
    QStringList folders_;
    std::map<QString, QString> icons_;
};

} // namespace tulvo
