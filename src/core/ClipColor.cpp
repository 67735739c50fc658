#include "ClipColor.h"

#include "TextRules.h"
#include "TitleHeuristic.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tulvo {

namespace {

constexpr int kMaxChannel = 255;

// Display-form scores: a functional notation says more about the colour than a hex code.
constexpr int kHSLScore = 30;
constexpr int kRGBScore = 20;
constexpr int kHexScore = 10;

// Rounds half away from zero; nothing when the result is not finite or not a 64-bit integer.
std::optional<std::int64_t> nearest(double x)
{
    const double rounded = std::round(x);
    // 2^63: the first double beyond the signed 64-bit range.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded >= kLimit || rounded < -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// One floating-point number in strtod's syntax (sign, decimal or hexadecimal digits, exponent,
// "inf", "infinity", "nan") and nothing else. Values beyond the double range read as infinity.
std::optional<double> doubleComponent(QStringView piece)
{
    const QString trimmed = text::trimmedWhitespace(piece);
    if (trimmed.isEmpty()) return std::nullopt;
    // strtod itself would skip leading blanks such as a vertical tab.
    if (trimmed.front().isSpace()) return std::nullopt;
    const QByteArray bytes = trimmed.toUtf8();
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

// A channel: a percentage of 255, or an optionally signed decimal integer.
std::optional<std::int64_t> intComponent(QStringView piece)
{
    if (piece.endsWith(u'%')) {
        const std::optional<double> percent = doubleComponent(piece.chopped(1));
        if (!percent) return std::nullopt;
        return nearest(*percent / 100.0 * kMaxChannel);
    }
    const QString trimmed = text::trimmedWhitespace(piece);
    QStringView digits = trimmed;
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty()) return std::nullopt;
    std::string ascii;
    ascii.reserve(static_cast<size_t>(digits.size()) + 1);
    if (negative) ascii += '-';
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        ascii += static_cast<char>(c.unicode());
    }
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// A number with or without one trailing "%"; no range is enforced.
std::optional<double> percentComponent(QStringView piece)
{
    QString trimmed = text::trimmedWhitespace(piece);
    if (trimmed.endsWith(u'%')) trimmed.chop(1);
    return doubleComponent(trimmed);
}

// The comma-separated components between the first "(" and the last ")", or nothing when the
// parentheses are missing or enclose fewer than three characters.
std::optional<QStringList> functionalComponents(QStringView text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.lastIndexOf(u')');
    if (open < 0 || close < 0 || open >= close) return std::nullopt;
    const QStringView inner = text.sliced(open + 1, close - open - 1);
    if (text::graphemeCount(inner) < 3) return std::nullopt;
    QStringList components;
    for (QStringView piece : inner.split(u',', Qt::SkipEmptyParts)) {
        components.append(text::trimmedWhitespaceAndNewlines(piece));
    }
    return components;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

std::optional<ClipColor> parseHex(QStringView text)
{
    const QStringView digits = text.sliced(1);
    std::array<int, 8> values{};
    if (digits.size() > static_cast<qsizetype>(values.size())) return std::nullopt;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        values[static_cast<size_t>(i)] = hexValue(digits[i]);
        if (values[static_cast<size_t>(i)] < 0) return std::nullopt;
    }
    const auto pair = [&](size_t at) { return values[at] * 16 + values[at + 1]; };
    switch (digits.size()) {
    case 3: return ClipColor(values[0] * 17, values[1] * 17, values[2] * 17, 1.0);
    case 6: return ClipColor(pair(0), pair(2), pair(4), 1.0);
    case 8: return ClipColor(pair(0), pair(2), pair(4), pair(6) / 255.0);
    default: return std::nullopt;
    }
}

std::optional<ClipColor> parseRGB(QStringView text)
{
    const std::optional<QStringList> components = functionalComponents(text);
    if (!components || components->size() < 3 || components->size() > 4) return std::nullopt;
    const auto red = intComponent((*components)[0]);
    const auto green = intComponent((*components)[1]);
    const auto blue = intComponent((*components)[2]);
    if (!red || !green || !blue) return std::nullopt;
    double alpha = 1.0;
    if (components->size() == 4) alpha = doubleComponent((*components)[3]).value_or(1.0);
    return ClipColor(*red, *green, *blue, alpha);
}

// Component f of the HSL conversion; the hue offset is wrapped at most once each way.
double hueToChannel(double p, double q, double t)
{
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

std::optional<ClipColor> hslToRGB(double hue, double saturation, double lightness)
{
    const double s = saturation / 100;
    const double l = lightness / 100;
    std::optional<std::int64_t> red;
    std::optional<std::int64_t> green;
    std::optional<std::int64_t> blue;
    if (s == 0) {
        red = green = blue = nearest(l * kMaxChannel);
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        const double h = hue / 360;
        red = nearest(hueToChannel(p, q, h + 1.0 / 3) * kMaxChannel);
        green = nearest(hueToChannel(p, q, h) * kMaxChannel);
        blue = nearest(hueToChannel(p, q, h - 1.0 / 3) * kMaxChannel);
    }
    if (!red || !green || !blue) return std::nullopt;
    return ClipColor(*red, *green, *blue, 1.0);
}

std::optional<ClipColor> parseHSL(QStringView text)
{
    const std::optional<QStringList> components = functionalComponents(text);
    if (!components || components->size() != 3) return std::nullopt;
    const auto hue = doubleComponent((*components)[0]);
    const auto saturation = percentComponent((*components)[1]);
    const auto lightness = percentComponent((*components)[2]);
    if (!hue || !saturation || !lightness) return std::nullopt;
    return hslToRGB(*hue, *saturation, *lightness);
}

struct HSL {
    std::int64_t hue;
    std::int64_t saturation;
    std::int64_t lightness;
};

HSL rgbToHSL(int red, int green, int blue)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0;
    double s = 0;
    if (max != min) {
        const double d = max - min;
        s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
        if (max == r) {
            h = (g - b) / d + (g < b ? 6 : 0);
        } else if (max == g) {
            h = (b - r) / d + 2;
        } else {
            h = (r - g) / d + 4;
        }
        h = h / 6 * 360;
    }
    // Channels lie in 0...255, so every figure here is small and finite.
    return {nearest(h).value_or(0), nearest(s * 100).value_or(0), nearest(l * 100).value_or(0)};
}

int displayScore(const QString& lowered)
{
    if (lowered.startsWith(u"hsl(")) return kHSLScore;
    if (lowered.startsWith(u"rgb(") || lowered.startsWith(u"rgba(")) return kRGBScore;
    if (lowered.startsWith(u'#')) return kHexScore;
    return 0;
}

} // namespace

ClipColor::ClipColor(std::int64_t red, std::int64_t green, std::int64_t blue, double alpha)
    : m_red(static_cast<int>(std::clamp<std::int64_t>(red, 0, kMaxChannel))),
      m_green(static_cast<int>(std::clamp<std::int64_t>(green, 0, kMaxChannel))),
      m_blue(static_cast<int>(std::clamp<std::int64_t>(blue, 0, kMaxChannel))),
      m_alpha(std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0))
{
}

