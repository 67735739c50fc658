#pragma once

// The temporary files of dragged-out images. They live in one folder of this user's own
// ("tulvo-drag" under $XDG_RUNTIME_DIR, else under the cache folder), which only the user may enter
// (0700); each drag gets a new folder in it (mkdtemp, 0700) and each file is created new (0600,
// never through a link). Folders are removed when their drag is over, and whatever an earlier run
// left behind is removed when the panel starts.
//
// Thread-safe: it keeps no state besides the root, so files may be written on any thread.

#include "core/NameTable.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

namespace tulvo {

// Why a dragged image got no temporary file.
enum class DragFileError {
    invalidName,       // not a plain file name
    folderUnavailable, // the drag folder could not be made or made private
    foreignFolder,     // the drag folder is not a real folder of this user
    fileNotWritten,    // the file's own folder, or the file, could not be made or written
};

inline constexpr auto kDragFileErrorNames = makeNameTable<DragFileError>({
    {DragFileError::invalidName, u"invalidName"},
    {DragFileError::folderUnavailable, u"folderUnavailable"},
    {DragFileError::foreignFolder, u"foreignFolder"},
    {DragFileError::fileNotWritten, u"fileNotWritten"},
});
constexpr const auto& nameTable(std::type_identity<DragFileError>)
{
    return kDragFileErrorNames;
}

class DragTempFiles {
public:
    // The folder the drag folder is made in: $XDG_RUNTIME_DIR when it names an existing folder,
    // else the application's cache folder.
    static QString defaultRoot();

    // `root` holds the drag folder; it is made when missing.
    explicit DragTempFiles(QString root);

    // The folder of all drag folders.
    const QString& folder() const { return m_folder; }

    // Writes `data` as a new file named `name` in a new private folder; returns the file's path.
    // The name must be a plain file name (no separators, not "." or ".."), as suggestedName makes.
    std::expected<QString, DragFileError> write(const QString& name, const QByteArray& data) const;

    // Removes one drag folder (a folder that write made) with its files; anything else is left
    // alone.
    void remove(const QString& dragFolder) const;
    // Removes every drag folder, as left by an earlier run.
    void removeAll() const;

private:
    // Makes the drag folder or checks the existing one: a real folder of this user, mode 0700.
    std::expected<void, DragFileError> ensureFolder() const;

    QString m_folder;
};

} // namespace tulvo
