#pragma once

// Small pieces of the panel's shared kit: the mask that gives a translucent background rounded
// corners, the choice of when scroll bars show, and the highlighting of search matches in a title.

#include "ui/PanelTheme.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

#include <optional>
#include <vector>

namespace tulvo {

class SettingsService;
struct InterfaceSettings;

namespace RoundedMaterialMask {

struct Mask {
    // A black rounded square of 2 × radius + 1 points (at the ratio asked for).
    QImage image;
    // Of `radius` points on every side: only the one-point middle row and column repeat when the
    // mask is stretched.
    QMargins capInsets;
};

Mask image(double radius, double devicePixelRatio = 1.0);

// The mask stretched over `size` points: the corners keep their radius, the middle row and column
// are repeated.
QImage stretched(const Mask& mask, const QSize& size);

} // namespace RoundedMaterialMask

namespace ScrollbarStyle {

// Run once at start-up. `globalSetting` is the desktop-wide choice of when scroll bars show, if the
// desktop has one ("Always", "WhenScrolling", "Automatic"). A desktop choice of "Always" removes the
// application's own value, so scroll bars always show; any other choice (or none) stores
// "WhenScrolling", so the lists show their scroll bars only while they scroll. Writes nothing when
// the value read (the application's own, else the desktop's) is already the one decided. The
// application's own value is InterfaceSettings::scrollBarsShown.
void applyOverride(SettingsService& settings, const std::optional<QString>& globalSetting);

// Whether the lists show their scroll bars only while scrolling, by the value applyOverride left
// (the application's own, else the desktop's).
bool showsOnlyWhileScrolling(const InterfaceSettings& settings, const std::optional<QString>& globalSetting);

} // namespace ScrollbarStyle

namespace SearchHighlightText {

// One run of the text: plain, or a match carrying the highlight.
struct Piece {
    QString text;
    bool highlighted = false;
    bool operator==(const Piece&) const = default;
};

// The text cut into plain runs and matches of `needle` (case-insensitive, never overlapping), in
// order, with no empty runs; the whole text as one plain run when nothing matches or the needle is
// empty.
std::vector<Piece> make(const QString& text, const QString& needle);

// The highlight a row gives a match: the theme's search highlight colours over the row's font.
QTextCharFormat highlightFormat(const PanelTheme& theme, const QFont& font);

// The matched runs as format ranges for a QTextLayout over the joined text.
QList<QTextLayout::FormatRange> formatRanges(const std::vector<Piece>& pieces,
                                             const QTextCharFormat& highlight);

} // namespace SearchHighlightText

} // namespace tulvo
