#pragma once

// Making entries of the application filter: from the application in front, from an application
// the user picks in a file dialog, from an installed application's bundle identifier; and the
// applications excluded by default. On Linux an application is its desktop entry: the bundle
// identifier is the entry's id and the application's location is the entry's file.
//
// Nothing here reports an error: every failure gives no entry, and the caller adds nothing. Main
// thread only.

#include "settings/BlockedAppEntry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo {

class ApplicationControl;
class InstalledApplications;
class Localizer;

namespace BlockedAppPicker {

// The application in front with its name; none when nothing is in front, the application has no
// bundle identifier, or it is this program (by process).
std::optional<BlockedAppEntry> frontmostApp(ApplicationControl& applications);

// Lets the user choose an application's desktop entry in a file dialog and reports its entry once,
// after the dialog closed: none when the user cancelled or the file is not an application's entry.
// The dialog is a sheet of the active window when one is shown (else of `parent`'s window, else it
// stands alone); its texts come from `texts`. `installed` must outlive the dialog.
void pickApplication(InstalledApplications& installed, const Localizer& texts, QWidget* parent,
                     std::function<void(std::optional<BlockedAppEntry>)> completion);

// The entry of the application at `path` (a desktop entry): its own identifier and its name.
std::optional<BlockedAppEntry> entry(InstalledApplications& installed, const QString& path);

// The entry of the installed application with this identifier: the entry of its bundle, else the
// identifier alone when the bundle cannot be read; none when it is not installed.
std::optional<BlockedAppEntry> installedEntry(InstalledApplications& installed, const QString& bundleID);

} // namespace BlockedAppPicker

namespace DefaultAppExclusions {

// Password managers, excluded unless the user keeps them: KeePassXC, KeePass 2, Bitwarden,
// 1Password, GNOME Passwords and Keys.
const QStringList& bundleIDs();

// The entries of those that are installed, in the order of bundleIDs().
std::vector<BlockedAppEntry> installedEntries(InstalledApplications& installed);

} // namespace DefaultAppExclusions

} // namespace tulvo
