#pragma once

// How the lines of an inline field (a text, a badge label or the watermark being typed) sit, so that
// the typed lines lie where the drawing will put them: every line is a line height of the font plus
// a headroom tall, with its baseline the font's ascent plus the headroom below the line's top. The
// annotation editor's fields and the live canvas's share it; the editor shows its fields at the
// canvas's zoom, the live canvas at 1:1. How wide a field is stays each surface's own rule.

#include <QString>

namespace tulvo::editor {

struct InlineFieldLines {
    // Above each line of a text field, as a part of the line height: room for accents. Badge labels
    // and watermarks are typed without it in the editor.
    static constexpr double kTextHeadroomRatio = 0.25;
    // What a field's frame adds to the height of its lines.
    static constexpr double kVerticalInset = 4;

    // The lines of the font `fontName` at `fontSize` document pixels shown at `zoom` view points per
    // pixel, with `headroomRatio` of a line height above each line; every measure in view points.
    static InlineFieldLines of(const QString& fontName, double fontSize, double zoom, double headroomRatio);

    // Ascent + descent + leading of the font at its size on screen.
    double lineHeight = 0;
    double ascent = 0;
    double headroom = 0;

    // From one line's top to the next one's.
    double lineAdvance() const { return lineHeight + headroom; }
    // From a line's top to its baseline.
    double baselineAscent() const { return ascent + headroom; }
    // A frame that holds `lines` lines (at least one) and the inset.
    double frameHeight(int lines) const;

    bool operator==(const InlineFieldLines&) const = default;
};

} // namespace tulvo::editor
