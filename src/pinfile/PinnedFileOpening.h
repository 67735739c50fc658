#pragma once

// What a double-click on a file, audio or document pin does: it opens the file with the desktop's
// default application, except when that would run a program. A clip can carry any file, and on this
// desktop the default handler of an executable file or a desktop entry starts it: such a file is
// shown selected in the file manager instead.
//
// Main thread (the desktop's handlers expect it); the check itself runs on any thread.

#include <QString>

namespace tulvo {

class FileWorkspace;
class SecurityScopedFileAccess;

namespace PinnedFileOpening {

enum class Outcome { opened, revealed, refused };

// A regular file with an execute permission, a desktop entry (by name or by content) or a file whose
// content is an executable program (ELF, Windows programs), which a default handler would run.
bool startsAProgram(const QString& path);

// Opens `path` with its default application, or reveals it in the file manager when it starts a
// program. `refused` when the desktop did not take it or the path is not absolute.
Outcome open(const SecurityScopedFileAccess& access, const QString& path, FileWorkspace& workspace);

} // namespace PinnedFileOpening

} // namespace tulvo
