#include "panel/PreviewLoad.h"

#include "ContentFixture.h"
#include "PanelFixture.h"
#include "core/UTI.h"
#include "fakes/FakeClipSyncing.h"
#include "fakes/PreviewClips.h"
#include "panel/PreviewSnapshotCache.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace preview_load_testing {

using panel_testing::PanelFixture;

// The preview's load cycle over a view model whose store knows texts, representations and images,
// following the model's signals as the preview body does. Every screen change is recorded.
class PreviewLoadFixture : public PanelFixture {
protected:
    PreviewLoadFixture()
    {
        content_testing::ensureGuiApplication();
        storeForModel = store;
    }

    ~PreviewLoadFixture() override
    {
        cycle.reset();
        model.reset();
        clock->advance(3600);
    }

    // A clip listed in the order added (the first added is the top row).
    ClipItem addClip(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
    {
        return clips.add(id, kind, std::move(text));
    }

    void start()
    {
        makeModel();
        cycle = std::make_unique<PreviewLoadCycle>(*model, cache);
        cycle->onChanged = [this] {
            ++changes;
            shownIDs.push_back(cycle->displayed() ? std::optional(cycle->displayed()->item.id)
                                                  : std::nullopt);
        };
        QObject::connect(model.get(), &ClipboardPanelViewModel::selectionChanged,
                         [this] { cycle->selectionChanged(); });
        QObject::connect(model.get(), &ClipboardPanelViewModel::previewReloadRequested,
                         [this] { cycle->keyMayHaveChanged(); });
        QObject::connect(model.get(), &ClipboardPanelViewModel::itemsChanged,
                         [this] { cycle->keyMayHaveChanged(); });
        cycle->start();
    }

    void select(ClipID id) { model->selectionRules().setSelectedID(id); }
    std::optional<ClipID> shownID() const
    {
        return cycle->displayed() ? std::optional(cycle->displayed()->item.id) : std::nullopt;
    }
    bool everShown(ClipID id) const
    {
        return std::ranges::find(shownIDs, std::optional(id)) != shownIDs.end();
    }

    // Lists one text clip and lets the cycle read only its first piece, which is then on screen.
    void showFirstPieceOf(const QString& text)
    {
        addClip(1, ClipKind::text, text);
        executor->setRunsAtOnce(false);
        start();
        executor->runNext();
        mainQueue->runPending();
    }

    static QString longText(int bytes)
    {
        QString text;
        text.reserve(bytes);
        for (int i = 0; text.size() < bytes; ++i)
            text += QStringLiteral("line %1\n").arg(i, 8, 10, QLatin1Char('0'));
        text.truncate(bytes);
        return text;
    }

    PreviewSnapshotCache cache;
    std::unique_ptr<PreviewLoadCycle> cycle;
    PreviewClips clips{*store};
    int changes = 0;
    std::vector<std::optional<ClipID>> shownIDs;
};

TEST_F(PreviewLoadFixture, FirstChunkShowsAtOnceAndTheRestArrivesInOneFlushWhileTimeStands)
{
    const QString text = longText(300'000);
    showFirstPieceOf(text);
    // Only the first piece has been read: it is on screen, more is coming.
    ASSERT_EQ(shownID(), 1);
    EXPECT_EQ(cycle->displayed()->previewText, text.left(8192));
    EXPECT_TRUE(cycle->displayed()->isLoadingMoreText);
    EXPECT_EQ(cycle->displayed()->previewTotalBytes, 300'000);
    EXPECT_EQ(cycle->displayed()->previewLoadedBytes, 8192);
    const int afterFirst = changes;
    // Time does not move: the middle pieces wait, the final one flushes them all.
    settle();
    EXPECT_EQ(cycle->displayed()->previewText, text);
    EXPECT_FALSE(cycle->displayed()->isLoadingMoreText);
    EXPECT_EQ(cycle->displayed()->previewLoadedBytes, 300'000);
    // One flush with the final piece, one write at the end of the stream.
    EXPECT_EQ(changes - afterFirst, 2);
    // Small enough? No: 300,000 characters are not cached.
    EXPECT_FALSE(cache.contains(clipAt(0), model->previewReloadToken()));
}

TEST_F(PreviewLoadFixture, LaterChunksFlushAtMostSixtyTimesASecond)
{
    const QString text = longText(8192 + 5 * 65'536);
    showFirstPieceOf(text);
    ASSERT_EQ(shownID(), 1);
    std::vector<std::int64_t> loaded;
    cycle->onChanged = [&] { loaded.push_back(cycle->displayed()->previewLoadedBytes); };
    // Pieces 2 and 3 arrive within one sixtieth of a second of the first; piece 4 just after it: one
    // flush carries all three.
    executor->runNext();
    mainQueue->runPending();
    clock->advance(0.009);
    executor->runNext();
    mainQueue->runPending();
    EXPECT_TRUE(loaded.empty());
    clock->advance(0.009);
    executor->runNext();
    mainQueue->runPending();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.back(), 8192 + 3 * 65'536);
    EXPECT_EQ(cycle->displayed()->previewText, text.left(8192 + 3 * 65'536));
    settle();
    EXPECT_EQ(cycle->displayed()->previewText, text);
    EXPECT_FALSE(cycle->displayed()->isLoadingMoreText);
}

TEST_F(PreviewLoadFixture, AFlushAddsAtLeastHalfOfWhatIsShownSoALongTextIsLaidOutAFewTimes)
{
    // Every update lays the text out again, a line that runs on for megabytes whole; one update per
    // piece made a 1 MB line cost seconds of the interface thread.
    constexpr int kPieces = 40;
    const QString text = QString(8192 + kPieces * 65'536, QLatin1Char('x'));
    showFirstPieceOf(text);
    ASSERT_EQ(shownID(), 1);
    std::vector<std::int64_t> loaded{8192};
    cycle->onChanged = [&] { loaded.push_back(cycle->displayed()->previewLoadedBytes); };
    // Time runs freely between pieces, so only the size holds an update back.
    while (executor->pending() > 0) {
        clock->advance(1);
        executor->runNext();
        mainQueue->runPending();
    }
    settle();
    EXPECT_EQ(cycle->displayed()->previewText, text);
    ASSERT_GE(loaded.size(), 3u);
    EXPECT_LT(loaded.size(), std::size_t(kPieces / 2));
    // The last entry is the end of the stream, which adds nothing.
    for (std::size_t i = 1; i + 2 < loaded.size(); ++i)
        EXPECT_GE(loaded[i] - loaded[i - 1], loaded[i - 1] / 2) << "update " << i;
}

TEST_F(PreviewLoadFixture, SlowLoadOfAnEarlierSelectionNeverShows)
{
    // Clip 1 is an image whose loaders answer late; clip 2 is text.
    addClip(1, ClipKind::image);
    addClip(2, ClipKind::text, QStringLiteral("second"));
    store->setRepresentations(1, {{UTI::png, content_testing::encodedImage(8, 8)}});
    executor->setRunsAtOnce(false);
    start();
    ASSERT_EQ(cycle->key()->id, 1);
    EXPECT_GT(executor->pending(), 0u);
    select(2);
    // The newest work (clip 2's text) finishes first; then everything of clip 1 answers.
    while (executor->runNewest())
        mainQueue->runPending();
    settle();
    EXPECT_EQ(shownID(), 2);
    EXPECT_EQ(cycle->displayed()->previewText, u"second");
    EXPECT_FALSE(everShown(1));
    EXPECT_FALSE(cycle->isLoadingText());
}

TEST_F(PreviewLoadFixture, TextOfAnEarlierSelectionArrivingLateIsDropped)
{
    addClip(1, ClipKind::text, QStringLiteral("first"));
    addClip(2, ClipKind::text, QStringLiteral("second"));
    executor->setRunsAtOnce(false);
    start();
    select(2);
    executor->runNewest();
    mainQueue->runPending();
    EXPECT_EQ(shownID(), 2);
    settle();
    EXPECT_EQ(shownID(), 2);
    EXPECT_FALSE(everShown(1));
    EXPECT_FALSE(cache.contains(clipAt(0), 0));
}

TEST_F(PreviewLoadFixture, DeselectingMidwayWritesNothingAnywhere)
{
    addClip(1, ClipKind::text, QStringLiteral("only"));
    addClip(2, ClipKind::text, QStringLiteral("next"));
    executor->setRunsAtOnce(false);
    start();
    ASSERT_EQ(cycle->key()->id, 1);
    // The history empties before the first piece is read: nothing is selected any more.
    ASSERT_TRUE(store->hardDelete({1, 2}));
    mainQueue->runPending();
    executor->runAll();
    settle();
    EXPECT_EQ(cycle->selectedID(), std::nullopt);
    clock->advance(1);
    settle();
    EXPECT_FALSE(cycle->displayed());
    EXPECT_FALSE(everShown(1));
    EXPECT_FALSE(cycle->showsLoadingIndicator());
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::plainText), 0);
}

TEST_F(PreviewLoadFixture, StoppedCycleWritesNothing)
{
    addClip(1, ClipKind::text, QStringLiteral("only"));
    executor->setRunsAtOnce(false);
    start();
    cycle->stop();
    settle();
    clock->advance(1);
    settle();
    EXPECT_FALSE(cycle->displayed());
    EXPECT_FALSE(cycle->showsLoadingIndicator());
    EXPECT_EQ(changes, 1); // the "loading" mark of the start only
    EXPECT_EQ(cache.size(), 0u);
}

// A hidden preview stops its cycle: what changes meanwhile reads nothing from the store, and the
// next start catches up with the selection.
TEST_F(PreviewLoadFixture, StoppedCycleLoadsNothingUntilStartedAgain)
{
    addClip(1, ClipKind::text, QStringLiteral("one"));
    addClip(2, ClipKind::text, QStringLiteral("two"));
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    cycle->stop();
    const int reads = store->callCount(InMemoryClipStore::Operation::plainText);
    const int changesBefore = changes;
    select(2);
    model->requestPreviewReload();
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::plainText), reads);
    EXPECT_EQ(changes, changesBefore);
    EXPECT_FALSE(cycle->key());
    EXPECT_EQ(shownID(), 1);

    cycle->start();
    settle();
    EXPECT_EQ(shownID(), 2);
    EXPECT_EQ(cycle->displayed()->previewText, QStringLiteral("two"));
}

TEST_F(PreviewLoadFixture, IndicatorShowsOnlyAfterHalfASecondWithNothingOnScreen)
{
    addClip(1, ClipKind::text, QStringLiteral("one"));
    addClip(2, ClipKind::text, QStringLiteral("two"));
    executor->setRunsAtOnce(false);
    start();
    EXPECT_TRUE(cycle->isLoadingText());
    clock->advance(0.49);
    EXPECT_FALSE(cycle->showsLoadingIndicator());
    clock->advance(0.02);
    EXPECT_TRUE(cycle->showsLoadingIndicator());
    settle();
    EXPECT_EQ(shownID(), 1);
    EXPECT_FALSE(cycle->showsLoadingIndicator());
    EXPECT_FALSE(cycle->isLoadingText());

    // With clip 1 on screen, a slow load of clip 2 keeps it there and shows no indicator.
    select(2);
    clock->advance(2);
    EXPECT_EQ(shownID(), 1);
    EXPECT_FALSE(cycle->showsLoadingIndicator());
    settle();
    EXPECT_EQ(shownID(), 2);
}

TEST_F(PreviewLoadFixture, QuickLoadNeverShowsTheIndicator)
{
    addClip(1, ClipKind::text, QStringLiteral("one"));
    start();
    settle();
    EXPECT_EQ(shownID(), 1);
    clock->advance(1);
    EXPECT_FALSE(cycle->showsLoadingIndicator());
}

TEST_F(PreviewLoadFixture, ReloadTokenReloadsTheSameClip)
{
    addClip(1, ClipKind::text, QStringLiteral("before"));
    start();
    settle();
    EXPECT_EQ(cycle->displayed()->previewText, u"before");
    store->setPlainText(1, QStringLiteral("after"));
    model->requestPreviewReload();
    EXPECT_EQ(cycle->key()->reload, 1);
    settle();
    EXPECT_EQ(cycle->displayed()->previewText, u"after");
}

TEST_F(PreviewLoadFixture, CompleteTextIsCachedAndShownAgainWithoutReading)
{
    addClip(1, ClipKind::text, QStringLiteral("one"));
    addClip(2, ClipKind::text, QStringLiteral("two"));
    addClip(3, ClipKind::text, QStringLiteral("three"));
    addClip(4, ClipKind::text, QStringLiteral("four"));
    start();
    settle();
    EXPECT_TRUE(cache.contains(clipAt(0), 0));
    // The prefetch waits 0.15 s, then warms rows 1 and 2 (downwards on the first load).
    EXPECT_FALSE(cache.contains(clipAt(1), 0));
    clock->advance(0.15);
    settle();
    EXPECT_TRUE(cache.contains(clipAt(1), 0));
    EXPECT_TRUE(cache.contains(clipAt(2), 0));
    EXPECT_FALSE(cache.contains(clipAt(3), 0));
    const int reads = store->callCount(InMemoryClipStore::Operation::plainText);
    select(2);
    // A cache hit shows at once, before any work has run.
    EXPECT_EQ(shownID(), 2);
    EXPECT_EQ(cycle->displayed()->previewText, u"two");
    settle();
    EXPECT_EQ(store->callCount(InMemoryClipStore::Operation::plainText), reads);
}

TEST_F(PreviewLoadFixture, PrefetchFollowsTheDirectionAndIsCancelledByANewSelection)
{
    for (ClipID id = 1; id <= 6; ++id)
        addClip(id, ClipKind::text, QStringLiteral("text %1").arg(id));
    start();
    select(5);
    settle();
    clock->advance(0.15);
    settle();
    // From row 0 to row 4: downwards, row 5 only (the end of the list).
    EXPECT_TRUE(cache.contains(clipAt(5), 0));
    EXPECT_FALSE(cache.contains(clipAt(3), 0));
    // Up to row 3: upwards, rows 2 and 1.
    select(4);
    settle();
    // A new selection before the delay cancels the pending prefetch.
    select(3);
    settle();
    clock->advance(0.15);
    settle();
    // From row 2 (moving up): rows 1 and 0; row 1 was never warmed from row 3's schedule separately.
    EXPECT_TRUE(cache.contains(clipAt(1), 0));
    EXPECT_TRUE(cache.contains(clipAt(0), 0));
}

TEST_F(PreviewLoadFixture, RichTextDocumentIsShownAndCached)
{
    addClip(1, ClipKind::richText, QStringLiteral("plain"));
    store->setRepresentations(1, {{UTI::rtf, QByteArray("{\\rtf1\\ansi {\\b bold} text}")}});
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    ASSERT_TRUE(cycle->displayed()->previewAttributed);
    EXPECT_TRUE(cycle->displayed()->previewAttributed->toPlainText().contains(u"bold"));
    EXPECT_TRUE(cache.contains(clipAt(0), 0));
}

TEST_F(PreviewLoadFixture, RichTextWithoutDocumentFallsBackToText)
{
    addClip(1, ClipKind::richText, QStringLiteral("plain words"));
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    EXPECT_FALSE(cycle->displayed()->previewAttributed);
    EXPECT_EQ(cycle->displayed()->previewText, u"plain words");
}

TEST_F(PreviewLoadFixture, ColourClipIsShownFromTheEmptySnapshot)
{
    addClip(1, ClipKind::color, QStringLiteral("#336699"));
    start();
    // No store work needed: written at once.
    EXPECT_EQ(shownID(), 1);
    EXPECT_TRUE(cycle->displayed()->previewText.isEmpty());
    EXPECT_FALSE(cycle->isLoadingText());
}

TEST_F(PreviewLoadFixture, ImageClipShowsItsDisplayImage)
{
    addClip(1, ClipKind::image);
    store->setRepresentations(1, {{UTI::png, content_testing::encodedImage(30, 20)}});
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    ASSERT_TRUE(cycle->displayed()->previewImage);
    EXPECT_EQ(cycle->displayed()->previewImage->image.size(), QSize(30, 20));
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PreviewLoadFixture, ImageWithNothingLocalShowsTheRemoteNote)
{
    auto sync = std::make_shared<FakeClipSyncing>();
    adjustServices = [sync](PanelServices& services) { services.sync = sync; };
    addClip(1, ClipKind::image);
    start();
    settle();
    // Nothing at all: the screen stays as it was.
    EXPECT_FALSE(cycle->displayed());
    EXPECT_EQ(sync->noteQuestions, std::vector<ClipID>{1});
    sync->remoteNote = QStringLiteral("on the phone");
    sync->downloadable = true;
    sync->remoteByteSize = 4096;
    model->requestPreviewReload();
    settle();
    ASSERT_EQ(shownID(), 1);
    EXPECT_EQ(cycle->displayed()->remoteNote, u"on the phone");
    EXPECT_TRUE(cycle->displayed()->remoteDownloadable);
    EXPECT_EQ(cycle->displayed()->remoteByteSize, 4096);
}

TEST_F(PreviewLoadFixture, FileClipWithPathsShowsThemAndWithoutFallsBackToText)
{
    addClip(1, ClipKind::fileURL);
    addClip(2, ClipKind::fileURL, QStringLiteral("file text"));
    store->setRepresentations(
        1, content_testing::fileURLs({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")}));
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    EXPECT_EQ(cycle->displayed()->previewFilePaths,
              (std::vector<QString>{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")}));
    select(2);
    settle();
    ASSERT_EQ(shownID(), 2);
    EXPECT_EQ(cycle->displayed()->previewText, u"file text");
}

TEST_F(PreviewLoadFixture, VideoFileIsShownWithoutImageWork)
{
    ClipItem clip = addClip(1, ClipKind::fileURL);
    clip.subkind = ClipSubkind::videoFile;
    store->update(clip);
    store->setRepresentations(1, content_testing::fileURLs({QStringLiteral("/tmp/movie.mp4")}));
    start();
    settle();
    ASSERT_EQ(shownID(), 1);
    EXPECT_FALSE(cycle->displayed()->previewImage);
    EXPECT_FALSE(cycle->displayed()->previewGIFData);
}

} // namespace preview_load_testing
} // namespace tulvo
