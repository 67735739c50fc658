#pragma once

// The size a PDF pin opens at: half the visible width (at most 640), as tall as the first page's
// proportions ask (at most 85 % of the visible height); a first page that cannot be read counts as
// 1.3 times as tall as wide.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tulvo {

class SecurityScopedFileAccess;

namespace PinnedPdfStickerMetrics {

inline constexpr double widthShare = 0.5;
inline constexpr double maxWidth = 640;
inline constexpr double heightShare = 0.85;
inline constexpr double fallbackAspect = 1.3;

QSizeF initialSize(std::optional<QSizeF> firstPagePoints, const QRectF& visibleFrame);
// The first page's size in points; none when the file is no PDF that can be read. Reads the file.
std::optional<QSizeF> firstPageSize(const QString& path, const SecurityScopedFileAccess* access);

} // namespace PinnedPdfStickerMetrics

} // namespace tulvo
