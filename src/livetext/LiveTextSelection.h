#pragma once

// Which text a selection rectangle over an analysed image covers. Rectangles are in unit coordinates
// of the image, origin at the lower left, like the boxes of the analysis.
//
// A line counts when the rectangle overlaps its box; within it, the characters whose share of the
// box (the box split evenly among the line's characters) has its centre inside the rectangle's
// horizontal extent are selected, so a rectangle across part of a line takes part of its text. A
// code counts whole when the rectangle overlaps its box. Selected text is the selected parts without
// surrounding blanks, lines in reading order, then codes, one per line of text.

#include "livetext/ImageAnalysis.h"

#include <QRectF>
#include <QString>

#include <cstddef>
#include <vector>

namespace tulvo {

struct LiveTextSpan {
    enum class Source { line, code };

    Source source = Source::line;
    // Into the analysis's lines or codes.
    std::size_t index = 0;
    // The selected characters, in UTF-16 units of the item's text.
    qsizetype start = 0;
    qsizetype length = 0;
    // The part of the item's box the selected characters take.
    QRectF normalizedBox;

    bool operator==(const LiveTextSpan&) const = default;
};

namespace LiveTextSelection {

// The selected parts of the analysis; empty when the rectangle covers no text.
std::vector<LiveTextSpan> spans(const ImageAnalysis& analysis, const QRectF& unitRect);

// The text of the spans.
QString text(const ImageAnalysis& analysis, const std::vector<LiveTextSpan>& spans);

// Every line and code whole.
std::vector<LiveTextSpan> all(const ImageAnalysis& analysis);

} // namespace LiveTextSelection

} // namespace tulvo
