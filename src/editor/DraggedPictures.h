#pragma once

// What a drag carries, seen as a clipboard: the first local image file it names, and the picture
// bytes it holds (PNG first). Read only; nothing is written to a drag. Main thread, while the drop
// event lasts.

#include "editor/EditorClipboard.h"

#include <QImage>

#include <optional>

class QMimeData;

namespace tulvo::editor {

class DraggedPictures final : public EditorClipboard {
public:
    explicit DraggedPictures(const QMimeData& data) : m_data(data) {}

    std::int64_t changeCount() const override { return 0; }
    std::optional<QString> imageFilePath() const override;
    std::optional<QByteArray> imageData() const override;
    bool writeOwnText(const QString&) override { return false; }

    // A picture handed over as an image object rather than bytes.
    std::optional<QImage> imageObject() const;

private:
    const QMimeData& m_data;
};

} // namespace tulvo::editor
