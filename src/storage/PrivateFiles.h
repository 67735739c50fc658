#pragma once

// The history is the user's alone: its folders are made 0700 and its files 0600, and ones left
// with wider modes (by an older version, or by hand) are narrowed when the history opens. Narrowing
// only takes permissions away: what the user made read-only stays read-only.
//
// Modes are only ever changed through a descriptor opened with O_NOFOLLOW: a symbolic link in the
// place of a folder or file is left alone, and so is whatever it points to.

#include <QString>

#include <expected>

namespace tulvo {

class PrivateFiles {
public:
    static constexpr unsigned kFolderMode = 0700;
    static constexpr unsigned kFileMode = 0600;

    enum class Outcome {
        privateNow,   // it is ours alone (it was, or its mode was narrowed)
        absent,       // nothing there, and nothing was to be made
        symbolicLink, // a link stands there: it was not followed and nothing was changed
        notOurs,      // something else stands there (another kind of file, or another user's)
    };

    // Makes the folder 0700 when it is missing (its parent must exist), otherwise narrows the mode
    // of the folder found there. Fails with the errno of the step that failed.
    static std::expected<Outcome, int> folder(const QString& path);

    // Narrows the mode of the regular file at `path` to 0600; with `create`, a missing file is
    // made empty with that mode first. Fails with the errno of the step that failed.
    static std::expected<Outcome, int> file(const QString& path, bool create);

    // The database file (made when missing, so SQLite's journal and shared-memory files, which
    // take its mode, are private too) and those journal files where they already exist.
    static std::expected<void, int> databaseFiles(const QString& databasePath);
};

} // namespace tulvo
