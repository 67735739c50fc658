#include "translation/TextBlockRuns.h"

#include "translation/ListMarker.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace text_block_runs_detail {

// Blocks overlapping by up to this many line heights still continue one another.
constexpr double kAllowedOverlapRatio = 0.5;

bool continues(const TextBlock& a, const TextBlock& b, const TextBlockRuns::Tolerances& t)
{
    const QRectF above = a.pixelBox.normalized();
    const QRectF below = b.pixelBox.normalized();
    const double h = std::min(a.lineHeight, b.lineHeight);
    if (!(h > 0)) return false;
    const double overlap = std::min(above.right(), below.right()) - std::max(above.left(), below.left());
    if (!(overlap >= t.columnOverlapRatio * std::min(above.width(), below.width()))) return false;
    const double gap = below.top() - above.bottom();
    if (!(gap >= -kAllowedOverlapRatio * h && gap <= t.verticalGapRatio * h)) return false;
    if (!(std::max(a.lineHeight, b.lineHeight) / h <= t.lineHeightRatio)) return false;
    return std::abs(below.left() - above.left()) <= t.leftEdgeRatio * h;
}

QString render(const std::vector<TextBlock>& blocks, const QStringList* replacements)
{
    QStringList lines;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TextBlock& block = blocks[i];
        if (i > 0) {
            const TextBlock& previous = blocks[i - 1];
            const double gap = block.pixelBox.normalized().top() - previous.pixelBox.normalized().bottom();
            const double h = std::min(block.lineHeight, previous.lineHeight);
            // Line heights up to a pixel (ready text has none) count as one pixel.
            const double threshold =
                h <= 1 ? TextBlockLayoutText::paragraphGapRatio : TextBlockLayoutText::paragraphGapRatio * h;
            if (gap > threshold) lines.push_back(QString());
        }
        const auto index = static_cast<qsizetype>(i);
        const QString body =
            replacements && index < replacements->size() ? (*replacements)[index] : block.translatableText();
        const QString indent = TextBlockLayoutText::indentUnit.repeated(std::max(block.indentLevel, 0));
        const bool hasMarker = block.marker && !block.marker->isEmpty();
        lines.push_back(indent + (hasMarker ? ListMarker::prefix(*block.marker, body) : body));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace text_block_runs_detail

namespace TextBlockRuns {

std::vector<Run> group(const std::vector<TextBlock>& blocks, const Tolerances& tolerances)
{
    if (blocks.empty()) return {};
    std::vector<Run> runs{{0}};
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const int next = static_cast<int>(i + 1);
        if (text_block_runs_detail::continues(blocks[i], blocks[i + 1], tolerances))
            runs.back().push_back(next);
        else
            runs.push_back({next});
    }
    return runs;
}

QRectF box(const Run& run, const std::vector<TextBlock>& blocks)
{
    std::optional<QRectF> united;
    for (const int index : run) {
        if (index < 0 || static_cast<std::size_t>(index) >= blocks.size()) continue;
        const QRectF box = blocks[static_cast<std::size_t>(index)].pixelBox.normalized();
        // QRectF::united would pass over a box without area; a run's box holds every block's.
        if (!united) {
            united = box;
            continue;
        }
        const double left = std::min(united->left(), box.left());
        const double top = std::min(united->top(), box.top());
        const double right = std::max(united->right(), box.right());
        const double bottom = std::max(united->bottom(), box.bottom());
        united = QRectF(left, top, right - left, bottom - top);
    }
    return united.value_or(QRectF());
}

} // namespace TextBlockRuns

namespace TextBlockLayoutText {

QString render(const std::vector<TextBlock>& blocks)
{
    return text_block_runs_detail::render(blocks, nullptr);
}

QString render(const std::vector<TextBlock>& blocks, const QStringList& translations)
{
    return text_block_runs_detail::render(blocks, &translations);
}

} // namespace TextBlockLayoutText

} // namespace tulvo
