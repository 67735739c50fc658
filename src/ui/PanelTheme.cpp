#include "ui/PanelTheme.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor faded(QColor color, double factor)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

QColor composited(const QColor& over, const QColor& under)
{
    const double alpha = over.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(static_cast<float>(mix(over.redF(), under.redF())),
                            static_cast<float>(mix(over.greenF(), under.greenF())),
                            static_cast<float>(mix(over.blueF(), under.blueF())));
}

namespace {

// WCAG 2's relative luminance of an sRGB colour.
double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// `from` moved `amount` (0 ... 1) of the way to `to`.
QColor mixed(const QColor& from, const QColor& to, double amount)
{
    QColor towards = to;
    towards.setAlphaF(static_cast<float>(amount));
    return composited(towards, from);
}

// How finely a text colour is moved towards a readable one.
constexpr int kReadableSteps = 40;

} // namespace

QColor readableText(const QColor& preferred, const QColor& fallback, std::initializer_list<QColor> surfaces)
{
    for (int step = 0; step < kReadableSteps; ++step) {
        const QColor text = mixed(preferred, fallback, static_cast<double>(step) / kReadableSteps);
        const bool reads = std::ranges::all_of(surfaces, [&](const QColor& surface) {
            return contrastRatio(text, surface) >= kReadableTextContrast;
        });
        if (reads) return text;
    }
    return fallback;
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor colorFromHex(std::uint32_t hex, double opacity)
{
    QColor color(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                 static_cast<int>(hex & 0xFF));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

std::optional<QColor> colorFromHexString(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#')) return std::nullopt;
    const QStringView digits = QStringView(trimmed).mid(1);
    if (digits.size() != 6) return std::nullopt;
    // Six hexadecimal digits and nothing else: no sign, no prefix.
    for (const QChar c : digits) {
        const bool hexDigit =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hexDigit) return std::nullopt;
    }
    return colorFromHex(digits.toUInt(nullptr, 16));
}

QColor PanelTheme::byAppearance(std::uint32_t light, std::uint32_t dark) const
{
    return colorFromHex(m_isDark ? dark : light);
}

QColor PanelTheme::background() const
{
    return byAppearance(0xFFFFFF, 0x161A26);
}
QColor PanelTheme::barBackground(bool seeThrough) const
{
    const QColor fill = background();
    if (!seeThrough) return fill;
    return withOpacity(fill, m_isDark ? 0.55 : 0.6);
}

QColor PanelTheme::backgroundSecondary() const
{
    return byAppearance(0xF3F5F6, 0x2B2F3B);
}
QColor PanelTheme::card() const
{
    return byAppearance(0xFFFFFF, 0x2B2F3B);
}
QColor PanelTheme::stroke() const
{
    return byAppearance(0xE6E7E8, 0x363B45);
}
QColor PanelTheme::line() const
{
    return byAppearance(0xDDDDDF, 0x464A55);
}
QColor PanelTheme::fgPrimary() const
{
    return byAppearance(0x0A0E19, 0xFFFFFF);
}
QColor PanelTheme::fgSecondary() const
{
    return byAppearance(0x6C6E75, 0x9D9FA3);
}
QColor PanelTheme::fgTertiary() const
{
    return byAppearance(0xA9ABAE, 0x60626A);
}
QColor PanelTheme::tooltipBackground() const
{
    return byAppearance(0xFFFFFF, 0x3C404B);
}

QColor PanelTheme::toastBackground() const
{
    return m_isDark ? colorFromHex(0x363A47, 0.9) : colorFromHex(0x232630, 0.7);
}

// In the light appearance the three hover fills are the secondary background; in the dark one
// they are white at three strengths.
QColor PanelTheme::iconHover() const
{
    return m_isDark ? colorFromHex(0xFFFFFF, 0.08) : backgroundSecondary();
}
QColor PanelTheme::searchBackground() const
{
    return m_isDark ? colorFromHex(0xFFFFFF, 0.06) : backgroundSecondary();
}
QColor PanelTheme::rowHover() const
{
    return m_isDark ? colorFromHex(0xFFFFFF, 0.05) : backgroundSecondary();
}

QColor PanelTheme::searchHighlightBackground() const
{
    return byAppearance(0xFFE08A, 0xFFD45C);
}
QColor PanelTheme::searchHighlightForeground() const
{
    return byAppearance(0x241A00, 0x1D1600);
}

QColor PanelTheme::accent() const
{
    return colorFromHex(hex(m_accentColor));
}

QColor PanelTheme::vividAccent() const
{
    return m_accentColor == AccentColor::graphite ? colorFromHex(0x1E6DFF) : accent();
}

QColor PanelTheme::accentSoft() const
{
    return colorFromHex(hex(m_accentColor), softOpacity(m_accentColor));
}
QColor PanelTheme::accentLine() const
{
    return colorFromHex(hex(m_accentColor), lineOpacity(m_accentColor));
}
QColor PanelTheme::accentInk() const
{
    return colorFromHex(inkHex(m_accentColor));
}

QColor PanelTheme::accentSoftText() const
{
    // Tinted once, and twice where a tinted chip sits on a tinted (selected) row.
    const QColor once = composited(accentSoft(), background());
    const QColor twice = composited(accentSoft(), once);
    return readableText(accent(), fgPrimary(), {once, twice});
}

PanelTheme::Gradient PanelTheme::tileGradient(ClipKind kind)
{
    switch (kind) {
    case ClipKind::image: return {colorFromHex(0xFF7EB3), colorFromHex(0xC1497F)};
    case ClipKind::fileURL: return {colorFromHex(0x43C6AC), colorFromHex(0x2A9D8F)};
    case ClipKind::color: return {colorFromHex(0xFFB84C), colorFromHex(0xFF7A45)};
    case ClipKind::other: return {colorFromHex(0x7C8190), colorFromHex(0x60626A)};
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::link: break;
    }
    return {colorFromHex(0x5B8DEF), colorFromHex(0x3A63D6)};
}

QLinearGradient PanelTheme::tileGradient(ClipKind kind, const QRectF& rect)
{
    const Gradient colors = tileGradient(kind);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, colors.first);
    gradient.setColorAt(1, colors.second);
    return gradient;
}

} // namespace tulvo
