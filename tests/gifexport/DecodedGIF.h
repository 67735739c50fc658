#pragma once

// An animated GIF read back with Qt's own reader: its frames (each as the whole screen shows it),
// their delays and its loop count; and the rectangles its frames were written as.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QString>

#include <vector>

namespace tulvo::gifexport_testing {

struct DecodedGIF {
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
    int loopCount = 0;
};

// The rectangles the frames of a GIF file cover on its logical screen, in order, read from their image
// descriptors (extensions and colour tables skipped); empty for what is no GIF.
inline std::vector<QRect> frameRectangles(const QByteArray& gif)
{
    std::vector<QRect> rectangles;
    if (gif.size() < 13 || !gif.startsWith("GIF89a")) return rectangles;
    const auto byte = [&gif](qsizetype at) { return at < gif.size() ? static_cast<uint8_t>(gif[at]) : 0; };
    const auto word = [&byte](qsizetype at) { return byte(at) | byte(at + 1) << 8; };
    const auto table = [](uint8_t flags) { return flags & 0x80 ? 3 * (2 << (flags & 0x07)) : 0; };
    const auto skipBlocks = [&](qsizetype at) {
        while (at < gif.size() && byte(at) != 0)
            at += 1 + byte(at);
        return at + 1;
    };
    qsizetype at = 13 + table(byte(10));
    while (at < gif.size()) {
        const uint8_t introducer = byte(at);
        if (introducer == 0x21) {
            at = skipBlocks(at + 2);
        } else if (introducer == 0x2C) {
            rectangles.emplace_back(word(at + 1), word(at + 3), word(at + 5), word(at + 7));
            at += 10 + table(byte(at + 9));
            at = skipBlocks(at + 1); // past the LZW code size
        } else {
            break;
        }
    }
    return rectangles;
}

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
