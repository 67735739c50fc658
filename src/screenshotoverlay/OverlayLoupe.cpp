#include "screenshotoverlay/OverlayLoupe.h"

#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "settings/SettingsService.h"

#include <QColorSpace>
#include <QColorTransform>

namespace tulvo {

namespace overlay_loupe_detail {

std::optional<double> storedZoom(const SettingsService* settings)
{
    return settings ? settings->current<ScreenshotOverlaySettings>().loupeZoom : std::nullopt;
}

} // namespace overlay_loupe_detail

OverlayLoupe::OverlayLoupe(SettingsService* settings)
    : m_settings(settings), m_zoom(LoupeGeometry::initialZoom(overlay_loupe_detail::storedZoom(settings)))
{
}

void OverlayLoupe::adjustZoom(double steps)
{
    if (!m_point || steps == 0) return;
    const std::optional<double> zoom = m_zoom.adjust(steps);
    if (!zoom || !m_settings) return;
    m_settings->set(&ScreenshotOverlaySettings::loupeZoom, zoom);
}

double OverlayLoupe::scrollSteps(double dy, bool precise)
{
    return precise ? dy * kPreciseScrollStep : dy / kLinesPerZoomStep;
}

std::optional<PixelColor> OverlayLoupe::pixelColor(const QImage& picture, double scale, QPointF local)
{
    if (picture.isNull()) return std::nullopt;
    const std::optional<QPoint> pixel = LoupeGeometry::pixelUnder(local, scale, picture.size());
    if (!pixel) return std::nullopt;
    QColor color = picture.pixelColor(*pixel);
    const QColorSpace space = picture.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        color = space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb)).map(color);
    color = color.toRgb();
    return PixelColor{.red = static_cast<std::uint8_t>(color.red()),
                      .green = static_cast<std::uint8_t>(color.green()),
                      .blue = static_cast<std::uint8_t>(color.blue())};
}

} // namespace tulvo
