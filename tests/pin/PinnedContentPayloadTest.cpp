#include "pin/PinnedContentPayload.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/GIFBuilder.h"
#include "fakes/TestMedia.h"
#include "pasteboard/OwnPasteboard.h"
#include "product/BuildTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::pin_payload_testing {

PinnedImagePayload stillImage(QByteArray data = test_media::encodedImage(4, 3, "PNG"))
{
    return PinnedImagePayload{QImage(4, 3, QImage::Format_RGB32), data,         UTI::png,    u"Shot"_qs,
                              PinnedImagePayload::ImageData{},    std::nullopt, std::nullopt};
}

PinnedImagePayload videoImage()
{
    PinnedImagePayload video = stillImage();
    video.source = PinnedImagePayload::ImageFile{u"/movies/a b.mov"_qs};
    video.videoPath = u"/movies/a b.mov"_qs;
    return video;
}

TEST(PinnedColorTest, HexShowsAlphaOnlyWhenItIsNotOpaque)
{
    struct Case {
        PinnedColor color;
        const char* hex;
    };
    const Case cases[] = {
        {{1, 0, 0, 1, std::nullopt}, "#FF0000"},
        {{0.2, 0.4, 0.6, 1, std::nullopt}, "#336699"},
        // 0.5 x 255 = 127.5, rounded away from zero.
        {{1, 1, 1, 0.5, std::nullopt}, "#FFFFFF80"},
        {{0, 0, 0, 0.998, std::nullopt}, "#000000FE"},
        {{0, 0, 0, 0.999, std::nullopt}, "#000000"},
        {{0, 0, 0, 0, std::nullopt}, "#00000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.hex(), QString::fromLatin1(c.hex));
}

TEST(PinnedContentPayloadTest, TitlesSizesAndAllowedOperationsFollowTheKind)
{
    const PinnedColor red{1, 0, 0, 1, std::nullopt};
    const PinnedColor named{0, 0, 1, 1, u"Sky"_qs};
    struct Case {
        const char* name;
        PinnedContentPayload payload;
        QString title;
        QSizeF minimum;
        bool transforms;
        bool saves;
        bool annotates;
    };
    const Case cases[] = {
        {"still image", stillImage(), u"Shot"_qs, {160, 90}, true, true, true},
        {"video", videoImage(), u"Shot"_qs, {160, 90}, false, true, false},
        {"animated image",
         stillImage(gif_builder::animatedGIF(4, 4, 3)),
         u"Shot"_qs,
         {160, 90},
         true,
         true,
         false},
        {"text", PinnedTextPayload{u"body"_qs, u"Note"_qs, true}, u"Note"_qs, {160, 90}, false, false, false},
        {"file",
         PinnedFilePayload{u"/home/u/report final.odt"_qs},
         u"report final.odt"_qs,
         {160, 90},
         false,
         false,
         false},
        {"pdf", PinnedPDFPayload{u"/tmp/a.pdf"_qs}, u"a.pdf"_qs, {160, 90}, false, false, false},
        {"folder", PinnedFilePayload{u"/tmp/Projects/"_qs}, u"Projects"_qs, {160, 90}, false, false, false},
        {"audio", PinnedAudioPayload{u"/tmp/song.ogg"_qs}, u"song.ogg"_qs, {240, 96}, false, false, false},
        {"document", PinnedDocumentPayload{u"/tmp/d.key"_qs}, u"d.key"_qs, {160, 90}, false, false, false},
        {"link",
         PinnedLinkPayload{QUrl(u"https://example.org/page"_qs), u"see"_qs},
         u"example.org"_qs,
         {160, 90},
         false,
         false,
         false},
        {"link without host",
         PinnedLinkPayload{QUrl(u"about:blank"_qs), u"the text"_qs},
         u"the text"_qs,
         {160, 90},
         false,
         false,
         false},
        {"one colour", PinnedColorPayload{{red}}, u"#FF0000"_qs, {72, 72}, false, false, false},
        {"four colours",
         PinnedColorPayload{{red, named, red, named}},
         u"#FF0000 #0000FF #FF0000 #0000FF"_qs,
         {72, 72},
         false,
         false,
         false},
        {"five colours",
         PinnedColorPayload{{red, named, red, named, red}},
         u"#FF0000 #0000FF #FF0000 #0000FF …"_qs,
         {72, 72},
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload.title(), c.title) << c.name;
        EXPECT_EQ(c.payload.minimumStickerSize(), c.minimum) << c.name;
        EXPECT_EQ(c.payload.allowsImageTransforms(), c.transforms) << c.name;
        EXPECT_EQ(c.payload.allowsSaveToFile(), c.saves) << c.name;
        EXPECT_EQ(c.payload.allowsAnnotationEditing(), c.annotates) << c.name;
    }
}

// The items a copy leaves on the clipboard, without the marker types.
std::vector<GeneralPasteboard::Item> contentOf(const FakePasteboard& pasteboard)
{
    std::vector<GeneralPasteboard::Item> items = pasteboard.items();
    for (auto& item : items)
        std::erase_if(
            item, [](const Representation& r) { return r.uti == UTI::source || r.uti == UTI::transient; });
    return items;
}

TEST(PinnedContentPayloadTest, ACopyWritesTheContentAsTheProgramsOwnDerivedWrite)
{
    const QByteArray jpeg = test_media::encodedImage(4, 3, "JPG");
    PinnedImagePayload jpegImage = stillImage(jpeg);
    jpegImage.pasteboardType = UTI::jpeg;
    struct Case {
        const char* name;
        PinnedContentPayload payload;
        std::vector<GeneralPasteboard::Item> expected;
    };
    const Case cases[] = {
        {"image bytes under their type", jpegImage, {{{UTI::jpeg, jpeg}}}},
        {"a video's movie, not its frame", videoImage(), {{{UTI::fileURL, "file:///movies/a%20b.mov"}}}},
        {"text", PinnedTextPayload{u"héllo"_qs, u"t"_qs, false}, {{{UTI::plainText, u"héllo"_qs.toUtf8()}}}},
        {"link",
         PinnedLinkPayload{QUrl(u"https://example.org/a b"_qs), u"x"_qs},
         {{{UTI::plainText, "https://example.org/a%20b"}}}},
        {"colours",
         PinnedColorPayload{{{1, 0, 0, 1, u"Red"_qs}, {0, 0, 0, 0.5, std::nullopt}}},
         {{{UTI::plainText, "Red: #FF0000\n#00000080"}}}},
        {"no colours", PinnedColorPayload{}, {{{UTI::plainText, ""}}}},
        {"file", PinnedFilePayload{u"/tmp/x.bin"_qs}, {{{UTI::fileURL, "file:///tmp/x.bin"}}}},
        {"pdf", PinnedPDFPayload{u"/tmp/x.pdf"_qs}, {{{UTI::fileURL, "file:///tmp/x.pdf"}}}},
        {"audio", PinnedAudioPayload{u"/tmp/x.ogg"_qs}, {{{UTI::fileURL, "file:///tmp/x.ogg"}}}},
        {"document", PinnedDocumentPayload{u"/tmp/x.odt"_qs}, {{{UTI::fileURL, "file:///tmp/x.odt"}}}},
    };
    const auto markers =
        OwnPasteboard::markers(OwnPasteboardWrite::derived, true, BuildTarget::current().bundleIdentifier());
    for (const Case& c : cases) {
        FakePasteboard pasteboard;
        OwnPasteboardLedger ledger;
        ASSERT_TRUE(c.payload.copyToPasteboard(pasteboard, ledger)) << c.name;
        EXPECT_EQ(contentOf(pasteboard), c.expected) << c.name;
        EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::derived) << c.name;
        for (const auto& [type, data] : markers)
            EXPECT_TRUE(std::ranges::count(pasteboard.items().front(), Representation{type, data})) << c.name;
    }
}

TEST(PinnedContentPayloadTest, ACopyToAnotherClipboardIsNotRegisteredButStillMarked)
{
    FakePasteboard other;
    other.setGeneral(false);
    OwnPasteboardLedger ledger;
    ASSERT_TRUE(PinnedContentPayload(stillImage()).copyToPasteboard(other, ledger));
    EXPECT_EQ(ledger.kind(other.changeCount()), std::nullopt);
    const auto markers =
        OwnPasteboard::markers(OwnPasteboardWrite::derived, true, BuildTarget::current().bundleIdentifier());
    ASSERT_FALSE(markers.empty());
    EXPECT_TRUE(std::ranges::count(other.items().front(),
                                   Representation{markers.front().first, markers.front().second}));

    FakePasteboard refusing;
    refusing.setWritable(false);
    EXPECT_FALSE(
        PinnedContentPayload(PinnedTextPayload{u"t"_qs, u"t"_qs, false}).copyToPasteboard(refusing, ledger))
        << "a copy the clipboard did not take is not reported as done";
}

} // namespace tulvo::pin_payload_testing
