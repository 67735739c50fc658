#pragma once

// The size a document pin opens at, by the file's extension: slides wide, spreadsheets a little
// less so, fonts and 3D scenes square, any other document a portrait page.
//
// Pure; any thread.

#include <QSizeF>
#include <QString>

namespace tulvo::PinnedDocumentStickerMetrics {

inline constexpr QSizeF kSlidesSize{800, 500};
inline constexpr QSizeF kSpreadsheetSize{760, 520};
inline constexpr QSizeF kSquareSize{520, 520};
inline constexpr QSizeF kPageSize{620, 800};

// By the extension without its dot, in any case; the empty extension gives the page size.
QSizeF initialSize(const QString& extension);
// The same for the extension of a path.
QSizeF initialSizeForPath(const QString& path);

} // namespace tulvo::PinnedDocumentStickerMetrics
