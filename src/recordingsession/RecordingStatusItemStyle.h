#pragma once

// How the tray icon looks while a screen recording or an audio-only recording runs: a red record
// symbol (an orange pause symbol while paused) followed by the elapsed time, " m:ss".
//
// A tray icon holds an image and a tooltip, no text, so the time is drawn into the icon image beside
// the symbol and repeated as the tooltip. The shell owns the tray icon and keeps one
// RecordingStatusItem: it calls apply() whenever either recording changes state, writes title() of
// the elapsed time into the item on every tick, and shows iconImage() and toolTip() of the item.
//
// The symbol's colours do not follow the panel's light or dark look: red and orange read on both.
// The time is drawn with every digit in a cell as wide as the widest digit, so the image does not
// change width, and the text does not jitter, as the seconds go by.
//
// Stateless; main thread (fonts).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace tulvo {

// The tray icon's look as the shell keeps it between calls.
struct RecordingStatusItem {
    // The idle look is one icon wide; the recording look as wide as its symbol and time.
    enum class Length { square, variable };

    Length length = Length::square;
    // The time beside the symbol (" 0:00"); empty in the idle look.
    QString title;
    // The idle look's icon, or the recording look's symbol.
    QImage image;
    // The idle look shows the image alone; the recording look puts the title right of it.
    bool imageOnly = true;
};

namespace RecordingStatusItemStyle {

// The symbols' colours: recording red, pause orange.
inline constexpr QRgb kRecordingRed = qRgb(255, 59, 48);
inline constexpr QRgb kPausedOrange = qRgb(255, 149, 0);
// The side, in pixels, the symbols are drawn at before the icon scales them.
inline constexpr int kSymbolSide = 64;
// The tray's height when it tells none.
inline constexpr int kDefaultHeight = 22;

QColor symbolColor(bool paused);

// The time's face at `pixelSize`: the desktop's sans-serif at medium weight.
QFont titleFont(int pixelSize);

// A space and the elapsed time as RecordingDestination::durationString writes it: " 0:59" for
// 59.4 s, " 1:00" for 59.5 s, " 62:05" for 3725 s, " 0:00" for negative times.
QString title(double elapsed);

// The coloured symbol, `side` pixels square on a transparent ground: a filled disc with a ring cut
// out around its centre dot (recording, red), or a filled disc with two pause bars cut out (paused,
// orange).
QImage symbolImage(bool paused, int side = kSymbolSide);

// Switches `item` between the idle look (`live` false: square, no title, `idleImage` alone) and the
// recording look (`live` true: variable width, the symbol of `paused`, the title right of it). An
// existing title is kept, so a pause or resume keeps the time the shell wrote; an empty one becomes
// title(0).
void apply(RecordingStatusItem& item, bool live, bool paused, const QImage& idleImage);

// The tray icon's image of `item` for a tray slot of `slot` device pixels (an empty or invalid size
// reads as kDefaultHeight square). The idle look is its image fitted into a square of the slot's
// height. The recording look is the symbol and the time in one row, as wide as they need, when the
// slot is that wide or tells no width; in a narrower slot (a square tray) the symbol sits above the
// time, which is scaled down to fit. `textColor` is the time's colour (the panel's text colour).
QImage iconImage(const RecordingStatusItem& item, QSize slot, const QColor& textColor);

// The tray icon's tooltip: the title in the recording look, empty in the idle look (the shell then
// shows its own tooltip).
QString toolTip(const RecordingStatusItem& item);

} // namespace RecordingStatusItemStyle

} // namespace tulvo
