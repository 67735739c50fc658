#include "platform/x11/XcbImageConversion.h"

#include <QColorSpace>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstring>
#include <vector>

namespace tulvo::xcb_image_conversion_test {

using xcb_support::PixelLayout;

constexpr bool kHostMsbFirst = std::endian::native == std::endian::big;

// `pixels` written as ZPixmap bytes of `bytes` each in the given order, every line followed by
// `padding` filler bytes.
std::vector<std::uint8_t> zpixmap(const std::vector<std::vector<std::uint32_t>>& lines, int bytes,
                                  bool msbFirst, int padding)
{
    std::vector<std::uint8_t> data;
    for (const auto& line : lines) {
        for (const std::uint32_t pixel : line)
            for (int b = 0; b < bytes; ++b) {
                const int significance = msbFirst ? bytes - 1 - b : b;
                data.push_back(std::uint8_t(pixel >> (8 * significance)));
            }
        data.insert(data.end(), std::size_t(padding), 0xa5);
    }
    return data;
}

struct ConversionCase {
    const char* name;
    PixelLayout layout;
    int width;
    int height;
    std::vector<std::uint8_t> data;
    // Empty when the conversion is refused.
    std::vector<QRgb> expected;
    QImage::Format format = QImage::Format_RGB32;
};

PixelLayout layout(int depth, int bitsPerPixel, int scanlinePad, bool msbFirst, std::uint32_t red,
                   std::uint32_t green, std::uint32_t blue, std::uint32_t alpha = 0)
{
    return PixelLayout{.depth = depth,
                       .bitsPerPixel = bitsPerPixel,
                       .scanlinePad = scanlinePad,
                       .mostSignificantByteFirst = msbFirst,
                       .redMask = red,
                       .greenMask = green,
                       .blueMask = blue,
                       .alphaMask = alpha};
}

std::vector<ConversionCase> conversionCases()
{
    const PixelLayout argbNative = layout(32, 32, 32, kHostMsbFirst, 0xff0000, 0xff00, 0xff, 0xff000000u);
    const PixelLayout argbMsb = layout(32, 32, 32, true, 0xff0000, 0xff00, 0xff, 0xff000000u);
    const PixelLayout argbLsb = layout(32, 32, 32, false, 0xff0000, 0xff00, 0xff, 0xff000000u);
    const PixelLayout rgbNative = layout(24, 32, 32, kHostMsbFirst, 0xff0000, 0xff00, 0xff);
    const PixelLayout rgbMsb = layout(24, 32, 32, true, 0xff0000, 0xff00, 0xff);
    const PixelLayout bgrLsb = layout(24, 32, 32, false, 0xff, 0xff00, 0xff0000);
    const PixelLayout packed24Msb = layout(24, 24, 32, true, 0xff0000, 0xff00, 0xff);
    const PixelLayout rgb565 = layout(16, 16, 32, false, 0xf800, 0x07e0, 0x001f);
    const PixelLayout rgb565Msb = layout(16, 16, 16, true, 0xf800, 0x07e0, 0x001f);
    const PixelLayout rgb101010 = layout(30, 32, 32, false, 0x3ff00000, 0xffc00, 0x3ff);
    // The undefined byte above a 24-bit colour is set on purpose: the image must come out opaque.
    return {
        {"NativeWithAlphaKeepsPremultipliedAlpha",
         argbNative,
         2,
         2,
         zpixmap({{0x80402010, 0x00000000}, {0xff00ff00, 0x40404040}}, 4, kHostMsbFirst, 0),
         {0x80402010, 0x00000000, 0xff00ff00, 0x40404040},
         QImage::Format_ARGB32_Premultiplied},
        {"MsbFirstWithAlphaReadsEachChannel",
         argbMsb,
         2,
         1,
         zpixmap({{0x80402010, 0xff0000ff}}, 4, true, 0),
         {0x80402010, 0xff0000ff},
         QImage::Format_ARGB32_Premultiplied},
        {"LsbFirstWithAlphaReadsEachChannel",
         argbLsb,
         2,
         1,
         zpixmap({{0x80402010, 0x20000020}}, 4, false, 0),
         {0x80402010, 0x20000020},
         QImage::Format_ARGB32_Premultiplied},
        {"NativeWithoutAlphaIsOpaque",
         rgbNative,
         2,
         1,
         zpixmap({{0x00123456, 0x7f000000}}, 4, kHostMsbFirst, 0),
         {0xff123456, 0xff000000}},
        {"MsbFirstWithoutAlphaIsOpaque",
         rgbMsb,
         2,
         1,
         zpixmap({{0x00123456, 0x7fabcdef}}, 4, true, 0),
         {0xff123456, 0xffabcdef}},
        {"SwappedMasksAreFollowed", bgrLsb, 1, 1, zpixmap({{0x00123456}}, 4, false, 0), {0xff563412}},
        {"PackedThreeBytePixelsSkipLinePadding",
         packed24Msb,
         2,
         2,
         zpixmap({{0x112233, 0x445566}, {0x778899, 0xaabbcc}}, 3, true, 2),
         {0xff112233, 0xff445566, 0xff778899, 0xffaabbcc}},
        // Five- and six-bit channels widen to the nearest 8-bit value; full scale is 255.
        {"Rgb565SkipsLinePaddingAndRoundsChannels",
         rgb565,
         3,
         2,
         zpixmap({{0xf800, 0x07e0, 0x001f}, {0x0000, 0xffff, (3u << 11) | (11u << 5) | 4u}}, 2, false, 2),
         {0xffff0000, 0xff00ff00, 0xff0000ff, 0xff000000, 0xffffffff, qRgb(25, 45, 33)}},
        {"Rgb565MsbFirst",
         rgb565Msb,
         1,
         2,
         zpixmap({{0xf81f}, {0x07e0}}, 2, true, 0),
         {0xffff00ff, 0xff00ff00}},
        // Ten-bit channels narrow to the nearest 8-bit value.
        {"TenBitChannelsRoundToEightBits",
         rgb101010,
         2,
         1,
         zpixmap({{0x3fffffff, (3u << 20) | (514u << 10) | 1021u}}, 4, false, 0),
         {0xffffffff, qRgb(1, 128, 255)}},
        {"ShortDataIsRefused",
         rgb565,
         3,
         2,
         [] {
             auto data = zpixmap({{1, 2, 3}, {4, 5, 6}}, 2, false, 2);
             data.resize(data.size() - 1);
             return data;
         }(),
         {}},
        {"ShortThirtyTwoBitDataIsRefused", argbNative, 2, 2, zpixmap({{1, 2}, {3}}, 4, kHostMsbFirst, 0), {}},
        {"EightBitPixelsAreRefused",
         layout(8, 8, 32, false, 0xe0, 0x1c, 0x03),
         4,
         1,
         zpixmap({{1, 2, 3, 4}}, 1, false, 0),
         {}},
        {"MissingMaskIsRefused",
         layout(24, 32, 32, false, 0xff0000, 0xff00, 0),
         1,
         1,
         zpixmap({{0x123456}}, 4, false, 0),
         {}},
        {"EmptySizeIsRefused", rgbNative, 0, 1, zpixmap({{1}}, 4, kHostMsbFirst, 0), {}},
    };
}

TEST(XcbImageConversion, ConvertsZPixmapBytes)
{
    for (const ConversionCase& c : conversionCases()) {
        SCOPED_TRACE(c.name);
        const auto image =
            xcb_support::imageFromZPixmap(c.data.data(), c.data.size(), c.width, c.height, c.layout);
        if (c.expected.empty()) {
            EXPECT_EQ(image, std::nullopt);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(image->size(), QSize(c.width, c.height));
        EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
        // The stored words, not pixel(), which makes RGB32 opaque whatever is stored.
        std::vector<QRgb> pixels;
        for (int y = 0; y < image->height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(y));
            pixels.insert(pixels.end(), line, line + image->width());
        }
        EXPECT_EQ(pixels, c.expected);
    }
}

// Where the layout is the image's own, an image over the bytes themselves: the same words as the
// conversion's, without a copy, and the bytes handed back once the last copy of the image is gone.
TEST(XcbImageConversion, MakesAnImageOverZPixmapBytesLaidOutAsItsOwn)
{
    for (ConversionCase c : conversionCases()) {
        SCOPED_TRACE(c.name);
        int released = 0;
        const auto release = [](void* count) { ++*static_cast<int*>(count); };
        QImage image = xcb_support::imageOverZPixmap(c.data.data(), c.data.size(), c.width, c.height,
                                                     c.layout, release, &released);
        if (c.expected.empty() || !xcb_support::pixelsAsInImage(c.layout)) {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(released, 0);
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.constBits(), c.data.data());
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        std::vector<QRgb> pixels;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            pixels.insert(pixels.end(), line, line + image.width());
        }
        EXPECT_EQ(pixels, c.expected);
        QImage copy = image;
        image = QImage();
        EXPECT_EQ(released, 0) << "handed back while a copy still holds the bytes";
        EXPECT_EQ(copy.constBits(), c.data.data());
        copy = QImage();
        EXPECT_EQ(released, 1);
    }
}

