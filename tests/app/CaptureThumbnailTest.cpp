// Thumbnails are made after a copy is stored, away from the capture and ingest queues: the monitor,
// the history and the thumbnail job put together as the application's capture services put them,
// over the in-memory history, whose reads of a clip's content are held at a gate so the test
// decides when the job may go on.

#include "history/CaptureServices.h"

#include "core/CaptureConfig.h"
#include "core/ContentHash.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakePasteboardSource.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/PNGBuilder.h"
#include "fakes/ReadGate.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TestMedia.h"
#include "media/ClipThumbnailer.h"
#include "pasteboard/ClipboardMonitor.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "pasteboard/PasteboardReader.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace tulvo::testing {
namespace capture_thumbnail_test {

QByteArray encodedPNG(int width, int height)
{
    return test_media::encodedImage(width, height, "PNG");
}

RawPasteboard copyOf(const QString& uti, const QByteArray& data)
{
    RawPasteboard raw;
    raw.representations = {Representation{uti, data}};
    return raw;
}

} // namespace capture_thumbnail_test

class CaptureThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the job reads a clip's content; that read waits at the gate.
        store->setOnCall(InMemoryClipStore::Operation::representations, [gate = gate] { gate->pass(); });

        auto thumbnailer =
            std::make_shared<ClipThumbnailer>(store, thumbnailExecutor, CaptureServices::kThumbnailMaxPixel);
        monitor = std::make_unique<ClipboardMonitor>(source, PasteboardReader(), store, clock,
                                                     CaptureConfig::defaults(), ledger, executor);
        monitor->onCaptured = [thumbnailer](const ClipItem& item) { thumbnailer->scheduleIfNeeded(item); };
    }

    void TearDown() override
    {
        gate->open();
        if (worker.joinable()) worker.join();
        monitor.reset();
    }

    // A copy by another application, looked at and stored before this returns.
    void copy(const RawPasteboard& raw)
    {
        clock->advance(1.0); // each copy later than the one before
        source->copy(raw);
        monitor->pollNow();
        monitor->waitForPendingIngests();
    }

    std::vector<ClipItem> clips()
    {
        auto page = store->page(SearchQuery{}, std::nullopt, false, 50, std::nullopt);
        EXPECT_TRUE(page.has_value());
        return page ? page->items : std::vector<ClipItem>{};
    }

    int thumbnailsStored() const { return store->callCount(InMemoryClipStore::Operation::setThumbnail); }

    // The stored thumbnail's size; an empty size when the clip has none.
    QSize thumbnailSize(const ClipItem& clip) const
    {
        const std::optional<QByteArray> png = store->thumbnail(clip.id);
        return png ? QImage::fromData(*png).size() : QSize();
    }

    // First: everything below runs work on them.
    ThreadPoolExecutor executor{4, "test.pool"};
    ManualExecutor thumbnailExecutor;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    std::shared_ptr<FakePasteboardSource> source = std::make_shared<FakePasteboardSource>(1);
    OwnPasteboardLedger ledger;
    std::thread worker;
    std::unique_ptr<ClipboardMonitor> monitor; // last: goes first
};

TEST_F(CaptureThumbnailTest, CopiesAreStoredWithoutWaitingForThumbnailsWhichArriveAfterwards)
{
    using namespace capture_thumbnail_test;
    const QByteArray picture = encodedPNG(1920, 1080);
    const QByteArray hostile = png_builder::hostilePNG();
    const QByteArray hostileHalf = hostile.left(hostile.size() / 2);
    gate->close();

    // The picture is stored at once, without a thumbnail; its job waits on its own queue.
    copy(copyOf(UTI::png, picture));
    std::vector<ClipItem> stored = clips();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ClipKind::image);
    EXPECT_EQ(stored[0].preview, u"1920 \u00D7 1080"_qs);
    EXPECT_EQ(stored[0].thumbPath, std::nullopt);
    EXPECT_EQ(thumbnailExecutor.pending(), 1u);

    // The job starts and is held in the middle of its work.
    worker = std::thread([this] { thumbnailExecutor.runAll(); });
    ASSERT_TRUE(gate->waitForHeldRead());

    // Meanwhile every copy is stored, the hostile ones as they come.
    copy(copyOf(UTI::png, hostile));
    copy(copyOf(UTI::png, hostileHalf));
    copy(copyOf(UTI::plainText, "the next copy"));
    stored = clips();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].contentHash, ContentHash::textData("the next copy"));
    EXPECT_EQ(stored[1].contentHash, ContentHash::image(hostileHalf));
    EXPECT_EQ(stored[2].contentHash, ContentHash::image(hostile));
    EXPECT_EQ(stored[2].preview, u"30000 \u00D7 30000"_qs);
    for (const ClipItem& item : stored)
        EXPECT_EQ(item.thumbPath, std::nullopt) << item.preview.toStdString();
    EXPECT_EQ(gate->heldReads(), 1) << "the first job is still under way";
    EXPECT_EQ(thumbnailsStored(), 0);

    // The jobs finish: the picture has its thumbnail, the hostile images none.
    gate->open();
    worker.join();
    thumbnailExecutor.runAll();
    stored = clips();
    ASSERT_EQ(stored.size(), 4u);
    ASSERT_TRUE(stored[3].thumbPath.has_value());
    EXPECT_EQ(thumbnailSize(stored[3]), QSize(480, 270));
    EXPECT_EQ(stored[2].thumbPath, std::nullopt);
    EXPECT_EQ(stored[1].thumbPath, std::nullopt);
    EXPECT_EQ(thumbnailsStored(), 1);

    // Copying the picture again brings back its clip with its thumbnail, and asks for no new one.
    copy(copyOf(UTI::png, picture));
    stored = clips();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].contentHash, ContentHash::image(picture));
    EXPECT_TRUE(stored[0].thumbPath.has_value());
    EXPECT_EQ(thumbnailExecutor.pending(), 0u);
    EXPECT_EQ(thumbnailsStored(), 1);
}

} // namespace tulvo::testing
