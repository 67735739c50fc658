#pragma once

// Recognised lines gathered into blocks of running text: a paragraph, a caption, one list item, one
// label. Lines come from the recognizer in its own order with unit boxes (origin at the lower left);
// blocks are in reading order with pixel boxes (origin at the top-left corner, y growing downward, so
// a box's minimum y is its top edge).
//
// Grouping drops blank, doubtful and empty lines, sorts the rest into reading order, gathers them by
// vertical distance, line height and left edge (or horizontal overlap), splits each gathering at hard
// line breaks and before list items, joins the line texts, keeps at most `maxBlocks` of the largest
// blocks and gives each block an indent level.
//
// Characters are user-perceived characters. Pure functions of their arguments: callable from any
// thread, several at once.

#include "ocr/TextRecognizing.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo {

struct TextBlock {
    // In reading order, unchanged (unit boxes).
    std::vector<RecognizedLine> lines;
    // The lines' texts joined by TextBlockGrouping::join; a list item's text begins with its marker.
    QString text;
    // The union of the lines' pixel boxes.
    QRectF pixelBox;
    // The median height of the lines' pixel boxes.
    double lineHeight = 0;
    // The smallest confidence of the lines.
    float confidence = 0;
    // The list marker `text` begins with; none when the block is no list item.
    std::optional<QString> marker;
    // 0 to 6.
    int indentLevel = 0;

    // The text without its marker: the body when `marker` is what ListMarker::split finds in `text`,
    // else the whole text.
    QString translatableText() const;

    bool operator==(const TextBlock&) const = default;
};

namespace TextBlockGrouping {

// A closed range of ratios.
struct RatioRange {
    double lower = 0;
    double upper = 0;

    bool contains(double ratio) const { return ratio >= lower && ratio <= upper; }
    bool operator==(const RatioRange&) const = default;
};

struct Tolerances {
    // A line joins an open block only when the gap from the block's bottom to the line's top is less
    // than this many median line heights ...
    double verticalGapRatio = 0.6;
    // ... and the line reaches up into the block by less than this many.
    double verticalOverlapRatio = 0.35;
    // The allowed ratio of the line's height to the block's median line height, ends included.
    RatioRange lineHeightRatioRange{0.7, 1.4};
    // The allowed distance of the left edges, in character widths of 0.7 median line heights.
    double leftEdgeCharWidths = 1.5;
    // When the left edges are farther apart: the least horizontal overlap, as a share of the narrower.
    double horizontalOverlapRatio = 0.5;
    // Lines of a lower confidence are dropped.
    float minConfidence = 0.3f;
    // The most blocks returned (not negative).
    int maxBlocks = 64;
    // A line reaching less than this share of the way across its block is short ...
    double lineFullRatio = 0.9;
    // ... and a block is ragged when at least this share of its lines (the last not counted) are.
    double raggedRightRatio = 0.5;
    // A line beginning a list item starts a new block, and blocks record their marker.
    bool listMarkersStartBlocks = true;

    bool operator==(const Tolerances&) const = default;
};

// A recognised line with its pixel box.
struct PlacedLine {
    RecognizedLine line;
    QRectF box;

    bool operator==(const PlacedLine&) const = default;
};

// The blocks of the lines of an image of `imageSize` pixels, in reading order; none for an image
// size that is not positive.
std::vector<TextBlock> group(const std::vector<RecognizedLine>& lines, const QSizeF& imageSize,
                             const Tolerances& tolerances = {});

// A unit box (origin at the lower left) in pixels of an image of `imageSize` (origin at the top
// left), standardized.
QRectF pixelBox(const QRectF& unitBox, const QSizeF& imageSize);

// The lines of one gathering split into paragraphs and list items: a ragged gathering (a list, a
// column of labels) after every short line, any gathering before each list item.
std::vector<std::vector<PlacedLine>> hardBreakRuns(const std::vector<PlacedLine>& lines, double blockWidth,
                                                   const Tolerances& tolerances);

// The texts trimmed of spaces and tabs and joined: blank ones skipped, a word broken by a hyphen at a
// line's end rejoined, CJK text joined without a space, everything else with one space.
QString join(const QStringList& texts);

// Whether a character's first scalar lies in a CJK block (ideographs, kana, Hangul, CJK punctuation,
// fullwidth forms).
bool isCJK(QStringView character);
// Whether at least half of the text's letters and CJK characters are CJK (false when it has none).
bool isPredominantlyCJK(QStringView text);

// The blocks with their indent levels: the distance of each left edge from the leftmost, in steps of
// 0.6 line heights (at least one pixel), rounded, 0 to 6.
std::vector<TextBlock> withIndentLevels(std::vector<TextBlock> blocks);

} // namespace TextBlockGrouping

} // namespace tulvo
