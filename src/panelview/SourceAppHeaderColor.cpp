#include "panelview/SourceAppHeaderColor.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace tulvo::SourceAppHeaderColor {

std::optional<QColor> dominantColor(std::span<const std::uint8_t> premultipliedRGBA)
{
    if (premultipliedRGBA.size() != static_cast<std::size_t>(kSide * kSide * 4)) return std::nullopt;
    double total = 0;
    double sumR = 0;
    double sumG = 0;
    double sumB = 0;
    for (std::size_t at = 0; at < premultipliedRGBA.size(); at += 4) {
        const double a = premultipliedRGBA[at + 3] / 255.0;
        if (!(a > kMinAlpha)) continue;
        const double r = premultipliedRGBA[at] / 255.0 / a;
        const double g = premultipliedRGBA[at + 1] / 255.0 / a;
        const double b = premultipliedRGBA[at + 2] / 255.0 / a;
        const double maximum = std::max({r, g, b});
        if (!(maximum > kMinBrightness)) continue;
        const double minimum = std::min({r, g, b});
        const double s = (maximum - minimum) / maximum;
        if (!(s > kMinSaturation)) continue;
        const double w = a * s * s;
        total += w;
        sumR += r * w;
        sumG += g * w;
        sumB += b * w;
    }
    if (!(total > kMinTotalWeight)) return std::nullopt;
    const QColor mean = QColor::fromRgbF(static_cast<float>(std::min(sumR / total, 1.0)),
                                         static_cast<float>(std::min(sumG / total, 1.0)),
                                         static_cast<float>(std::min(sumB / total, 1.0)));
    float hue = 0;
    float saturation = 0;
    float brightness = 0;
    mean.getHsvF(&hue, &saturation, &brightness);
    saturation =
        std::clamp(saturation, static_cast<float>(kSaturationLow), static_cast<float>(kSaturationHigh));
    brightness =
        std::clamp(brightness, static_cast<float>(kBrightnessLow), static_cast<float>(kBrightnessHigh));
    return QColor::fromHsvF(std::max(hue, 0.0F), saturation, brightness);
}

std::optional<QColor> dominantColor(const QImage& icon)
{
    if (icon.isNull()) return std::nullopt;
    QImage small(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, kSide, kSide), icon);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        const auto* line = small.constScanLine(y);
        bytes.insert(bytes.end(), line, line + kSide * 4);
    }
    return dominantColor(bytes);
}

QString appKey(const SourceApp& source)
{
    if (source.bundleID) return *source.bundleID;
    if (source.name) return *source.name;
    return {};
}

namespace {
QHash<QString, std::optional<QColor>>& cache()
{
    static QHash<QString, std::optional<QColor>> colors;
    return colors;
}
} // namespace

std::optional<QColor> color(const SourceApp& source, const IconSource& icon)
{
    const QString key = appKey(source);
    auto& colors = cache();
    if (const auto kept = colors.constFind(key); kept != colors.cend()) return *kept;
    std::optional<QColor> found;
    if (icon) {
        if (const auto image = icon(source)) found = dominantColor(*image);
    }
    colors.insert(key, found);
    return found;
}

std::size_t cachedCount()
{
    return static_cast<std::size_t>(cache().size());
}

} // namespace tulvo::SourceAppHeaderColor
