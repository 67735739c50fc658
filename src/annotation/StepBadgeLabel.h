#pragma once

// The labels of step badges, the numbered or lettered circles that mark the steps of a procedure:
// which label the next badge gets, and the font size that fits a label into its circle.

#include <QString>

namespace tulvo::annotation::StepBadgeLabel {

// The label after `previous`: "" gives "1"; a decimal number counts on ("007" gives "8", "99" gives
// "100"); letters count on like an odometer whose positions keep their case ("z" gives "aa", "Zz"
// gives "AAa"). Anything else, and a number that cannot count on within 64 bits, is repeated.
QString next(const QString& previous);

// The size, at most `radius` and at least 6, at which the label's lines in "Helvetica-Bold" fit a
// square of 1.5 × `radius`.
double fittedFontSize(const QString& label, double radius);

} // namespace tulvo::annotation::StepBadgeLabel
