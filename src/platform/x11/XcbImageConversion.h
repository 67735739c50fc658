#pragma once

// Turns the ZPixmap images an X server sends into QImages. Private to this folder, like
// XcbSupport.h.

#include <QImage>

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tulvo::xcb_support {

// How a server lays out the pixels of one depth and visual in a ZPixmap image.
struct PixelLayout {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 32;
    bool mostSignificantByteFirst = false;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    // The bits of a pixel that are not colour, at depth 32 only (a visual of that depth carries
    // premultiplied alpha there); none otherwise.
    std::uint32_t alphaMask = 0;
};

// The visual of that id on any screen of the server; none when there is no such visual.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id);

// The layout of images of `depth` drawn with `visual`; none when their colours are not given by
// masks (palettes are not read) or their pixels are not 16, 24 or 32 bits wide.
std::optional<PixelLayout> pixelLayout(const xcb_setup_t* setup, const xcb_visualtype_t& visual,
                                       std::uint8_t depth);

// The bytes of one line of an image `width` pixels wide, padding included.
std::size_t bytesPerLine(const PixelLayout& layout, int width);

// The pixels as an sRGB image: premultiplied ARGB when the layout has alpha, opaque RGB otherwise.
// Every channel is scaled to 8 bits, rounding to the nearest value. None when the size is empty, the
// layout is not supported, the data is shorter than the image or memory runs out.
std::optional<QImage> imageFromZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                                       const PixelLayout& layout);

// Whether imageFromZPixmap() takes the pixels of this layout as they stand (32-bit pixels in the
// image's own order and masks), so that imageOverZPixmap() can make the image over the data itself.
bool pixelsAsInImage(const PixelLayout& layout);

// What becomes of the unused top byte of pixels without alpha in an image over the server's bytes:
// set to 255, as QImage's opaque format has it, or left as the server wrote it, for a reader of the
// colour alone (an encoder): setting it writes every pixel once more, which for an 8K display takes
// as long as reading it.
enum class UnusedByte { madeOpaque, leftAsRead };

// As imageFromZPixmap() for a layout of pixelsAsInImage(), but over `data` itself rather than a copy:
// the opaque pixels get their unused byte set to 255 in place (unless `unusedByte` leaves it), and
// `cleanup(cleanupInfo)` runs once the last copy of the image is gone. A null image (and no cleanup)
// where imageFromZPixmap() gives none or the layout is not one of pixelsAsInImage().
QImage imageOverZPixmap(std::uint8_t* data, std::size_t length, int width, int height,
                        const PixelLayout& layout, QImageCleanupFunction cleanup, void* cleanupInfo,
                        UnusedByte unusedByte = UnusedByte::madeOpaque);

// As imageFromZPixmap(), written into `image`: its own memory is used again when it already has the
// size and format and nobody else holds it (no allocation, no fresh pages), else a new image is put
// there. False where imageFromZPixmap() gives none; `image` is then unspecified.
bool convertZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                    const PixelLayout& layout, QImage& image);

} // namespace tulvo::xcb_support
