#pragma once

// Saving clips to files from the panel, and the one road every open and save dialog of the panel
// takes. A clip that holds data (an image, a rich text, a text) is written as one file where the user
// chooses; a clip that names files on disk has them copied: one file to a chosen name, several into a
// chosen folder, each under a free name there.
//
// Writes never leave a half-written or lost file behind: data and copies are written to a temporary
// file beside the destination and renamed into place, so a failure keeps whatever was there before;
// a destination that is the source itself (under any path) gets a free name beside it instead.
//
// Main thread: the dialogs answer there, and the writes run there inside the dialog's answer. The
// window flag savePanelOpen is true from the moment a dialog is asked for until its answer arrives.

#include "core/NameTable.h"
#include "panel/PanelFileDialogs.h"
#include "panel/PanelPublisher.h"
#include "panel/PanelState.h"
#include "panel/PanelToasts.h"
#include "panel/PreviewFileExport.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Lifetime;

// Why a clip could not be saved to a file.
enum class FileSaveError {
    sourceMissing,          // the file to copy is no longer there
    copyIntoItself,         // a folder would be copied into itself
    destinationHoldsSource, // replacing the destination would take the source with it
    folderInTheWay,         // a folder stands where the file would go
    writeFailed,            // writing, copying or renaming failed
};

inline constexpr auto kFileSaveErrorNames = makeNameTable<FileSaveError>({
    {FileSaveError::sourceMissing, u"sourceMissing"},
    {FileSaveError::copyIntoItself, u"copyIntoItself"},
    {FileSaveError::destinationHoldsSource, u"destinationHoldsSource"},
    {FileSaveError::folderInTheWay, u"folderInTheWay"},
    {FileSaveError::writeFailed, u"writeFailed"},
});
constexpr const auto& nameTable(std::type_identity<FileSaveError>)
{
    return kFileSaveErrorNames;
}

struct FileSaveFailure {
    FileSaveError error = FileSaveError::writeFailed;
    int code = 0; // errno of a failed copy or rename; 0 where there is none

    bool operator==(const FileSaveFailure&) const = default;
    // "<error>" or "<error> errno=<code>", for the log.
    QString description() const;
};

class ClipFileSaving {
public:
    using Answer = std::function<void(std::optional<QString>)>;

    // `dialogs` may be null: every dialog then answers as cancelled.
    ClipFileSaving(PanelState& state, PanelPublisher& publisher, PanelToasts& toasts,
                   std::shared_ptr<PanelFileDialogs> dialogs, const Lifetime& lifetime);

    // Shows a save or open dialog over the panel. savePanelOpen is cleared before `done` runs; an
    // answer that arrives after the owner has ended is dropped.
    void beginSaveDialog(const FileDialogRequest& request, Answer done);
    void beginOpenDialog(const FileDialogRequest& request, Answer done);

    // Asks where to write the bytes (suggesting their file name) and writes them there.
    void presentDataSavePanel(const PreviewDataFileExport& data);
    // Asks where to copy the files: one file to a chosen name, two or more into a chosen folder.
    void presentFileCopyPanel(const std::vector<QString>& paths);

    // The file operations behind the dialogs, usable on their own; any thread. Each gives the path
    // written (the list of them), or what failed.
    //
    // Writes the bytes to `path`, replacing what is there only once all of them are written.
    static std::expected<QString, FileSaveFailure> writeData(const QByteArray& data, const QString& path);
    // Copies `source` to `destination`, replacing a file there; when `destination` is the source
    // itself, the copy goes to a free name beside it.
    static std::expected<QString, FileSaveFailure> copyFile(const QString& source,
                                                            const QString& destination);
    // Copies each source into `folder` under its own name, or the first free "name 2.ext",
    // "name 3.ext"...; stops at the first failure, keeping the copies made before it.
    static std::expected<std::vector<QString>, FileSaveFailure> copyFiles(const std::vector<QString>& sources,
                                                                          const QString& folder);

    // The name filter offered for an extension: "PNG image (*.png)" when the type is known, none
    // otherwise (no restriction).
    static QStringList nameFiltersFor(const QString& extension);

private:
    void beginDialog(bool save, const FileDialogRequest& request, Answer done);
    void setSavePanelOpen(bool open);

    PanelState& m_state;
    PanelPublisher& m_publisher;
    PanelToasts& m_toasts;
    std::shared_ptr<PanelFileDialogs> m_dialogs;
    const Lifetime& m_lifetime;
};

} // namespace tulvo
