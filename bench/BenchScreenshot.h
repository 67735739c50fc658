#pragma once

// A full-size screenshot for the annotation benchmarks.

#include <QImage>

namespace tulvo::bench {

inline constexpr int kScreenshotWidth = 2880;
inline constexpr int kScreenshotHeight = 1800;

// Busy enough that no filter gets away with flat areas: stripes, blocks and a gradient.
inline QImage busyScreenshot()
{
    QImage image(kScreenshotWidth, kScreenshotHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kScreenshotHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kScreenshotWidth; ++x)
            row[x] = qRgb((x * 255) / kScreenshotWidth, (y / 9) % 2 ? 230 : 40, (x / 37 + y / 23) % 256);
    }
    return image;
}

} // namespace tulvo::bench
