#include "editor/ClipboardImageReader.h"

#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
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

// The colour of the picture read, or an invalid colour when there is none.
QColor readColour(FakePasteboard& pasteboard)
{
    const std::optional<QImage> image = ClipboardImageReader::currentImage(pasteboard);
    if (!image) return {};
    return image->pixelColor(2, 2);
}

} // namespace clipboard_image_reader_test

TEST(ClipboardImageReader, ThePNGComesFirstThenTheTIFFThenAnyOtherPicture)
{
    using namespace clipboard_image_reader_test;
    const QByteArray png = encoded(Qt::red, "PNG");
    const QByteArray tiff = encoded(Qt::blue, "TIFF");
    const QByteArray jpeg = encoded(Qt::white, "JPEG");
    const Representation text{UTI::plainText, "a sentence"};
    // Decodes only past the header's size check: 10000 x 10000 is over the program's pixel cap.
    const QByteArray overCap = png_builder::blankPNG(10000, 10000);

    struct Case {
        const char* name;
        std::vector<GeneralPasteboard::Item> items;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"png and tiff", {{{UTI::tiff, tiff}, {UTI::png, png}}}, Qt::red},
        {"png on a later item", {{text}, {{UTI::tiff, tiff}}, {{UTI::png, png}}}, Qt::red},
        {"undecodable png", {{{UTI::png, "not a picture"}, {UTI::tiff, tiff}}}, Qt::blue},
        {"png over the pixel cap", {{{UTI::png, overCap}, {UTI::tiff, tiff}}}, Qt::blue},
        {"only another picture type", {{text, {UTI::jpeg, jpeg}}}, Qt::white},
        {"undecodable png and tiff, then a jpeg",
         {{{UTI::png, "x"}, {UTI::tiff, "y"}, {UTI::jpeg, jpeg}}},
         Qt::white},
        {"text only", {{text}}, QColor()},
        {"nothing decodes", {{{UTI::png, "x"}, {UTI::tiff, "y"}}}, QColor()},
        {"empty clipboard", {}, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard pasteboard;
        pasteboard.setItems(c.items);
        EXPECT_EQ(readColour(pasteboard), c.expected);
    }
}

TEST(ClipboardImageReader, APNGTheOwnerCannotDeliverFallsBackToTheTIFF)
{
    FakePasteboard pasteboard;
    pasteboard.setItems({{{UTI::png, clipboard_image_reader_test::encoded(Qt::red, "PNG")},
                          {UTI::tiff, clipboard_image_reader_test::encoded(Qt::blue, "TIFF")}}});
    pasteboard.setUndeliverable({UTI::png});
    EXPECT_EQ(clipboard_image_reader_test::readColour(pasteboard), QColor(Qt::blue));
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
        {"png over the pixel cap", {{{UTI::png, overCap}, {UTI::tiff, tiff}}}, overCap},
        {"no picture header in the png", {{{UTI::png, "x"}, {UTI::tiff, tiff}}}, tiff},
        {"only another picture type", {{{UTI::plainText, "a sentence"}, {UTI::jpeg, jpeg}}}, jpeg},
        {"none names a picture", {{{UTI::png, "x"}, {UTI::tiff, "y"}}}, std::nullopt},
        {"empty clipboard", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePasteboard pasteboard;
        pasteboard.setItems(c.items);
        EXPECT_EQ(ClipboardImageReader::currentImageData(pasteboard), c.expected);
    }
}

class ClipboardImageReaderLaterTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    ManualExecutor executor;
    SerialQueue readQueue{executor, "clipboard image test reads"};
    FakePasteboard pasteboard;
};

TEST_F(ClipboardImageReaderLaterTest, ThePictureIsReadOffTheMainThreadAndHandedBackOnIt)
{
    pasteboard.setItems({{{UTI::png, clipboard_image_reader_test::encoded(Qt::red, "PNG")}}});
    Lifetime owner;
    std::vector<std::optional<QImage>> answers;
    ClipboardImageReader::readLater(
        pasteboard, readQueue, mainQueue, owner,
        [&](std::optional<QImage> image) { answers.push_back(std::move(image)); });
    EXPECT_EQ(pasteboard.dataRequests(), 0);
    ASSERT_TRUE(executor.runNext());
    EXPECT_GT(pasteboard.dataRequests(), 0);
    EXPECT_TRUE(answers.empty());
    mainQueue.runPending();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.front());
    EXPECT_EQ(answers.front()->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ClipboardImageReaderLaterTest, AnOwnerGoneBeforeTheAnswerHearsNothing)
{
    pasteboard.setItems({{{UTI::png, clipboard_image_reader_test::encoded(Qt::red, "PNG")}}});
    int answers = 0;
    {
        Lifetime owner;
        ClipboardImageReader::readLater(pasteboard, readQueue, mainQueue, owner,
                                        [&](std::optional<QImage>) { ++answers; });
        ASSERT_TRUE(executor.runNext());
    }
    mainQueue.runPending();
    EXPECT_EQ(answers, 0);
}

} // namespace tulvo
