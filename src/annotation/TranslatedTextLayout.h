#pragma once

// How a translation is set over the place its source text held in an image: the font size and the
// box, so that the translation covers the source block and, where that is too small, grows into the
// free room around it (right, then both sides, then down, and at the smallest size up), shrinking the
// font only down to a floor.
//
// Image coordinates: y grows downward, so a box's top is its minimum y. Texts are set in "Helvetica"
// with word wrapping, padded on every side, lines spaced by a share of the font size.

#include "annotation/Coordinates.h"

#include <QString>

#include <memory>
#include <optional>

class QTextLayout;

namespace tulvo::annotation::TranslatedTextLayout {

inline const QString fontName = QStringLiteral("Helvetica");
// Sizes in font sizes unless said otherwise.
inline constexpr double paddingRatio = 0.25;         // left and right of the text
inline constexpr double verticalPaddingRatio = 0.08; // above and below the text
inline constexpr double lineGapRatio = 0.18;         // between lines
inline constexpr double maxExtraLineSpacingRatio = 0.8;
inline constexpr double minimumShrink = 0.55; // of the starting size
inline constexpr double minimumFontSize = 8;  // pixels

// The room a block may grow into: the highest its top, the lowest its bottom, the leftmost its left
// and the rightmost its right edge may go.
struct Space {
    double minTop = 0;
    double maxBottom = 0;
    double minLeft = 0;
    double maxRight = 0;

    bool operator==(const Space&) const = default;

    // Exactly the box: no room to grow.
    static Space none(const Rect& box);
    // The box, and room downward to `maxBottom`.
    static Space below(const Rect& box, double maxBottom);
};

struct Fit {
    double fontSize = 0;
    Rect box;
    bool overflows = false; // the text does not fit even at the smallest size

    bool operator==(const Fit&) const = default;
};

// The largest size from `startingFontSize` down in steps of 0.5 (trying every width at a size before
// the next), and the box, at which the text fits in the room; else the smallest size, placed as low
// as the room allows, or overflowing its box. An empty text or a box without width keeps the
// (standardized) box at the starting size. A starting size that is not a finite number has no fit.
std::optional<Fit> fit(const QString& text, const Rect& box, double startingFontSize, const Space& space);

// The starting size for a block whose source lines are `lineHeight` high (Chinese, Japanese and
// Korean glyphs fill more of their line), at least the minimum font size.
double startingFontSize(double lineHeight, bool isCJK);

// The height a box of `width` needs for the text at `fontSize`, padding included.
double requiredHeight(const QString& text, double width, double fontSize);

// The number of lines the text breaks into in a box of `width`.
int lineCount(const QString& text, double width, double fontSize);

// The extra space between lines that spreads the text over a box of `height`: 0 for a single line or
// a box not over a pixel taller than needed, and at most 0.8 × `fontSize`.
double extraLineSpacing(const QString& text, double width, double fontSize, double height);

// The text broken into lines for a box of `width`, as drawn: in the reference font of
// AnnotationFonts, with coordinates in reference units from the text's top-left corner (padding not
// included). Drawn through a painter scaled by AnnotationFonts::scale(fontSize); the colour is the
// painter's pen. A negative `extraLineSpacing` counts as 0.
std::unique_ptr<QTextLayout> typeset(const QString& text, double width, double fontSize,
                                     double extraLineSpacing = 0);

} // namespace tulvo::annotation::TranslatedTextLayout
