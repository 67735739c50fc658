#pragma once

// Animated GIF89a written frame by frame onto a device: LZW-compressed indexed frames, each with its
// delay in centiseconds, and the NETSCAPE2.0 extension with loop count 0 (play forever). The frames
// share one global colour table or carry one of their own.

#include <QIODevice>

#include <cstdint>
#include <span>
#include <vector>

namespace tulvo {

class GIFWriter {
public:
    // `device` stays open and alive while the writer is used.
    explicit GIFWriter(QIODevice& device);

    // Header, logical screen of `width` × `height` and, when `globalPalette` is not empty, the global
    // colour table (at most 256 colours packed 0x00RRGGBB), then the loop extension.
    bool begin(int width, int height, std::span<const uint32_t> globalPalette);

    // One frame of `width` × `height` palette indices, rows top to bottom, shown for `delaySeconds`
    // (rounded to centiseconds, at least 1 cs). `localPalette` is the frame's own colour table; when
    // empty the frame uses the global one. An index must be below the size of the table it uses.
    bool addFrame(std::span<const uint8_t> indices, int width, int height, double delaySeconds,
                  std::span<const uint32_t> localPalette = {});

    // The trailer. The device is not closed.
    bool finish();

    // The centiseconds a delay is stored as.
    static uint16_t centiseconds(double delaySeconds);

private:
    bool writeColorTable(std::span<const uint32_t> palette);
    bool write(const std::vector<uint8_t>& bytes);

    QIODevice& m_device;
    int m_width = 0;
    int m_height = 0;
    bool m_hasGlobalPalette = false;
    int m_globalPaletteSize = 0;
};

} // namespace tulvo
