#pragma once

// The applications installed on this computer, as a seam. An application is known by its bundle
// identifier (on Linux the id of its desktop entry, e.g. "org.keepassxc.KeePassXC") and lives at a
// location (the path of that desktop entry). The Linux layer reads desktop entries; tests use a
// fake.

#include <QString>
#include <QStringList>

#include <optional>

namespace tulvo {

// What an application's bundle says about it.
struct ApplicationBundle {
    QString bundleID;
    // In the user's language when the bundle has it.
    std::optional<QString> name;

    bool operator==(const ApplicationBundle&) const = default;
};

class InstalledApplications {
public:
    virtual ~InstalledApplications() = default;

    // Where the installed application with this bundle identifier is; none when none is installed.
    virtual std::optional<QString> location(const QString& bundleID) = 0;
    // The application bundle at `path`; none when the file cannot be read or is not an
    // application's bundle.
    virtual std::optional<ApplicationBundle> bundle(const QString& path) = 0;
    // The folders applications are installed in, most specific first.
    virtual QStringList applicationFolders() = 0;
    // The application's icon as its desktop entry names it: an icon theme name or an absolute path;
    // none when no installed application has this identifier or it names no icon. Any thread.
    virtual std::optional<QString> iconName(const QString& bundleID) = 0;

protected:
    InstalledApplications() = default;
    InstalledApplications(const InstalledApplications&) = default;
    InstalledApplications& operator=(const InstalledApplications&) = default;
};

} // namespace tulvo
