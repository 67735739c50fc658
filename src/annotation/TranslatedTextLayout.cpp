#include "annotation/TranslatedTextLayout.h"

#include "annotation/AnnotationFonts.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tulvo::annotation::TranslatedTextLayout {

namespace {

// Steps of the shrinking search, and what counts as fitting (a rounding's worth of room).
constexpr double kSizeStep = 0.5;
constexpr double kSlack = 0.5;
constexpr double kCJKSizeRatio = 0.82;
constexpr double kSizeRatio = 0.78;
constexpr double kMinimumTextWidth = 1;

// The text width inside a box of `width`.
double textWidth(double width, double fontSize)
{
    return std::max(width - 2 * paddingRatio * fontSize, kMinimumTextWidth);
}

// Line breaks of any kind become the layout's own line separator: the layout sets one paragraph.
// A break that ends the text ends its last line and opens no empty one below it.
QString withLineSeparators(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const QChar breakCharacter : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)})
        result.replace(breakCharacter, QChar::LineSeparator);
    if (result.endsWith(QChar::LineSeparator)) result.chop(1);
    return result;
}

// The left edge of a result box of `width`: where the source box starts, or moved left so that it
// ends at the room's right edge, but not past the room's left edge.
double leftEdge(double width, const Rect& source, double minLeft, double maxRight)
{
    if (source.minX() + width <= maxRight + kSlack) return source.minX();
    return std::max(maxRight - width, minLeft);
}

} // namespace

Space Space::none(const Rect& box)
{
    const Rect standard = box.standardized();
    return {standard.minY(), standard.maxY(), standard.minX(), standard.maxX()};
}

Space Space::below(const Rect& box, double maxBottom)
{
    const Rect standard = box.standardized();
    return {standard.minY(), std::max(standard.maxY(), maxBottom), standard.minX(), standard.maxX()};
}

std::unique_ptr<QTextLayout> typeset(const QString& text, double width, double fontSize,
                                     double extraLineSpacing)
{
    const double scale = AnnotationFonts::scale(fontSize);
    const AnnotationFonts::LineMetrics metrics = AnnotationFonts::lineMetrics(fontName);
    const double lineWidth = textWidth(width, fontSize) / scale;
    const double pitch =
        metrics.lineHeight() + (lineGapRatio * fontSize + std::max(extraLineSpacing, 0.0)) / scale;

    auto layout = std::make_unique<QTextLayout>(withLineSeparators(text), AnnotationFonts::font(fontName));
    QTextOption option;
    // Words go whole to the next line; a word longer than the line is broken where it must.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int index = 0;; ++index) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        // Lines are pitched by the face's own line height; Qt's line box is taller, so the line is
        // placed to put its baseline one ascent below the top of its pitch.
        line.setPosition({0, index * pitch + metrics.ascent - line.ascent()});
    }
    layout->endLayout();
    return layout;
}

int lineCount(const QString& text, double width, double fontSize)
{
    if (text.isEmpty()) return 0;
    return typeset(text, width, fontSize)->lineCount();
}

double requiredHeight(const QString& text, double width, double fontSize)
{
    const int lines = lineCount(text, width, fontSize);
    const double lineHeight =
        AnnotationFonts::lineMetrics(fontName).lineHeight() * AnnotationFonts::scale(fontSize);
    const double textHeight = lines > 0 ? lines * lineHeight + (lines - 1) * lineGapRatio * fontSize : 0;
    return std::ceil(textHeight) + 2 * verticalPaddingRatio * fontSize;
}

double extraLineSpacing(const QString& text, double width, double fontSize, double height)
{
    const double required = requiredHeight(text, width, fontSize);
    if (!(height > required + 1)) return 0;
    const int lines = lineCount(text, width, fontSize);
    if (lines <= 1) return 0;
    return std::min(maxExtraLineSpacingRatio * fontSize, (height - required) / (lines - 1));
}

double startingFontSize(double lineHeight, bool isCJK)
{
    return std::max(lineHeight * (isCJK ? kCJKSizeRatio : kSizeRatio), minimumFontSize);
}

std::optional<Fit> fit(const QString& text, const Rect& box, double startingFontSize, const Space& space)
{
    // The search steps down from the starting size; from an infinite one it would never arrive.
    if (!std::isfinite(startingFontSize)) return std::nullopt;
    const Rect source = box.standardized();
    if (text.isEmpty() || !(source.width() > 0)) return Fit{startingFontSize, source, false};

    // The room always holds the source box.
    const double maxBottom = std::max(space.maxBottom, source.maxY());
    const double minLeft = std::min(space.minLeft, source.minX());
    const double maxRight = std::max(space.maxRight, source.maxX());
    const double topLimit = std::min(space.minTop, source.minY());
    const double smallest = std::max(minimumShrink * startingFontSize, minimumFontSize);

    std::vector<double> widths{source.width()};
    if (maxRight - source.minX() > widths.back() + kSlack) widths.push_back(maxRight - source.minX());
    if (maxRight - minLeft > widths.back() + kSlack) widths.push_back(maxRight - minLeft);
    const auto boxOf = [&](double width, double top, double height) {
        return Rect(leftEdge(width, source, minLeft, maxRight), top, width, height);
    };

    // Largest size first; at each size every width before the size drops.
    if (startingFontSize >= smallest) {
        for (std::int64_t step = 0;; ++step) {
            const double size = startingFontSize - static_cast<double>(step) * kSizeStep;
            if (!(size >= smallest)) break;
            for (const double width : widths) {
                const double needed = std::max(source.height(), requiredHeight(text, width, size));
                if (source.minY() + needed <= maxBottom + kSlack)
                    return Fit{size, boxOf(width, source.minY(), needed), false};
            }
        }
    }
    // At the smallest size the box may also rise, from the bottom of the room up to its top.
    for (const double width : widths) {
        const double needed = std::max(source.height(), requiredHeight(text, width, smallest));
        const double top = maxBottom - needed;
        if (top >= topLimit - kSlack)
            return Fit{smallest, boxOf(width, std::min(top, source.minY()), needed), false};
    }
    const double width = widths.back();
    return Fit{smallest, boxOf(width, source.minY(), std::max(source.height(), maxBottom - source.minY())),
               true};
}

} // namespace tulvo::annotation::TranslatedTextLayout
