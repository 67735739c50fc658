#include "pinpdf/PinnedPdfStickerMetrics.h"

#include "pinpdf/PinnedPdfDocument.h"

#include <algorithm>

namespace tulvo::PinnedPdfStickerMetrics {

QSizeF initialSize(std::optional<QSizeF> firstPagePoints, const QRectF& visibleFrame)
{
    const double aspect = firstPagePoints && firstPagePoints->width() > 0
                              ? firstPagePoints->height() / firstPagePoints->width()
                              : fallbackAspect;
    const double width = std::min(widthShare * visibleFrame.width(), maxWidth);
    return {width, std::min(aspect * width, heightShare * visibleFrame.height())};
}

std::optional<QSizeF> firstPageSize(const QString& path, const SecurityScopedFileAccess* access)
{
    const PinnedPdfDocument::Opened document = PinnedPdfDocument::open(path, access);
    if (!document || (*document)->pageSizes().empty()) return std::nullopt;
    return (*document)->pageSizes().front();
}

} // namespace tulvo::PinnedPdfStickerMetrics
