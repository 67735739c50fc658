#include "panel/PreviewSnapshotCache.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tulvo {
namespace preview_cache_testing {

ClipItem textClip(std::int64_t id, TimePoint updatedAt = 100)
{
    ClipItem item;
    item.id = id;
    item.kind = ClipKind::text;
    item.preview = QStringLiteral("clip %1").arg(id);
    item.updatedAt = updatedAt;
    return item;
}

PreviewSnapshot textSnapshot(const ClipItem& item, QString text = QStringLiteral("hello"))
{
    PreviewSnapshot snapshot = PreviewSnapshot::empty(item);
    snapshot.previewText = std::move(text);
    return snapshot;
}

TEST(PreviewSnapshotCache, CacheableRule)
{
    const ClipItem item = textClip(1);
    struct Case {
        const char* name;
        std::function<void(PreviewSnapshot&)> change;
        bool cacheable;
    };
    const Case cases[] = {
        {"short text", [](PreviewSnapshot&) {}, true},
        {"exactly the limit", [](PreviewSnapshot& s) { s.previewText = QString(65'536, u'a'); }, true},
        {"one past the limit", [](PreviewSnapshot& s) { s.previewText = QString(65'537, u'a'); }, false},
        {"empty text", [](PreviewSnapshot& s) { s.previewText.clear(); }, false},
        {"document with empty text",
         [](PreviewSnapshot& s) {
             s.previewText.clear();
             s.previewAttributed = std::make_shared<const QTextDocument>();
         },
         true},
        {"document with a huge text",
         [](PreviewSnapshot& s) {
             s.previewText = QString(70'000, u'a');
             s.previewAttributed = std::make_shared<const QTextDocument>();
         },
         true},
        {"a path", [](PreviewSnapshot& s) { s.previewFilePaths = {QStringLiteral("/a")}; }, false},
        {"an image",
         [](PreviewSnapshot& s) {
             s.previewImage = SizedImage{QImage(1, 1, QImage::Format_RGB32), {1, 1}};
         },
         false},
        {"GIF data", [](PreviewSnapshot& s) { s.previewGIFData = QByteArray("GIF"); }, false},
        {"a remote note", [](PreviewSnapshot& s) { s.remoteNote = QStringLiteral("remote"); }, false},
        {"document and a path",
         [](PreviewSnapshot& s) {
             s.previewAttributed = std::make_shared<const QTextDocument>();
             s.previewFilePaths = {QStringLiteral("/a")};
         },
         false},
    };
    for (const Case& c : cases) {
        PreviewSnapshot snapshot = textSnapshot(item);
        c.change(snapshot);
        EXPECT_EQ(PreviewSnapshotCache::isCacheable(snapshot), c.cacheable) << c.name;
        PreviewSnapshotCache cache;
        cache.store(snapshot, 0);
        EXPECT_EQ(cache.snapshot(item, 0).has_value(), c.cacheable) << c.name;
    }
}

TEST(PreviewSnapshotCache, ExcludedKindsNeverReachTheCache)
{
    ClipItem image = textClip(1);
    image.kind = ClipKind::image;
    ClipItem file = textClip(2);
    file.kind = ClipKind::fileURL;
    ClipItem colour = textClip(3);
    colour.kind = ClipKind::color;
    ClipItem colourText = textClip(4);
    colourText.subkind = ClipSubkind::color;
    PreviewSnapshotCache cache;
    for (const ClipItem& item : {image, file, colour, colourText}) {
        cache.store(textSnapshot(item), 0);
        EXPECT_FALSE(cache.snapshot(item, 0)) << item.id;
    }
    EXPECT_EQ(cache.size(), 0u);
}

TEST(PreviewSnapshotCache, KeyHoldsChangeTimeAndReloadToken)
{
    PreviewSnapshotCache cache;
    const ClipItem item = textClip(1, 100);
    cache.store(textSnapshot(item), 3);
    EXPECT_TRUE(cache.snapshot(item, 3));
    EXPECT_FALSE(cache.snapshot(item, 4));
    EXPECT_FALSE(cache.snapshot(textClip(1, 101), 3));
    // A record that changed in other fields is answered with the record passed in.
    ClipItem renamed = item;
    renamed.customTitle = QStringLiteral("title");
    const auto hit = cache.snapshot(renamed, 3);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->item, renamed);
    EXPECT_EQ(hit->previewText, u"hello");
}

TEST(PreviewSnapshotCache, EvictsTheLeastRecentlyUsedPast48)
{
    PreviewSnapshotCache cache;
    for (std::int64_t id = 1; id <= 48; ++id)
        cache.store(textSnapshot(textClip(id)), 0);
    EXPECT_EQ(cache.size(), 48u);
    // A look-up of 1 and a re-store of 2 make them the most recent; 3 is now the oldest.
    EXPECT_TRUE(cache.snapshot(textClip(1), 0));
    cache.store(textSnapshot(textClip(2), QStringLiteral("again")), 0);
    cache.store(textSnapshot(textClip(49)), 0);
    EXPECT_EQ(cache.size(), 48u);
    EXPECT_FALSE(cache.contains(textClip(3), 0));
    EXPECT_TRUE(cache.contains(textClip(1), 0));
    EXPECT_EQ(cache.snapshot(textClip(2), 0)->previewText, u"again");
    cache.store(textSnapshot(textClip(50)), 0);
    EXPECT_FALSE(cache.contains(textClip(4), 0));
    // contains() does not count as a use.
    EXPECT_TRUE(cache.contains(textClip(5), 0));
    cache.store(textSnapshot(textClip(51)), 0);
    EXPECT_FALSE(cache.contains(textClip(5), 0));
    const auto order = cache.order();
    ASSERT_EQ(order.size(), 48u);
    EXPECT_EQ(order.back().id, 51);
}

TEST(PreviewPrefetcher, TargetsInTheDirectionOfTravel)
{
    std::vector<ClipItem> items;
    for (std::int64_t id = 0; id < 5; ++id)
        items.push_back(textClip(id));
    const auto ids = [&](std::size_t index, int direction) {
        std::vector<std::int64_t> result;
        for (const ClipItem& item : PreviewPrefetcher::targets(index, direction, items))
            result.push_back(item.id);
        return result;
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(ids(0, 1), (V{1, 2}));
    EXPECT_EQ(ids(2, 0), (V{3, 4}));
    EXPECT_EQ(ids(3, 1), (V{4}));
    EXPECT_EQ(ids(4, 1), V{});
    EXPECT_EQ(ids(4, -1), (V{3, 2}));
    EXPECT_EQ(ids(1, -5), (V{0}));
    EXPECT_EQ(ids(0, -1), V{});
    EXPECT_EQ(PreviewPrefetcher::targets(0, 1, {}).size(), 0u);
}

} // namespace preview_cache_testing
} // namespace tulvo
