#pragma once

// The desktop's file workspace: files open with the default-handler lookup, and are shown through the
// freedesktop.org file manager interface on the session bus, which selects them in a file manager
// window.

#include "platform/FileWorkspace.h"

namespace tulvo {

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
