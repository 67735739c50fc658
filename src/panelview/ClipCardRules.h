#pragma once

// What a clip card of the bar shows, decided without drawing: the sizes of a regular and a compact
// card, the header's title, colour and symbol, the footer's text and shortcut hint, which body
// previews the clip, the age in the header, and the few sizes of the bodies. ClipCardView draws
// what these decide.

#include "core/ClipItem.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tulvo {
class Localizer;
}

namespace tulvo::clipcard {

// A card narrower than this is compact; this width itself is regular.
inline constexpr double kCompactBelow = 220;

inline constexpr double kHeaderLeadingInset = 12;
inline constexpr double kHeaderSpacing = 8;
inline constexpr double kHeaderMinGap = 4;
inline constexpr double kFooterHeight = 38;
inline constexpr double kFooterBottomInset = 2;
inline constexpr double kFooterTextInset = 22;
inline constexpr double kFooterTextFontSize = 11;
inline constexpr double kFooterTrailingInset = 8;
inline constexpr double kBadgeSize = 20;
inline constexpr double kHintFontSize = 10.5;
inline constexpr double kSelectedHintFontSize = 13;
inline constexpr double kSelectedBorderWidth = 3.5;
inline constexpr double kHoverBorderWidth = 3;
inline constexpr double kBorderWidth = 1;
inline constexpr double kShadowRadius = 4;
inline constexpr double kDarkShadowOpacity = 0.22;
inline constexpr double kLightShadowOpacity = 0.1;
inline constexpr double kTimeOpacity = 0.87;
inline constexpr double kKindSymbolOpacity = 0.95;
// Longest text preview a card loads, and the largest file thumbnail (pixels).
inline constexpr qsizetype kTextPreviewLimit = 1200;
inline constexpr int kFileThumbnailMaxPixel = 512;

// Bodies.
inline constexpr double kBodyInset = 10;
inline constexpr double kTextFontSize = 14;
inline constexpr double kTextLineSpacing = 2.5;
inline constexpr QColor kCodeText{0xD8, 0xDE, 0xE9};
inline constexpr QColor kCodeBackground{0x20, 0x24, 0x2F};
inline constexpr double kImageInset = 6;
inline constexpr double kCheckerCell = 9;
inline constexpr double kCheckerOpacity = 0.06;
inline constexpr double kPlaceholderSymbolSize = 24;
inline constexpr double kLinkIconSize = 120;
inline constexpr double kLinkTitleFontSize = 14;
inline constexpr int kLinkTitleMaxLines = 4;
inline constexpr double kLinkHostFontSize = 11.5;
inline constexpr double kLinkSpacing = 8;
inline constexpr double kFileIconMinSide = 72;
inline constexpr double kFileIconMaxSide = 180;
inline constexpr double kFileThumbInsetH = 22;
inline constexpr double kFileThumbInsetV = 14;
inline constexpr double kFileThumbCornerRadius = 6;
inline constexpr double kPlayBadgeSize = 20;
inline constexpr double kFileTileSide = 64;
inline constexpr double kFileTileCornerRadius = 16;
inline constexpr double kFileTileSymbolSize = 26;
inline constexpr double kSwatchFraction = 0.66;
inline constexpr double kColorCaptionFontSize = 11.5;

struct Metrics {
    bool compact = false;
    double cornerRadius = 18;
    double headerHeight = 56;
    double titleFontSize = 14;
    double timeFontSize = 10;
    double starSize = 10;
    double trailingIconSide = 56;
    double kindSymbolSize = 20;
    double trailingInset = 0;
    double chipFontSize = 11;
    double chipMaxWidth = 84;
    double abbreviationFieldFontSize = 12;

    bool operator==(const Metrics&) const = default;
};
Metrics metrics(double cardWidth);

// The header's title: the custom title, the recording or screenshot prefix, "Color" for a colour
// tile, else the kind's label.
QString headerTitle(const ClipItem& clip, const Localizer& texts);
// The header's colour by kind (the colour tile's own colour when it shows one).
QColor kindHeaderColor(const ClipItem& clip);
// The fill behind the white abbreviation on a header of the opaque colour `header`: a light veil
// where white text reads on it, else the lightest dark veil on which it does.
QColor abbreviationChipFill(const QColor& header);
// The symbol at the header's end for a clip without a source application.
QString kindSymbol(const ClipItem& clip);
// The symbol of a file tile by subkind.
QString fileTileSymbol(ClipSubkind subkind);

// What the footer knows once the card has loaded the clip's contents.
struct FooterFacts {
    std::optional<qsizetype> totalCharacterCount;
    std::optional<QSizeF> imagePixelSize;
};
QString footerText(const ClipItem& clip, const FooterFacts& facts, const Localizer& texts);

enum class Body { color, file, image, placeholder, link, text };
Body body(const ClipItem& clip, bool hasThumbnail);
// A link body shows the site's icon for web addresses, the text column otherwise.
bool linkShowsIcon(const ClipItem& clip);
// The host line under a link's text; none when the address has no host.
std::optional<QString> linkHost(const ClipItem& clip);
// The side of a file's icon in the file body.
double fileIconSide(double cardWidth);
// The diameter of the colour swatch in a body of that size.
double swatchDiameter(const QSizeF& bodySize);

// The card's content is loaded again when this changes.
QString loadTaskID(const ClipItem& clip);

// The whole card in the coordinates of a region laid over it (both frames in card coordinates),
// so a drag started on the region still shows the card; the region itself before the card is
// measured.
QRectF snapshotRect(const QRectF& cardFrame, const QRectF& regionFrame);

// The age of a clip last used `ageSeconds` ago, in the language `languageCode` ("en", "de",
// "zh-Hant"...): "2 min. ago". Never less than one second, also for a time in the future.
QString relativeAge(double ageSeconds, const QString& languageCode);
// The date (abbreviated) and time (short) of a moment, in the language.
QString absoluteTime(TimePoint time, const QString& languageCode);

} // namespace tulvo::clipcard
