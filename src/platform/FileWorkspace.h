#pragma once

// What the desktop does with files for us: open one with its default application, and show files
// selected in the file manager. The application hands the real one (DesktopFileWorkspace) to whoever
// needs it; tests put a recording double in its place.

#include <QString>
#include <QUrl>

#include <vector>

namespace tulvo {

class FileWorkspace {
public:
    virtual ~FileWorkspace() = default;

    // Hands a local file or folder to the desktop's default handler; false when it did not accept it.
    virtual bool openWithDefaultApplication(const QUrl& fileURL) = 0;
    // Asks the file manager to show the files selected; false when no file manager answered.
    virtual bool showItemsInFileManager(const std::vector<QUrl>& fileURLs) = 0;

protected:
    FileWorkspace() = default;
    FileWorkspace(const FileWorkspace&) = default;
    FileWorkspace& operator=(const FileWorkspace&) = default;
};

} // namespace tulvo
