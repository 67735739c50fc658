#include "annotation/ElementBounds.h"

#include "annotation/AnnotationFonts.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace tulvo::annotation::ElementBounds {

namespace {

// A text is never narrower than this many font sizes, so an empty or one-letter text can still be
// grabbed.
constexpr double kMinimumWidthRatio = 0.6;
// Space between neighbouring lines, in line heights.
constexpr double kLineGapRatio = 0.25;

} // namespace

double lineHeight(double fontSize)
{
    return AnnotationFonts::lineMetrics(AnnotationFonts::helvetica).lineHeight() *
           AnnotationFonts::scale(fontSize);
}

Size textSize(const QString& text, double fontSize)
{
    const QFontMetricsF metrics(AnnotationFonts::font(AnnotationFonts::helvetica));
    const double scale = AnnotationFonts::scale(fontSize);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest =
            std::max(widest, metrics.horizontalAdvance(line.isEmpty() ? QStringLiteral(" ") : line) * scale);
    const double height = lineHeight(fontSize);
    const auto count = static_cast<double>(lines.size());
    return {std::max(widest, kMinimumWidthRatio * fontSize),
            height * count + kLineGapRatio * height * (count - 1)};
}

} // namespace tulvo::annotation::ElementBounds
