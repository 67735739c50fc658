#include "previews/LoadedFileInfo.h"

#include "core/UTI.h"
#include "files/FileMetadata.h"
#include "media/VideoThumbnailMaker.h"
#include "quicklook/QuickLookThumbnail.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/PlaybackTransportBar.h"

#include <QFileInfo>

#include <cmath>

namespace tulvo::FileInfoLoading {

std::optional<QString> withPlayTime(std::optional<QString> meta, std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return meta;
    const QString playTime = durationString(*seconds);
    if (!meta) return playTime;
    return *meta + QString::fromUtf16(FileMetadata::separator) + playTime;
}

bool isVideoPath(const QString& path)
{
    return UTI::isVideoFileExtension(QFileInfo(path).suffix());
}

LoadedFileInfo load(const QString& path, const SecurityScopedFileAccess& access, const Localizer& texts,
                    int iconPixel, const DurationReader& duration)
{
    LoadedFileInfo info;
    // The icon goes by the name and the kind of item, read before the access is opened.
    info.icon = QuickLookThumbnail::fileIcon(path, iconPixel);
    info.meta = FileMetadata::describe(access, path, texts);
    if (!isVideoPath(path)) return info;
    const std::optional<double> seconds = access.withAccess(
        {path}, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) -> std::optional<double> {
            const QUrl url = accesses.empty() ? QUrl::fromLocalFile(path) : accesses.front().url;
            if (!url.isLocalFile()) return std::nullopt;
            const QString local = url.toLocalFile();
            return duration ? duration(local) : VideoThumbnailMaker::durationSeconds(local);
        });
    info.meta = withPlayTime(std::move(info.meta), seconds);
    return info;
}

} // namespace tulvo::FileInfoLoading
