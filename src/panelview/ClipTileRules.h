#pragma once

// What a clip's tile shows, decided without drawing: the square's content (thumbnail, colour
// swatch, kind symbol or source application), the badge in its corner, the symbols of kinds and
// subkinds, and an application's initial. All sizes are fractions of the tile's side.

#include "core/ClipItem.h"

#include <QString>

#include <optional>

namespace tulvo::cliptile {

inline constexpr double kCornerRadius = 0.26;
inline constexpr double kKindSymbolSize = 0.57;
inline constexpr double kInitialSize = 0.42;
inline constexpr double kPlayMarkSize = 0.3;
inline constexpr double kBadgeSide = 0.5;
inline constexpr double kBadgeCornerRadius = 0.13;
inline constexpr double kBadgeOverhang = 0.1;
inline constexpr double kBadgeStrokeWidth = 1.5;
inline constexpr double kSubkindSymbolSize = 0.3;
inline constexpr double kMinSubkindSymbolPoints = 7;
// Source-application icons in the square are drawn slightly enlarged.
inline constexpr double kAppIconZoom = 1.2;

enum class Content { image, colorSwatch, kindSymbol, sourceApp };

enum class BadgeKind { none, sourceApp, subkind };

struct Badge {
    BadgeKind kind = BadgeKind::none;
    QString symbol; // the subkind's symbol for a subkind badge

    bool operator==(const Badge&) const = default;
};

// What is known about a clip's images when the tile is drawn.
struct ImageFacts {
    // A file clip is one image file: the verdict when known.
    std::optional<bool> singleImageFile;
    // A thumbnail is at hand (loaded or cached).
    bool hasImage = false;
    // The source application's icon is at hand. Without it the kind's tile stands in: a grey
    // square with an initial says less than the kind's symbol does.
    bool hasAppIcon = false;
};

struct Decision {
    Content content = Content::kindSymbol;
    Badge badge;
    // The symbol and the gradient's kind when the content is the kind symbol.
    QString kindSymbol;
    ClipKind gradientKind = ClipKind::other;
    bool playMark = false;

    bool operator==(const Decision&) const = default;
};

// The thumbnail stands for the clip: images, single image files, videos whose frame is at hand.
bool showsImageThumbnail(const ClipItem& clip, const ImageFacts& facts);
QString subkindSymbol(ClipSubkind subkind);
QString kindSymbol(ClipKind kind);
Decision decide(const ClipItem& clip, const ImageFacts& facts);
// The name's first character, upper-cased, after trimming; "?" without a name; empty for a blank one.
QString appInitial(const std::optional<QString>& name);
// The point size of the symbol in a subkind badge of a tile of that side.
double subkindBadgeSymbolSize(double tileSize);

} // namespace tulvo::cliptile
