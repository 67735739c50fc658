#pragma once

// The colour of a colour pin and its text forms. A PinnedColor (declared with the pin payloads) is
// sRGB with components 0...1 and an optional name; the functions here make colours that keep that
// promise and derive what a colour pin shows of them: the hex code, the CSS rgb and hsl functions,
// the relative luminance and whether a label over the colour should be dark.
//
// Pure functions over values; any thread.

#include "core/NameTable.h"
#include "pin/PinnedContentPayload.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tulvo {

// The three text forms of a colour.
enum class PinnedColorFormat { hex, rgb, hsl };

inline constexpr auto kPinnedColorFormatNames = makeNameTable<PinnedColorFormat>(
    {{PinnedColorFormat::hex, u"hex"}, {PinnedColorFormat::rgb, u"rgb"}, {PinnedColorFormat::hsl, u"hsl"}});
constexpr const auto& nameTable(std::type_identity<PinnedColorFormat>)
{
    return kPinnedColorFormatNames;
}

namespace PinnedColorModel {

struct HSL {
    double hue = 0;        // degrees, 0...360
    double saturation = 0; // 0...1
    double lightness = 0;  // 0...1
    bool operator==(const HSL&) const = default;
};

// A component as the colour keeps it: NaN and infinities become 0, the rest is clamped to 0...1.
double clampedComponent(double value);
// A name as the colour keeps it: trimmed of horizontal white space; none when nothing is left.
std::optional<QString> normalizedName(const std::optional<QString>& name);

// Components clamped, name normalised.
PinnedColor make(double red, double green, double blue, double alpha = 1,
                 const std::optional<QString>& name = std::nullopt);
// A Qt colour in sRGB; none for an invalid colour.
std::optional<PinnedColor> fromQColor(const QColor& color, const std::optional<QString>& name = std::nullopt);
QColor toQColor(const PinnedColor& color);
// The same colour under another name (normalised; none removes it).
PinnedColor named(const PinnedColor& color, const std::optional<QString>& name);

// "rgb(255, 0, 0)"; "rgba(255, 0, 0, 0.5)" when the alpha byte is below 255.
QString rgb(const PinnedColor& color);
// "hsl(0, 100%, 50%)"; "hsla(0, 100%, 50%, 0.5)" when the alpha byte is below 255.
QString hsl(const PinnedColor& color);
HSL hslComponents(const PinnedColor& color);
// Relative luminance of the opaque colour (alpha ignored).
double luminance(const PinnedColor& color);
// Whether text over the colour, composited over white, should be dark.
bool prefersDarkLabel(const PinnedColor& color);
QString string(const PinnedColor& color, PinnedColorFormat format);

// The whole list in one form, one colour per line ("name: form" for a named colour), joined by line
// feeds without a trailing one.
QString text(const PinnedColorPayload& payload, PinnedColorFormat format);

} // namespace PinnedColorModel

// Components compared exactly: negative zero hashes as zero, as it compares.
size_t qHash(const PinnedColor& color, size_t seed = 0) noexcept;

} // namespace tulvo