// A connection setup as a server sends it: one screen with one visual of each depth given.
class FakeSetup {
public:
    struct Visual {
        std::uint8_t depth;
        xcb_visualid_t id;
        std::uint8_t visualClass;
        std::uint32_t red, green, blue;
    };

    FakeSetup(std::uint8_t byteOrder, const std::vector<xcb_format_t>& formats,
              const std::vector<Visual>& visuals)
    {
        xcb_setup_t setup{};
        setup.status = 1;
        setup.roots_len = 1;
        setup.pixmap_formats_len = std::uint8_t(formats.size());
        setup.image_byte_order = byteOrder;
        append(setup);
        for (const xcb_format_t& format : formats)
            append(format);
        xcb_screen_t screen{};
        screen.allowed_depths_len = std::uint8_t(visuals.size());
        append(screen);
        for (const Visual& v : visuals) {
            xcb_depth_t depth{};
            depth.depth = v.depth;
            depth.visuals_len = 1;
            append(depth);
            xcb_visualtype_t visual{};
            visual.visual_id = v.id;
            visual._class = v.visualClass;
            visual.red_mask = v.red;
            visual.green_mask = v.green;
            visual.blue_mask = v.blue;
            append(visual);
        }
    }

    const xcb_setup_t* get() const { return reinterpret_cast<const xcb_setup_t*>(m_words.data()); }

private:
    template <typename T> void append(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0);
        const std::size_t at = m_words.size();
        m_words.resize(at + sizeof(T) / 4);
        std::memcpy(m_words.data() + at, &value, sizeof(T));
    }

    std::vector<std::uint32_t> m_words;
};

