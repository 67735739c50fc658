#pragma once

// Animated GIF files written byte by byte, for tests of what decodes animations: any canvas a header
// may claim and any number of frames, each frame a single pixel, so the file stays a few bytes a
// frame however large the canvas every frame is drawn on.

#include <QByteArray>

#include <cstdint>

namespace tulvo::gif_builder {

inline void appendShort(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

// A GIF89a of `frames` frames on a width x height canvas, looping forever, `delayCentiseconds`
// apart. Frame i is one pixel at the top left, black or white in turn.
inline QByteArray animatedGIF(std::uint16_t width, std::uint16_t height, int frames,
                              int delayCentiseconds = 4)
{
    QByteArray out("GIF89a");
    appendShort(out, width);
    appendShort(out, height);
    out.append(static_cast<char>(0x80)); // a global colour table of 2 entries
    out.append('\0');                    // background colour
    out.append('\0');                    // aspect
    out.append(QByteArray("\x00\x00\x00\xff\xff\xff", 6));
    // Loop forever.
    out.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int i = 0; i < frames; ++i) {
        out.append(QByteArray("\x21\xf9\x04\x00", 4)); // graphic control: no disposal
        appendShort(out, static_cast<std::uint16_t>(delayCentiseconds));
        out.append(QByteArray("\x00\x00", 2)); // transparent index, terminator
        out.append(',');                       // image descriptor: 1 x 1 at 0,0
        appendShort(out, 0);
        appendShort(out, 0);
        appendShort(out, 1);
        appendShort(out, 1);
        out.append('\0');
        // LZW, minimum code size 2, 3-bit codes: clear (4), the pixel's index, end (5).
        const int index = i % 2;
        const int packed = 4 | (index << 3) | (5 << 6);
        out.append('\x02');
        out.append(QByteArray("\x02", 1));
        out.append(static_cast<char>(packed & 0xff));
        out.append(static_cast<char>(packed >> 8));
        out.append('\0');
    }
    out.append(';');
    return out;
}

} // namespace tulvo::gif_builder
