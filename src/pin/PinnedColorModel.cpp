#include "pin/PinnedColorModel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace pinned_color_model_detail {

// A component 0...1 as a byte, rounded with halves away from zero.
int componentByte(double component)
{
    return static_cast<int>(std::round(PinnedColorModel::clampedComponent(component) * 255.0));
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// An alpha with at most two decimals and no trailing zeros: 0.5, 0.25, 0, 1.
QString decimal(double value)
{
    QString text = QString::asprintf("%.2f", value);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

double linearized(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

long long roundedAwayFromZero(double value)
{
    return std::llround(value);
}

} // namespace pinned_color_model_detail

using namespace pinned_color_model_detail;

double PinnedColorModel::clampedComponent(double value)
{
    if (!std::isfinite(value)) return 0;
    return std::min(1.0, std::max(0.0, value));
}

std::optional<QString> PinnedColorModel::normalizedName(const std::optional<QString>& name)
{
    if (!name) return std::nullopt;
    qsizetype begin = 0;
    qsizetype end = name->size();
    while (begin < end && isSpaceOrTab(name->at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(name->at(end - 1)))
        --end;
    if (begin == end) return std::nullopt;
    return name->mid(begin, end - begin);
}

PinnedColor PinnedColorModel::make(double red, double green, double blue, double alpha,
                                   const std::optional<QString>& name)
{
    return {clampedComponent(red), clampedComponent(green), clampedComponent(blue), clampedComponent(alpha),
            normalizedName(name)};
}

std::optional<PinnedColor> PinnedColorModel::fromQColor(const QColor& color,
                                                        const std::optional<QString>& name)
{
    if (!color.isValid()) return std::nullopt;
    const QColor srgb = color.toRgb();
    return make(srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF(), name);
}

QColor PinnedColorModel::toQColor(const PinnedColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

PinnedColor PinnedColorModel::named(const PinnedColor& color, const std::optional<QString>& name)
{
    PinnedColor renamed = color;
    renamed.name = normalizedName(name);
    return renamed;
}

QString PinnedColorModel::rgb(const PinnedColor& color)
{
    const QString list = QStringLiteral("%1, %2, %3")
                             .arg(componentByte(color.red))
                             .arg(componentByte(color.green))
                             .arg(componentByte(color.blue));
    if (componentByte(color.alpha) == 255) return QStringLiteral("rgb(") + list + u')';
    return QStringLiteral("rgba(") + list + QStringLiteral(", ") + decimal(color.alpha) + u')';
}

PinnedColorModel::HSL PinnedColorModel::hslComponents(const PinnedColor& color)
{
    const double r = color.red;
    const double g = color.green;
    const double b = color.blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    const double l = (max + min) / 2;
    if (!(delta > 0)) return {0, 0, l};
    const double s = delta / (1 - std::abs(2 * l - 1));
    double sector = 0;
    if (r == max)
        sector = std::fmod((g - b) / delta, 6.0);
    else if (g == max)
        sector = (b - r) / delta + 2;
    else
        sector = (r - g) / delta + 4;
    double hue = sector * 60;
    if (hue < 0) hue += 360;
    return {hue, s, l};
}

QString PinnedColorModel::hsl(const PinnedColor& color)
{
    const HSL components = hslComponents(color);
    const QString list = QStringLiteral("%1, %2%, %3%")
                             .arg(roundedAwayFromZero(components.hue))
                             .arg(roundedAwayFromZero(components.saturation * 100))
                             .arg(roundedAwayFromZero(components.lightness * 100));
    if (componentByte(color.alpha) == 255) return QStringLiteral("hsl(") + list + u')';
    return QStringLiteral("hsla(") + list + QStringLiteral(", ") + decimal(color.alpha) + u')';
}

double PinnedColorModel::luminance(const PinnedColor& color)
{
    return 0.2126 * linearized(color.red) + 0.7152 * linearized(color.green) +
           0.0722 * linearized(color.blue);
}

bool PinnedColorModel::prefersDarkLabel(const PinnedColor& color)
{
    const double a = color.alpha;
    const auto overWhite = [a](double c) { return c * a + (1 - a); };
    return luminance(make(overWhite(color.red), overWhite(color.green), overWhite(color.blue))) > 0.4;
}

QString PinnedColorModel::string(const PinnedColor& color, PinnedColorFormat format)
{
    switch (format) {
    case PinnedColorFormat::hex: return color.hex();
    case PinnedColorFormat::rgb: return rgb(color);
    case PinnedColorFormat::hsl: return hsl(color);
    }
    return color.hex();
}

QString PinnedColorModel::text(const PinnedColorPayload& payload, PinnedColorFormat format)
{
    QStringList lines;
    for (const PinnedColor& color : payload.colors) {
        const QString form = string(color, format);
        lines.append(color.name ? *color.name + QStringLiteral(": ") + form : form);
    }
    return lines.join(u'\n');
}

size_t qHash(const PinnedColor& color, size_t seed) noexcept
{
    // Adding 0.0 turns a negative zero into a positive one, as equality already treats them.
    seed = qHashMulti(seed, color.red + 0.0, color.green + 0.0, color.blue + 0.0, color.alpha + 0.0);
    return color.name ? qHashMulti(seed, true, *color.name) : qHashMulti(seed, false);
}

} // namespace tulvo
