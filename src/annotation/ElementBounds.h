#pragma once

// Measurements of annotation elements in image pixels, in an element's own (unrotated) frame.

#include "annotation/Coordinates.h"

class QString;

namespace tulvo::annotation::ElementBounds {

// The block an annotation text takes in "Helvetica" at `fontSize`: the widest of its lines (an empty
// line is as wide as a space), but at least 0.6 × `fontSize`, by one line height per line plus a
// quarter line height between neighbouring lines. Lines are split at each line feed; the empty text
// is one empty line.
Size textSize(const QString& text, double fontSize);

// Ascent, descent and leading of "Helvetica" at `fontSize`.
double lineHeight(double fontSize);

} // namespace tulvo::annotation::ElementBounds
