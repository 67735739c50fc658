#include "capture/CaptureOutputSink.h"

#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace capture_output_sink_test {

// Records what it is handed and lets the test use the shared clipboard writes.
class RecordingSink final : public CaptureOutputSink {
public:
    using CaptureOutputSink::CaptureOutputSink;
    using CaptureOutputSink::deliver;
    using CaptureOutputSink::writeFileToPasteboard;
    using CaptureOutputSink::writePNGToPasteboard;

    void deliver(const QByteArray& png, bool copyToClipboard) override
    {
        stills.emplace_back(png, copyToClipboard);
    }
    void deliver(const QUrl& mediaFile) override { media.push_back(mediaFile); }

    std::vector<std::pair<QByteArray, bool>> stills;
    std::vector<QUrl> media;
};

} // namespace capture_output_sink_test

TEST(CaptureOutputSink, APlainScreenshotDeliveryAlwaysCopies)
{
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    capture_output_sink_test::RecordingSink sink(pasteboard, ledger);
    sink.deliver(QByteArray("png"));
    EXPECT_EQ(sink.stills, (std::vector<std::pair<QByteArray, bool>>{{"png", true}}));
}

TEST(CaptureOutputSink, ClipboardWritesAreStampedAndMarkedAsAlreadyInTheHistory)
{
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    capture_output_sink_test::RecordingSink sink(pasteboard, ledger);
    const Representation source{UTI::source, "app.tulvo"};

    sink.writePNGToPasteboard("png bytes");
    EXPECT_EQ(pasteboard.items(),
              (std::vector<GeneralPasteboard::Item>{{Representation{UTI::png, "png bytes"}, source}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);

    sink.writeFileToPasteboard(QUrl::fromLocalFile(u"/home/me/Pictures/Tulvo/Shot 1.png"_qs));
    EXPECT_EQ(pasteboard.items(),
              (std::vector<GeneralPasteboard::Item>{
                  {Representation{UTI::fileURL, "file:///home/me/Pictures/Tulvo/Shot%201.png"}, source}}));
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
}

TEST(CaptureDelivery, OnlyAnImageDeliveryHasImageData)
{
    const QUrl file = QUrl::fromLocalFile(u"/tmp/a.mov"_qs);
    const CaptureDelivery image{CaptureDelivery::Image{"png"}, file, true, std::nullopt};
    const CaptureDelivery media{CaptureDelivery::Media{file}, file, true, std::nullopt};
    EXPECT_EQ(image.imageData(), QByteArray("png"));
    EXPECT_EQ(media.imageData(), std::nullopt);
    EXPECT_NE(image, media);
}

} // namespace tulvo::testing
