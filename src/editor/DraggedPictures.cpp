#include "editor/DraggedPictures.h"

#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace tulvo::editor {

std::optional<QString> DraggedPictures::imageFilePath() const
{
    if (!m_data.hasUrls()) return std::nullopt;
    const QMimeDatabase types;
    for (const QUrl& url : m_data.urls()) {
        if (!url.isLocalFile()) continue;
        // Judged by the name alone: the file is only opened, carefully, when it is dropped.
        const QString path = url.toLocalFile();
        if (types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                .name()
                .startsWith(QStringLiteral("image/")))
            return path;
    }
    return std::nullopt;
}

std::optional<QByteArray> DraggedPictures::imageData() const
{
    if (m_data.hasFormat(QStringLiteral("image/png"))) return m_data.data(QStringLiteral("image/png"));
    for (const QString& format : m_data.formats())
        if (format.startsWith(QStringLiteral("image/"))) {
            const QByteArray bytes = m_data.data(format);
            if (!bytes.isEmpty()) return bytes;
        }
    return std::nullopt;
}

std::optional<QImage> DraggedPictures::imageObject() const
{
    if (!m_data.hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(m_data.imageData());
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace tulvo::editor
