#pragma once

// A picture of random pixels, which no encoder can squeeze: a movie of them fills a small disk
// within seconds.

#include <QImage>
#include <QRandomGenerator>
#include <QSize>

namespace tulvo::testing {

inline QImage noiseImage(QSize size, QRandomGenerator& random)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

} // namespace tulvo::testing
