#include "editor/InlineFieldLines.h"

#include "annotation/AnnotationFonts.h"

#include <algorithm>

namespace tulvo::editor {

InlineFieldLines InlineFieldLines::of(const QString& fontName, double fontSize, double zoom,
                                      double headroomRatio)
{
    const annotation::AnnotationFonts::LineMetrics metrics =
        annotation::AnnotationFonts::lineMetrics(fontName);
    const double scale = annotation::AnnotationFonts::scale(fontSize * zoom);
    InlineFieldLines lines;
    lines.lineHeight = metrics.lineHeight() * scale;
    lines.ascent = metrics.ascent * scale;
    lines.headroom = headroomRatio * lines.lineHeight;
    return lines;
}

double InlineFieldLines::frameHeight(int lines) const
{
    return double(std::max(lines, 1)) * lineAdvance() + kVerticalInset;
}

} // namespace tulvo::editor
