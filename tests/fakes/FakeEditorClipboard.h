#pragma once

// A clipboard for the annotation editor's tests: the change count, image and file a test sets, and
// every text the editor wrote. `refusesWrites` makes writes fail.

#include "editor/EditorClipboard.h"

#include <QStringList>

namespace tulvo {

class FakeEditorClipboard final : public editor::EditorClipboard {
public:
    std::int64_t changeCount() const override { return count; }
    std::optional<QString> imageFilePath() const override { return filePath; }
    std::optional<QByteArray> imageData() const override { return image; }
    bool writeOwnText(const QString& text) override
    {
        if (refusesWrites) return false;
        written.push_back(text);
        ++count;
        return true;
    }

    // Something else was copied.
    void externalChange() { ++count; }

    std::int64_t count = 1;
    std::optional<QString> filePath;
    std::optional<QByteArray> image;
    bool refusesWrites = false;
    QStringList written;
};

} // namespace tulvo
