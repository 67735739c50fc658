#pragma once

// What the desktop does with files for us: open one with its default application, and show files
// selected in the file manager. The real workspace asks the desktop (the default-handler lookup and
// the file manager's D-Bus interface); tests put a recording double in its place.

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

    // The desktop's workspace.
    static FileWorkspace& desktop();

protected:
    FileWorkspace() = default;
    FileWorkspace(const FileWorkspace&) = default;
    FileWorkspace& operator=(const FileWorkspace&) = default;
};

// The freedesktop.org file manager interface that selects files in a file manager window.
class DesktopFileWorkspace final : public FileWorkspace {
public:
    static constexpr auto fileManagerService = u"org.freedesktop.FileManager1";
    static constexpr auto fileManagerPath = u"/org/freedesktop/FileManager1";
    static constexpr auto fileManagerInterface = u"org.freedesktop.FileManager1";
    // How long a file manager may take to answer before the reveal falls back to opening folders.
    static constexpr int fileManagerTimeoutMilliseconds = 3000;

    bool openWithDefaultApplication(const QUrl& fileURL) override;
    bool showItemsInFileManager(const std::vector<QUrl>& fileURLs) override;
};

} // namespace tulvo
