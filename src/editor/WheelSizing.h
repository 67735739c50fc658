#pragma once

// What one wheel step does to a size: it moves the size by `step` per notch and keeps it in `range`.
// The editor's wheel and live drawing's read their sizes from one table each, by what the step
// changes; the two tables differ where the two hosts do.

#include "editor/EditorStyleValues.h"

namespace tulvo::editor {

struct WheelSize {
    style_values::Range range;
    double step = 1;

    constexpr double stepped(double value, double notches) const { return range.clamp(value + step * notches); }
};

// The sizes the wheel changes on a selected element and, with nothing selected, on the current tool.
struct WheelSizes {
    WheelSize opacity;
    // A selected text's (or text-like element's) font size.
    WheelSize fontSize;
    WheelSize lineWidth;
    // The tool's size with nothing selected: the lettering of the text and badge tools, the width of
    // the others.
    WheelSize toolLettering;
    WheelSize toolWidth;
};

// The editor's: selected text-like elements may go below what a tool or an open field offers.
inline constexpr WheelSizes kEditorWheel{.opacity = {style_values::kOpacityRange, 0.03},
                                         .fontSize = {{8, 200}, 2},
                                         .lineWidth = {style_values::kLineWidthRange, 1},
                                         .toolLettering = {style_values::kToolFontSizeRange, 2},
                                         .toolWidth = {style_values::kLineWidthRange, 1}};

} // namespace tulvo::editor
