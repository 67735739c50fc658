#pragma once

// The capsule that shows a snippet's abbreviation, expansion prefix included (";sig"), on a list row
// or on a card's coloured header, and the look the inline abbreviation field shares with it. With
// expansion switched off in the settings the text is struck through and the outline dashed, so the
// user sees that the trigger exists but does nothing. The chip takes no clicks.

#include "ui/PanelTheme.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tulvo {

// Where the abbreviation is drawn: on the panel's own background, or over a coloured card header
// where every colour is white or black at a fixed opacity.
enum class AbbreviationSurface { panel, overlay };

namespace abbreviation_chip {

inline constexpr double kPaddingH = 6;
inline constexpr double kPaddingV = 1.5;
inline constexpr double kBorderWidth = 0.75;
inline constexpr double kDashOn = 2.5;
inline constexpr double kDashOff = 2;
// The list row's chip.
inline constexpr double kRowFontSize = 11;

struct Look {
    QColor text;
    QColor fill;
    QColor outline;
    // Expansion is off: struck-through text and a dashed outline.
    bool struckThrough = false;

    bool operator==(const Look&) const = default;
};

Look look(AbbreviationSurface surface, bool expansionOn, const PanelTheme& theme);
// The prefix followed directly by the abbreviation, shown as it is.
QString text(const QString& prefix, const QString& abbreviation);
// Monospaced, medium weight.
QFont font(double fontSize);
// The chip's size for its text, its width capped at `maxWidth` (the text is then cut in the middle).
QSizeF size(const QString& text, double fontSize, double maxWidth);
void paint(QPainter& painter, const QRectF& rect, const QString& text, double fontSize, const Look& look);

} // namespace abbreviation_chip

} // namespace tulvo
