#include "editor/ClipboardImageReader.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/PNGBuilder.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace tulvo {

namespace clipboard_image_reader_test {

QByteArray encoded(QColor colour, const char* format)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

} // namespace clipboard_image_reader_test

TEST(ClipboardImageReader, APNGTheOwnerCannotDeliverFallsBackToTheTIFF)
{
    FakePasteboard pasteboard;
    pasteboard.setItems({{{UTI::png, clipboard_image_reader_test::encoded(Qt::red, "PNG")},
                          {UTI::tiff, clipboard_image_reader_test::encoded(Qt::blue, "TIFF")}}});
    pasteboard.setUndeliverable({UTI::png});
    EXPECT_EQ(ClipboardImageReader::currentImageData(pasteboard),
              clipboard_image_reader_test::encoded(Qt::blue, "TIFF"));
}

TEST(ClipboardImageReader, TheBytesTakenAreThePictureAsCopiedInTheSameOrderWithoutDecoding)
{
    using namespace clipboard_image_reader_test;
    const QByteArray png = encoded(Qt::red, "PNG");
    const QByteArray tiff = encoded(Qt::blue, "TIFF");
    const QByteArray jpeg = encoded(Qt::white, "JPEG");
    // Its header is sound: the import bounds it later, as it bounds a dropped one.
    const QByteArray overCap = png_builder::blankPNG(10000, 10000);
    struct Case {
        const char* name;
        std::vector<GeneralPasteboard::Item> items;
        std::optional<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"png and tiff", {{{UTI::tiff, tiff}, {UTI::png, png}}}, png},
        {"png on a later item",
         {{{UTI::plainText, "a sentence"}}, {{UTI::tiff, tiff}}, {{UTI::png, png}}},
         png},
        {"png over the pixel cap", {{{UTI::png, overCap}, {UTI::tiff, tiff}}}, overCap},
        {"no picture header in the png", {{{UTI::png, "x"}, {UTI::tiff, tiff}}}, tiff},
        {"only another picture type", {{{UTI::plainText, "a sentence"}, {UTI::jpeg, jpeg}}}, jpeg},
        {"none names a picture", {{{UTI::png, "x"}, {UTI::tiff, "y"}}}, std::nullopt},
        {"text only", {{{UTI::plainText, "a sentence"}}}, std::nullopt},
        {"empty clipboard", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard pasteboard;
        pasteboard.setItems(c.items);
        EXPECT_EQ(ClipboardImageReader::currentImageData(pasteboard), c.expected);
    }
}

} // namespace tulvo
