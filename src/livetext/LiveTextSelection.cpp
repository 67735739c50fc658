#include "livetext/LiveTextSelection.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace tulvo::live_text_selection_detail {

// Rectangles that touch only along an edge do not overlap.
bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// The UTF-16 offsets at which the text's characters (grapheme clusters) begin, plus its length.
std::vector<qsizetype> characterBoundaries(const QString& text)
{
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype position = 0; position != -1; position = finder.toNextBoundary())
        boundaries.push_back(position);
    if (boundaries.empty() || boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

bool isBlank(QChar c)
{
    return c.isSpace();
}

} // namespace tulvo::live_text_selection_detail

namespace tulvo::LiveTextSelection {

std::vector<LiveTextSpan> spans(const ImageAnalysis& analysis, const QRectF& unitRect)
{
    std::vector<LiveTextSpan> result;
    const QRectF rect = unitRect.normalized();
    if (rect.isEmpty()) return result;

    for (std::size_t index = 0; index < analysis.lines.size(); ++index) {
        const RecognizedLine& line = analysis.lines[index];
        const QRectF box = line.normalizedBox.normalized();
        if (line.text.isEmpty() || !live_text_selection_detail::overlaps(box, rect)) continue;
        const auto boundaries = live_text_selection_detail::characterBoundaries(line.text);
        const auto count = static_cast<double>(boundaries.size() - 1);
        qsizetype first = -1;
        qsizetype last = -1; // character indexes into boundaries
        for (std::size_t character = 0; character + 1 < boundaries.size(); ++character) {
            const double centre = box.left() + box.width() * (static_cast<double>(character) + 0.5) / count;
            if (centre < rect.left() || centre > rect.right()) continue;
            if (first < 0) first = static_cast<qsizetype>(character);
            last = static_cast<qsizetype>(character);
        }
        if (first < 0) continue;
        // Blanks at either end of the part are not worth copying.
        while (first <= last && live_text_selection_detail::isBlank(line.text.at(boundaries[first])))
            ++first;
        while (last >= first && live_text_selection_detail::isBlank(line.text.at(boundaries[last])))
            --last;
        if (first > last) continue;
        const qsizetype start = boundaries[first];
        const qsizetype end = boundaries[last + 1];
        const double left = box.left() + box.width() * static_cast<double>(first) / count;
        const double right = box.left() + box.width() * static_cast<double>(last + 1) / count;
        result.push_back({LiveTextSpan::Source::line, index, start, end - start,
                          QRectF(QPointF(left, box.top()), QPointF(right, box.bottom()))});
    }
    for (std::size_t index = 0; index < analysis.codes.size(); ++index) {
        const DetectedCode& code = analysis.codes[index];
        const QRectF box = code.normalizedBox.normalized();
        if (code.text.isEmpty() || !live_text_selection_detail::overlaps(box, rect)) continue;
        result.push_back({LiveTextSpan::Source::code, index, 0, code.text.size(), box});
    }
    return result;
}

QString text(const ImageAnalysis& analysis, const std::vector<LiveTextSpan>& spans)
{
    QStringList parts;
    for (const LiveTextSpan& span : spans) {
        const QString* whole = nullptr;
        if (span.source == LiveTextSpan::Source::line && span.index < analysis.lines.size())
            whole = &analysis.lines[span.index].text;
        else if (span.source == LiveTextSpan::Source::code && span.index < analysis.codes.size())
            whole = &analysis.codes[span.index].text;
        if (!whole || span.start < 0 || span.length <= 0 || span.start + span.length > whole->size())
            continue;
        parts.append(whole->mid(span.start, span.length));
    }
    return parts.join(u'\n');
}

std::vector<LiveTextSpan> all(const ImageAnalysis& analysis)
{
    std::vector<LiveTextSpan> result;
    for (std::size_t index = 0; index < analysis.lines.size(); ++index) {
        const RecognizedLine& line = analysis.lines[index];
        if (line.text.trimmed().isEmpty()) continue;
        result.push_back(
            {LiveTextSpan::Source::line, index, 0, line.text.size(), line.normalizedBox.normalized()});
    }
    for (std::size_t index = 0; index < analysis.codes.size(); ++index) {
        const DetectedCode& code = analysis.codes[index];
        if (code.text.isEmpty()) continue;
        result.push_back(
            {LiveTextSpan::Source::code, index, 0, code.text.size(), code.normalizedBox.normalized()});
    }
    return result;
}

} // namespace tulvo::LiveTextSelection
