#pragma once

// Fitting a text into a few lines as a word-wrapped label lays it out: what does not fit is cut at
// the end of the last line with an ellipsis. Shared by the labels that show at most N lines of a
// longer text (a link preview's title and text, a translation history row).

#include <QFont>
#include <QString>

namespace tulvo::LineClamp {

// Where a line may break: between words only (a word longer than the line runs over it, as a
// word-wrapped QLabel does), or between words and, for a word longer than the line, anywhere.
enum class Wrap { atWords, anywhere };

// The ellipsis that ends a cut text.
inline constexpr QChar kEllipsis = QChar(0x2026);

// `text` as it shows in at most `maximumLines` lines of `width` pixels in `font`: the text itself
// when it fits; else its lines up to the last one whole, and the last one cut short enough to end
// with an ellipsis (a prefix of the text, then the ellipsis). Line feeds break lines as they do in a
// label. A width or line count of zero or less leaves the text as it is.
QString clamped(const QString& text, const QFont& font, double width, int maximumLines, Wrap wrap);

} // namespace tulvo::LineClamp
