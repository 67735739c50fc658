#include "screenshotoverlay/ColorTexts.h"

#include <algorithm>
#include <cmath>

namespace tulvo::ColorTexts {

QString hex(PixelColor color)
{
    const auto digits = [](std::uint8_t value) {
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + digits(color.red) + digits(color.green) + digits(color.blue);
}

QString rgb(PixelColor color)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red).arg(color.green).arg(color.blue);
}

QString hsl(PixelColor color)
{
    const double r = color.red / 255.0;
    const double g = color.green / 255.0;
    const double b = color.blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double lightness = (max + min) / 2;
    double hue = 0;
    double saturation = 0;
    if (max != min) {
        const double d = max - min;
        saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
        double sixths = 0;
        if (max == r)
            sixths = (g - b) / d + (g < b ? 6 : 0);
        else if (max == g)
            sixths = (b - r) / d + 2;
        else
            sixths = (r - g) / d + 4;
        hue = sixths / 6 * 360;
    }
    const auto whole = [](double value) { return static_cast<int>(std::round(value)); };
    return QStringLiteral("hsl(%1, %2%, %3%)")
        .arg(whole(hue))
        .arg(whole(saturation * 100))
        .arg(whole(lightness * 100));
}

} // namespace tulvo::ColorTexts
