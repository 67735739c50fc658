#pragma once

// The typefaces annotation texts are measured and drawn with.
//
// Documents name their fonts "Helvetica" and "Helvetica-Bold"; both are set in Nimbus Sans, which
// has the same metrics, loaded from its own files so that a text lays out alike on every machine.
//
// Sizes are image pixels: a text of size 20 is set in a 20-pixel font on the image. Qt sets a font's
// glyphs at whole pixel sizes only, while annotation sizes are fractional (a fitted label, a size
// stepped down by halves). So the faces are made at one reference size, where their advances are
// whole units of the face's design grid, and a text of size s is measured there and scaled by
// scale(s), or drawn there through a painter scaled by scale(s). Hinting is off, so every measure
// grows in proportion to the size.

#include <QString>

class QFont;

namespace tulvo::annotation::AnnotationFonts {

inline const QString helvetica = QStringLiteral("Helvetica");
inline const QString helveticaBold = QStringLiteral("Helvetica-Bold");

// The pixel size the faces are made at: the em square of the faces' design grid.
inline constexpr int kReferencePixelSize = 1000;

// Adds the bundled faces to the application's fonts; the first call does the work, later calls
// nothing. Needs the application object. A face whose file is missing is replaced by the default
// sans-serif, with one log line.
void registerFonts();

// The face for a document's font name ("Helvetica-Bold" is the bold face, any other name the regular
// one) at the reference size.
QFont font(const QString& name);

// The vertical measures of a face at the reference size, from its horizontal header: what lays out
// lines of text (the Windows clipping measures that Qt reports are larger).
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double leading = 0;

    double lineHeight() const { return ascent + descent + leading; }
};
LineMetrics lineMetrics(const QString& name);

// The advance of one line of text in the face of `name` at the reference size: what
// QFontMetricsF(font(name)).horizontalAdvance(line) gives, to the last bit, but cheap enough to
// repeat on every hit test. The metrics objects behind it are kept per thread.
double horizontalAdvance(const QString& name, const QString& line);

// What turns a measure of the reference font into one at `pixelSize`. A size that is not a positive
// number is taken as 12, the platform's default font size.
double scale(double pixelSize);

} // namespace tulvo::annotation::AnnotationFonts
