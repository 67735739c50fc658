#pragma once

// What one wheel step does to a size: it moves the size by `step` per notch and keeps it in `range`.
// The editor's wheel and live drawing's read their sizes from one table each, by what the step
// changes; the two tables differ where the two hosts do. WheelSizing steps the selected elements'
// size for a wheel turn through an editing host, so both surfaces size the selection one way.

#include "editor/EditorStyleValues.h"

namespace tulvo::editor {

class EditingHost;
class EditorStyle;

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

// Steps the selected elements' size (or opacity) for a wheel turn. Main thread only.
class WheelSizing {
public:
    // How a surface's wheel differs from another's.
    struct Rules {
        // What a step changes on a selected element.
        enum class Property {
            // What the editor's row for the element's kind names (a mosaic's block, a blur's radius, a
            // magnifier's zoom, a text's font size, a translated block's font size and its lock, a
            // shape's width), or nothing.
            ofKind,
            // A text's font size, every other element's line width.
            fontSizeElseLineWidth,
        };

        WheelSizes sizes = kEditorWheel;
        Property property = Property::ofKind;
        // Whether a step with Ctrl held changes the selected elements' opacity instead.
        bool ctrlStepsOpacity = false;
    };

    // `style`, when there is one, remembers each size a step gives, as the controls would.
    WheelSizing(EditingHost& host, EditorStyle* style, Rules rules)
        : m_host(host), m_style(style), m_rules(rules)
    {
    }

    // Steps the selected elements by `notches` as one step of the host's burst of small edits; `ctrl`
    // is whether Ctrl is held. False when no selected element exists; no step is taken without
    // notches.
    bool stepSelection(double notches, bool ctrl);

private:
    EditingHost& m_host;
    EditorStyle* m_style;
    Rules m_rules;
};

} // namespace tulvo::editor
