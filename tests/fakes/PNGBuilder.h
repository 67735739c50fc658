#pragma once

// PNG files written byte by byte, for tests of what decodes images: any size a header may claim,
// with as much or as little pixel data as the test wants, without the pixels ever existing in memory.
// Also plain PNGs of one colour, encoded by Qt.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <cstdint>

namespace tulvo::png_builder {

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray typed = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return chunk + typed + crc;
}

// The signature and an IHDR chunk of an 8-bit RGBA image.
inline QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

// A zlib stream of `count` zero bytes, written by hand so that hundreds of megabytes never have to
// exist in memory: one block of fixed Huffman codes, a literal zero followed by copies of 258 bytes
// at distance 1.
inline QByteArray zlibOfZeros(qint64 count)
{
    QByteArray out("\x78\x01", 2);
    quint32 bits = 0;
    int used = 0;
    const auto put = [&](quint32 value, int length) { // least significant bit first
        bits |= value << used;
        used += length;
        while (used >= 8) {
            out.append(static_cast<char>(bits & 0xff));
            bits >>= 8;
            used -= 8;
        }
    };
    const auto putCode = [&](quint32 code, int length) { // Huffman codes go most significant bit first
        for (int bit = length - 1; bit >= 0; --bit) {
            put((code >> bit) & 1u, 1);
        }
    };
    put(1, 1); // final block
    put(1, 2); // fixed codes
    qint64 left = count;
    if (left > 0) {
        putCode(0x30, 8); // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        putCode(0xC5, 8); // length 258
        putCode(0, 5);    // distance 1
    }
    for (; left > 0; --left) {
        putCode(0x30, 8);
    }
    putCode(0, 7); // end of block
    if (used > 0) {
        put(0, 8 - used);
    }
    // Adler-32 of zeros: the first sum stays 1, the second grows by 1 per byte.
    QByteArray adler(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(count % 65521) << 16 | 1u, adler.data());
    return out + adler;
}

// The bytes of `rows` rows of transparent pixels, as the image data of a width-wide RGBA image.
inline qint64 rowBytes(quint32 width, quint32 rows)
{
    return qint64(rows) * (1 + 4 * qint64(width)); // a filter byte starts each row
}

// A transparent PNG of the given size, every pixel present.
inline QByteArray blankPNG(quint32 width, quint32 height)
{
    return pngHeader(width, height) + pngChunk("IDAT", zlibOfZeros(rowBytes(width, height))) +
           pngChunk("IEND", {});
}

// A PNG whose header announces a 65535 x 65535 image (16 GiB decoded) and holds one row of pixels.
inline QByteArray pngClaimingHugeSize()
{
    return pngHeader(65535, 65535) + pngChunk("IDAT", zlibOfZeros(rowBytes(65535, 1))) + pngChunk("IEND", {});
}

// A file of under 3 MB whose header claims 30000 x 30000 pixels and whose data, all valid, fill the
// first 4000 rows (480 MB of pixels): what a decoder that trusts the header works through for
// seconds before it finds the rest missing.
inline QByteArray hostilePNG()
{
    return pngHeader(30000, 30000) + pngChunk("IDAT", zlibOfZeros(rowBytes(30000, 4000))) +
           pngChunk("IEND", {});
}

// A PNG of `size` filled with `color`.
inline QByteArray filledPNG(QSize size, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace tulvo::png_builder
