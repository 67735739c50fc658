#pragma once

// The open and save dialogs the panel shows, as a seam: the application shows real dialogs over the
// panel; tests answer with preset paths.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tulvo {

struct FileDialogRequest {
    QString title;
    QString suggestedName;     // save dialogs: the file name offered
    QString directory;         // where the dialog starts; empty: the last folder used
    QStringList nameFilters;   // "Snippets (*.json)"
    bool chooseFolder = false; // pick a folder instead of a file
};

// Shows the panel's save (`save` true) or open dialog and answers with the chosen path or none,
// keeping the panel up under it (ClipFileSaving does it for the panel's components).
using ShowFileDialog = std::function<void(bool save, const FileDialogRequest& request,
                                          std::function<void(std::optional<QString>)> done)>;

class PanelFileDialogs {
public:
    virtual ~PanelFileDialogs() = default;
    // The chosen path, or none when the user cancelled. The answer comes later, on the main thread.
    virtual void save(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) = 0;
    virtual void open(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) = 0;
};

} // namespace tulvo
