#pragma once

// Pixel comparisons the drawing tests share: drawings are checked by relations between pixels,
// never against stored pictures.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace tulvo::annotation::pixel_checks {

// The largest difference of any channel between two images of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Whether a (premultiplied) pixel is the colour, each channel within `tolerance`.
inline bool isNear(QRgb pixel, QColor expected, int tolerance = 6)
{
    const QColor actual = QColor::fromRgba(qUnpremultiply(pixel));
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

} // namespace tulvo::annotation::pixel_checks
