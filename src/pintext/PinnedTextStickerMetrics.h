#pragma once

// The size a text pin opens at and the fonts it shows its text in.
//
// A pin opens as wide as a share of the screen allows (prose 0.4 of the visible width within
// 360...640, code 0.45 within 480...760) and as high as its text needs at that width with 28 pixels
// of room on every side, at least 120 and at most 800 or 0.7 of the visible height, centred on the
// visible frame. Sizes are in logical pixels, which this program counts as points.
//
// GUI thread (fonts are measured).

#include <QFont>
#include <QRectF>
#include <QString>

namespace tulvo::PinnedTextStickerMetrics {

inline constexpr double kProseWidthFraction = 0.4;
inline constexpr double kProseMinimumWidth = 360;
inline constexpr double kProseMaximumWidth = 640;
inline constexpr double kCodeWidthFraction = 0.45;
inline constexpr double kCodeMinimumWidth = 480;
inline constexpr double kCodeMaximumWidth = 760;
// Room around the text, both sides of an axis together.
inline constexpr double kTextRoom = 56;
inline constexpr double kMinimumHeight = 120;
inline constexpr double kMaximumHeight = 800;
inline constexpr double kMaximumHeightFraction = 0.7;
// The fonts a new pin measures its text in.
inline constexpr double kProseFontSize = 15;
inline constexpr double kCodeFontSize = 13;

// The application's font for prose, a regular monospaced one for code, at `points`.
QFont font(double points, bool isCode);

// The height of `text` wrapped (at word boundaries, anywhere in a word longer than a line) at
// `width` in `font`, line spacing included. Measuring stops once the height passes `limit`, so a
// huge text costs no more than what fits.
double wrappedHeight(const QString& text, const QFont& font, double width, double limit);

// The frame a text pin opens with on a screen whose visible part is `visibleFrame`.
QRectF initialFrame(const QString& text, bool isCode, const QRectF& visibleFrame);

} // namespace tulvo::PinnedTextStickerMetrics