QString ClipColor::hex() const
{
    return QStringLiteral("#%1%2%3")
        .arg(m_red, 2, 16, QLatin1Char('0'))
        .arg(m_green, 2, 16, QLatin1Char('0'))
        .arg(m_blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::vector<ClipColor::Format> ClipColor::formats() const
{
    const QString hexText = hex();
    const HSL hsl = rgbToHSL(m_red, m_green, m_blue);
    return {
        {QStringLiteral("HEX"), hexText},
        {QStringLiteral("RGB"), QStringLiteral("rgb(%1, %2, %3)").arg(m_red).arg(m_green).arg(m_blue)},
        {QStringLiteral("HSL"),
         QStringLiteral("hsl(%1, %2%, %3%)").arg(hsl.hue).arg(hsl.saturation).arg(hsl.lightness)},
        {QStringLiteral("CSS VAR"), QStringLiteral("--accent: %1;").arg(hexText)},
    };
}

std::optional<ClipColor> ClipColor::parse(QStringView text)
{
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty()) return std::nullopt;
    const QString lowered = text::lowercased(trimmed);
    if (lowered.startsWith(u'#')) return parseHex(trimmed);
    if (lowered.startsWith(u"rgb")) return parseRGB(trimmed);
    if (lowered.startsWith(u"hsl")) return parseHSL(trimmed);
    return std::nullopt;
}

std::optional<QString> ClipColor::preferredDisplayText(const QStringList& texts)
{
    std::optional<QString> best;
    int bestScore = -1;
    for (const QString& candidate : texts) {
        // The same one-line form a clip's title has.
        QString display = TitleHeuristic::title(candidate);
        const QString trimmed = text::trimmedWhitespaceAndNewlines(display);
        if (trimmed.isEmpty() || !parse(trimmed)) continue;
        const int score = displayScore(text::lowercased(trimmed));
        if (score > bestScore) {
            bestScore = score;
            best = std::move(display);
        }
    }
    return best;
}

} // namespace tulvo
