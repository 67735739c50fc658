#pragma once

// The desktop entries of installed applications (the .desktop files under each data folder's
// "applications"), as far as naming applications needs them: the entry id, the display name, the
// window class the application's windows carry, the entry's type and its file.
//
// Read on first use and read again when one of the scanned folders changed. Every member may be
// called from any thread.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

struct DesktopEntry {
    // The file's path below its "applications" folder without ".desktop", folders joined with '-'
    // ("org.kde.kate", "kde4-kate").
    QString id;
    // The file name without ".desktop".
    QString fileName;
    // Name, in the current language when the entry has it.
    std::optional<QString> name;
    std::optional<QString> startupWMClass;
    // Type ("Application", "Link", "Directory"); none when the entry has none.
    std::optional<QString> type;
    // Icon: an icon theme name, or the absolute path of an image.
    std::optional<QString> icon;
    // The entry's file.
    QString path;

    bool operator==(const DesktopEntry&) const = default;
};

class DesktopEntries {
public:
    // `applicationFolders` in order of precedence: an id found in an earlier folder hides the same
    // id in later ones. `localeName` ("de_DE") picks localized names; empty or "C" takes Name.
    explicit DesktopEntries(QStringList applicationFolders, QString localeName);

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS/applications, with the defaults of
    // the base-directory convention when a variable is unset or empty.
    static QStringList standardApplicationFolders();

    // The entry of an application whose windows carry this WM_CLASS: one whose StartupWMClass equals
    // the class or the instance, else one whose file name equals either, ignoring case.
    std::optional<DesktopEntry> forWindowClass(const QString& instance, const QString& windowClass);

    // The display name of the entry with this id, or of an entry whose StartupWMClass is `appID`.
    std::optional<QString> nameFor(const QString& appID);

    // The Icon= value of the entry with this id, or of an entry whose StartupWMClass is `appID`.
    std::optional<QString> iconFor(const QString& appID);

    // The entry with this id (exactly), as the folders' precedence has it.
    std::optional<DesktopEntry> entryWithID(const QString& id);

    // The desktop entry in the file at `path`, read now. Its id is the one it has in the first
    // application folder that holds it; a file outside them goes by its file name without
    // ".desktop". None when the file's name does not end in ".desktop", it cannot be read or it
    // has no [Desktop Entry] group.
    std::optional<DesktopEntry> entryAt(const QString& path) const;

    const QStringList& applicationFolders() const { return m_folders; }

private:
    struct FolderStamp {
        std::filesystem::path path;
        std::optional<std::filesystem::file_time_type> modified;
    };

    void refreshLocked();
    bool isCurrentLocked() const;

    QStringList m_folders;
    QStringList m_localeKeys;
    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_racy = false;
    std::vector<DesktopEntry> m_entries;
    std::vector<FolderStamp> m_stamps;
};

} // namespace tulvo
