#pragma once

// A file workspace that records what it was asked to open or show; the file manager answers or not
// as the test says.

#include "platform/FileWorkspace.h"

#include <QUrl>

#include <vector>

namespace tulvo {

class FakeFileWorkspace final : public FileWorkspace {
public:
    bool openWithDefaultApplication(const QUrl& fileURL) override
    {
        opened.push_back(fileURL);
        return true;
    }
    bool showItemsInFileManager(const std::vector<QUrl>& fileURLs) override
    {
        shown.push_back(fileURLs);
        return fileManagerAnswers;
    }

    bool fileManagerAnswers = true;
    std::vector<QUrl> opened;
    std::vector<std::vector<QUrl>> shown;
};

} // namespace tulvo
