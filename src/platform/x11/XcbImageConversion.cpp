#include "platform/x11/XcbImageConversion.h"

#include <QColorSpace>

#include <bit>
#include <cstring>

namespace tulvo::xcb_support {

// Named rather than anonymous: sources are compiled in unity batches.
namespace image_conversion_detail {

// Only true-colour pixels of 16 to 32 bits name their colours by masks; palettes are not read.
bool supported(const PixelLayout& layout)
{
    return layout.redMask != 0 && layout.greenMask != 0 && layout.blueMask != 0 &&
           (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32) &&
           layout.scanlinePad > 0 && layout.scanlinePad % 8 == 0;
}

// One channel of a pixel, widened or narrowed to 8 bits with rounding, so that a channel at full
// scale gives 255 whatever its width.
struct Channel {
    explicit Channel(std::uint32_t mask)
        : shift(std::countr_zero(mask)), maximum(mask >> std::countr_zero(mask))
    {
    }
    std::uint32_t of(std::uint32_t pixel) const
    {
        const std::uint64_t value = (pixel >> shift) & maximum;
        return std::uint32_t((value * 255 + maximum / 2) / maximum);
    }
    int shift;
    std::uint64_t maximum;
};

QImage::Format imageFormat(const PixelLayout& layout)
{
    return layout.alphaMask != 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// Without alpha the top byte of a 32-bit pixel is undefined, and an RGB32 image wants it opaque.
void makeOpaque(std::uint32_t* line, int width)
{
    for (int x = 0; x < width; ++x)
        line[x] |= 0xff000000u;
}

// Whether the ZPixmap's size and length hold an image of that size.
bool fits(const PixelLayout& layout, std::size_t length, int width, int height)
{
    return supported(layout) && width > 0 && height > 0 &&
           length >= bytesPerLine(layout, width) * std::size_t(height);
}

} // namespace image_conversion_detail

using namespace image_conversion_detail;

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id) return visuals.data;
    return nullptr;
}

std::optional<PixelLayout> pixelLayout(const xcb_setup_t* setup, const xcb_visualtype_t& visual,
                                       std::uint8_t depth)
{
    PixelLayout layout;
    layout.depth = depth;
    layout.mostSignificantByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    bool formatFound = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0 && !formatFound;
         xcb_format_next(&formats)) {
        if (formats.data->depth != depth) continue;
        layout.bitsPerPixel = formats.data->bits_per_pixel;
        layout.scanlinePad = formats.data->scanline_pad;
        formatFound = true;
    }
    layout.redMask = visual.red_mask;
    layout.greenMask = visual.green_mask;
    layout.blueMask = visual.blue_mask;
    if (depth == 32) layout.alphaMask = ~(layout.redMask | layout.greenMask | layout.blueMask);
    if (!formatFound || !supported(layout)) return std::nullopt;
    return layout;
}

std::size_t bytesPerLine(const PixelLayout& layout, int width)
{
    const std::size_t bits = std::size_t(width) * std::size_t(layout.bitsPerPixel);
    const std::size_t pad = std::size_t(layout.scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

std::optional<QImage> imageFromZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                                       const PixelLayout& layout)
{
    QImage image;
    if (!convertZPixmap(data, length, width, height, layout, image)) return std::nullopt;
    return image;
}

bool pixelsAsInImage(const PixelLayout& layout)
{
    constexpr bool hostIsLittleEndian = std::endian::native == std::endian::little;
    const bool nativeOrder = layout.mostSignificantByteFirst != hostIsLittleEndian;
    return layout.bitsPerPixel == 32 && nativeOrder && layout.redMask == 0xff0000 &&
           layout.greenMask == 0xff00 && layout.blueMask == 0xff &&
           (layout.alphaMask == 0 || layout.alphaMask == 0xff000000u);
}

QImage imageOverZPixmap(std::uint8_t* data, std::size_t length, int width, int height,
                        const PixelLayout& layout, QImageCleanupFunction cleanup, void* cleanupInfo,
                        UnusedByte unusedByte)
{
    if (!pixelsAsInImage(layout) || !fits(layout, length, width, height)) return {};
    const std::size_t stride = bytesPerLine(layout, width);
    if (layout.alphaMask == 0 && unusedByte == UnusedByte::madeOpaque)
        for (int y = 0; y < height; ++y)
            makeOpaque(reinterpret_cast<std::uint32_t*>(data + stride * std::size_t(y)), width);
    QImage image(data, width, height, qsizetype(stride), imageFormat(layout), cleanup, cleanupInfo);
    // Setting the colour space copies nothing: the image is not shared yet.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

bool convertZPixmap(const std::uint8_t* data, std::size_t length, int width, int height,
                    const PixelLayout& layout, QImage& image)
{
    if (!fits(layout, length, width, height)) return false;
    const std::size_t stride = bytesPerLine(layout, width);
    const bool withAlpha = layout.alphaMask != 0;
    const QImage::Format format = imageFormat(layout);
    if (image.size() != QSize(width, height) || image.format() != format || !image.isDetached())
        image = QImage(width, height, format);
    if (image.isNull()) return false;

    if (pixelsAsInImage(layout)) {
        // The common case: the image's own layout.
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            std::memcpy(line, data + stride * std::size_t(y), std::size_t(width) * 4);
            if (!withAlpha) makeOpaque(line, width);
        }
    } else {
        const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
        // Read only with alpha; any non-zero mask makes it where there is none.
        const Channel alpha(withAlpha ? layout.alphaMask : 0xffu);
        const int bytes = layout.bitsPerPixel / 8;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = data + stride * std::size_t(y);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x, source += bytes) {
                std::uint32_t pixel = 0;
                for (int b = 0; b < bytes; ++b) {
                    const int significance = layout.mostSignificantByteFirst ? bytes - 1 - b : b;
                    pixel |= std::uint32_t(source[b]) << (8 * significance);
                }
                const std::uint32_t a = withAlpha ? alpha.of(pixel) : 0xffu;
                line[x] = a << 24 | red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
            }
        }
    }
    image.setColorSpace(QColorSpace::SRgb);
    return true;
}

} // namespace tulvo::xcb_support
