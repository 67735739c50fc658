#pragma once

// Two views of blocks in reading order. TextBlockRuns finds runs of neighbouring blocks that continue
// one another (the paragraphs of one column, the items of one list), so a translation can be laid
// into a whole run's box. TextBlockLayoutText renders blocks as one plain text: a blank line where the
// gap shows a new paragraph, two spaces per indent level, each list item's marker in front of its body,
// either the blocks' own texts or their translations.
//
// Pixel boxes, origin at the top-left corner. Pure functions: callable from any thread.

#include "translation/TextBlockGrouping.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace tulvo {

namespace TextBlockRuns {

struct Tolerances {
    // The largest gap from a block's bottom to the next one's top, in line heights.
    double verticalGapRatio = 0.9;
    // The least horizontal overlap of the two, as a share of the narrower width.
    double columnOverlapRatio = 0.6;
    // The largest ratio of the larger to the smaller line height.
    double lineHeightRatio = 1.35;
    // The largest distance of the two left edges, in line heights.
    double leftEdgeRatio = 0.75;

    bool operator==(const Tolerances&) const = default;
};

// Ascending, consecutive indexes into the blocks.
using Run = std::vector<int>;

// The blocks partitioned into runs of consecutive indexes, each continuing its predecessor; none for
// no blocks.
std::vector<Run> group(const std::vector<TextBlock>& blocks, const Tolerances& tolerances = {});

// The union of the run's standardized block boxes; the null rectangle for an empty run. An index
// outside `blocks` is a caller's mistake and is passed over (runs from group() over the same blocks
// are always within).
QRectF box(const Run& run, const std::vector<TextBlock>& blocks);

} // namespace TextBlockRuns

namespace TextBlockLayoutText {

// A gap of more than this many line heights starts a new paragraph.
inline constexpr double paragraphGapRatio = 1.35;
// The text of one indent level.
inline const QString indentUnit = QStringLiteral("  ");

// The blocks' own bodies, one a line (no line feed at the end).
QString render(const std::vector<TextBlock>& blocks);
// The same with the translation of each block's body, by position, in its place; blocks beyond the
// translations keep their own body, translations beyond the blocks are ignored. Used as they are,
// not trimmed.
QString render(const std::vector<TextBlock>& blocks, const QStringList& translations);

} // namespace TextBlockLayoutText

} // namespace tulvo
