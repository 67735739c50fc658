#include "files/FileMetadata.h"

#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace tulvo::FileMetadata {

std::optional<QString> describe(const SecurityScopedFileAccess& access, const QString& path,
                                const Localizer& texts)
{
    if (path.isEmpty()) return std::nullopt;
    return access.withAccess(
        {path}, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) -> std::optional<QString> {
            const QUrl url = accesses.empty() ? QUrl::fromLocalFile(path) : accesses.front().url;
            if (!url.isLocalFile()) return std::nullopt;
            const QFileInfo info(url.toLocalFile());
            if (!info.exists()) return std::nullopt;

            QStringList parts;
            if (info.isDir()) {
                parts << texts.text(QStringLiteral("files.folder"));
            } else {
                parts << localizedByteCount(texts, info.size());
            }
            // The name's own extension, also for folders such as packages; a leading dot is part of
            // a hidden file's name, not an extension.
            const QString name = info.fileName();
            const qsizetype dot = name.lastIndexOf(u'.');
            if (dot > 0 && dot + 1 < name.size()) parts << name.mid(dot + 1).toUpper();
            const QDateTime modified = info.lastModified();
            if (modified.isValid()) {
                const QLocale locale;
                parts << locale.toString(modified.date(), QLocale::ShortFormat) + u", "_qs +
                             locale.toString(modified.time(), QLocale::ShortFormat);
            }
            if (parts.isEmpty()) return std::nullopt;
            return parts.join(QString::fromUtf16(separator));
        });
}

} // namespace tulvo::FileMetadata
