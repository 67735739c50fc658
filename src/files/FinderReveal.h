#pragma once

// Opening a file with its default application and showing files in the file manager, each inside
// security-scoped access to the paths through the access passed in. Only local files are ever handed to the
// desktop: a path that is not absolute, or an access that resolves to anything but a file URL, is refused.
//
// Stateless; call from the main thread (the desktop's handlers expect it).

#include "platform/FileWorkspace.h"
#include "product/BuildTarget.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace tulvo {

class SecurityScopedFileAccess;

namespace FinderReveal {

// Opens the file or folder with the desktop's default handler; false when it was refused or not
// accepted.
bool open(const SecurityScopedFileAccess& access, const QString& path, FileWorkspace& workspace);
// Hands a URL to the default handler only when it is a local file URL.
bool openURL(const QUrl& url, FileWorkspace& workspace);

// Shows the files selected in the file manager. Without a file manager that answers, opens the
// folders that hold them instead, each folder once, in order. An empty list does nothing.
void select(const SecurityScopedFileAccess& access, const std::vector<QString>& paths,
            FileWorkspace& workspace);
void select(const SecurityScopedFileAccess& access, const QString& path, FileWorkspace& workspace);

// Whether the enclosing folders of a file may be offered for opening: not in the sandboxed channel,
// where those folders are outside the files the program was given.
bool canOpenAncestors(const BuildTarget& target);
bool canOpenAncestors();

} // namespace FinderReveal

} // namespace tulvo
