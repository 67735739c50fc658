#pragma once

// Makes the program start when the user logs in, or not, through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop naming the running executable. The application
// applies the launch-at-login setting at start-up and whenever the settings change. Never fails from
// the caller's view: a failure is logged ("[Tulvo] launch at login update failed enabled=...: <error>",
// with " errno=<n>" where the system gave one) and the setting keeps the user's choice.

#include "core/NameTable.h"

#include <QString>

namespace tulvo::LaunchAtLoginController {

// Why the entry could not be written or removed.
enum class Error {
    executableUnknown, // the running program's path could not be found
    folderNotMade,     // the autostart folder could not be created
    entryNotWritten,
    entryNotRemoved,
};

inline constexpr auto kErrorNames = makeNameTable<Error>({
    {Error::executableUnknown, u"executableUnknown"},
    {Error::folderNotMade, u"folderNotMade"},
    {Error::entryNotWritten, u"entryNotWritten"},
    {Error::entryNotRemoved, u"entryNotRemoved"},
});
constexpr const auto& nameTable(std::type_identity<Error>)
{
    return kErrorNames;
}

struct Failure {
    Error error = Error::entryNotWritten;
    int code = 0; // errno, where the system gave one; 0 otherwise

    bool operator==(const Failure&) const = default;
};

// Where the entry goes and what it starts.
struct Location {
    // The autostart folder.
    QString folder;
    // The entry's file name without ".desktop".
    QString identifier;
    // The entry's display name.
    QString name;
    // Absolute path of the program to start.
    QString executable;
};

// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), this build's identifier and name, and the
// running executable.
Location defaultLocation();

enum class Status { enabled, notRegistered };

// Enabled when our entry exists and is neither marked Hidden=true nor switched off by
// X-GNOME-Autostart-enabled=false.
Status status(const Location& location);

// Registers or unregisters when the status differs from `enabled`; otherwise does nothing.
void apply(bool enabled);
void apply(bool enabled, const Location& location);

// The entry's text.
QString desktopEntry(const Location& location);
// The executable as one argument of an Exec line: quoted and escaped by the desktop-entry rules.
QString execArgument(const QString& path);

} // namespace tulvo::LaunchAtLoginController