xcb_format_t format(std::uint8_t depth, std::uint8_t bitsPerPixel, std::uint8_t scanlinePad)
{
    xcb_format_t f{};
    f.depth = depth;
    f.bits_per_pixel = bitsPerPixel;
    f.scanline_pad = scanlinePad;
    return f;
}

TEST(XcbImageConversion, LayoutComesFromTheVisualAndThePixmapFormatOfItsDepth)
{
    const FakeSetup setup(XCB_IMAGE_ORDER_MSB_FIRST,
                          {format(8, 8, 32), format(16, 16, 16), format(24, 32, 32), format(32, 32, 32)},
                          {{24, 0x21, XCB_VISUAL_CLASS_TRUE_COLOR, 0xff0000, 0xff00, 0xff},
                           {32, 0x22, XCB_VISUAL_CLASS_TRUE_COLOR, 0xff0000, 0xff00, 0xff},
                           {16, 0x23, XCB_VISUAL_CLASS_TRUE_COLOR, 0xf800, 0x07e0, 0x001f},
                           {8, 0x24, XCB_VISUAL_CLASS_PSEUDO_COLOR, 0, 0, 0},
                           {30, 0x25, XCB_VISUAL_CLASS_TRUE_COLOR, 0x3ff00000, 0xffc00, 0x3ff}});

    EXPECT_EQ(xcb_support::findVisual(setup.get(), 0x99), nullptr);
    const auto layoutOf = [&](xcb_visualid_t id, std::uint8_t depth) {
        const xcb_visualtype_t* visual = xcb_support::findVisual(setup.get(), id);
        EXPECT_NE(visual, nullptr);
        return visual ? xcb_support::pixelLayout(setup.get(), *visual, depth) : std::nullopt;
    };

    struct Expected {
        xcb_visualid_t visual;
        std::uint8_t depth;
        std::optional<PixelLayout> layout;
    };
    const std::vector<Expected> cases{
        {0x21, 24, layout(24, 32, 32, true, 0xff0000, 0xff00, 0xff)},
        // Depth 32 carries alpha in the bits the colours leave.
        {0x22, 32, layout(32, 32, 32, true, 0xff0000, 0xff00, 0xff, 0xff000000u)},
        {0x23, 16, layout(16, 16, 16, true, 0xf800, 0x07e0, 0x001f)},
        // A palette is not read.
        {0x24, 8, std::nullopt},
        // No pixmap format for depth 30 in this setup.
        {0x25, 30, std::nullopt},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.visual);
        const auto got = layoutOf(c.visual, c.depth);
        ASSERT_EQ(got.has_value(), c.layout.has_value());
        if (!got) continue;
        EXPECT_EQ(got->depth, c.layout->depth);
        EXPECT_EQ(got->bitsPerPixel, c.layout->bitsPerPixel);
        EXPECT_EQ(got->scanlinePad, c.layout->scanlinePad);
        EXPECT_EQ(got->mostSignificantByteFirst, c.layout->mostSignificantByteFirst);
        EXPECT_EQ(got->redMask, c.layout->redMask);
        EXPECT_EQ(got->greenMask, c.layout->greenMask);
        EXPECT_EQ(got->blueMask, c.layout->blueMask);
        EXPECT_EQ(got->alphaMask, c.layout->alphaMask);
    }
}

} // namespace tulvo::xcb_image_conversion_test
