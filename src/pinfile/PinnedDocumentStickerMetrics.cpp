#include "pinfile/PinnedDocumentStickerMetrics.h"

#include <QFileInfo>
#include <QSet>

namespace tulvo {

QSizeF PinnedDocumentStickerMetrics::initialSize(const QString& extension)
{
    static const QSet<QString> slides{u"ppt"_qs, u"pptx"_qs, u"pps"_qs, u"ppsx"_qs, u"key"_qs, u"odp"_qs};
    static const QSet<QString> spreadsheets{u"xls"_qs, u"xlsx"_qs, u"xlsm"_qs, u"numbers"_qs, u"ods"_qs};
    static const QSet<QString> square{u"ttf"_qs, u"otf"_qs, u"ttc"_qs, u"usdz"_qs, u"reality"_qs};
    const QString lower = extension.toLower();
    if (slides.contains(lower)) return kSlidesSize;
    if (spreadsheets.contains(lower)) return kSpreadsheetSize;
    if (square.contains(lower)) return kSquareSize;
    return kPageSize;
}

QSizeF PinnedDocumentStickerMetrics::initialSizeForPath(const QString& path)
{
    return initialSize(QFileInfo(path).suffix());
}

} // namespace tulvo
