#pragma once

// Animated GIF89a written frame by frame onto a device: LZW-compressed indexed frames, each with its
// delay in centiseconds, and the NETSCAPE2.0 extension with loop count 0 (play forever). The frames
// share one global colour table or carry one of their own; a frame may cover part of the screen and
// leave pixels transparent, so that only what changed is written.

#include <QIODevice>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

// Where a frame lies on a GIF's logical screen, and the index that leaves the pixel beneath as the
// frames before drew it.
struct GIFFramePlacement {
    int left = 0;
    int top = 0;
    std::optional<uint8_t> transparentIndex;
};

class GIFWriter {
public:
    // `device` stays open and alive while the writer is used.
    explicit GIFWriter(QIODevice& device);

    // Header, logical screen of `width` × `height` and, when `globalPalette` is not empty, the global
    // colour table (at most 256 colours packed 0x00RRGGBB), then the loop extension.
    bool begin(int width, int height, std::span<const uint32_t> globalPalette);

    // One frame of `width` × `height` palette indices, rows top to bottom, shown for `delaySeconds`
    // (rounded to centiseconds, at least 1 cs), drawn over what the frames before left (it is not
    // disposed of). `localPalette` is the frame's own colour table; when empty the frame uses the
    // global one. An index must be below the size of the table it uses, and the frame must lie
    // inside the logical screen.
    bool addFrame(std::span<const uint8_t> indices, int width, int height, double delaySeconds,
                  std::span<const uint32_t> localPalette = {}, GIFFramePlacement placement = {});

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
