#pragma once

// An animated GIF read back with Qt's own reader: its frames, their delays and its loop count.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <vector>

namespace tulvo::gifexport_testing {

struct DecodedGIF {
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
    int loopCount = 0;
};

inline DecodedGIF decodeGIF(QIODevice* device)
{
    DecodedGIF decoded;
    QImageReader reader(device, "gif");
    decoded.loopCount = reader.loopCount();
    for (QImage frame; reader.read(&frame);) {
        decoded.frames.push_back(frame);
        decoded.delaysMs.push_back(reader.nextImageDelay());
    }
    return decoded;
}

inline DecodedGIF decodeGIF(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeGIF(&buffer);
}

inline DecodedGIF decodeGIFFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeGIF(&file);
}

} // namespace tulvo::gifexport_testing
