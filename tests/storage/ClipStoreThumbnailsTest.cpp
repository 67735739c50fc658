#include "StoreFixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo::testing {
namespace thumbnails_test {

// Long enough for any real delivery; only reached when a page is missing.
constexpr double kDeliveryTimeout = 10.0;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

} // namespace thumbnails_test

class ClipStoreThumbnailsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store->setOnLocalMutation([this] { ++mutations; });
    }

    ClipItem ingestImage(const QByteArray& bytes, TimePoint at)
    {
        auto stored = store->ingest(ClipBuilder::data(UTI::png, bytes, ClipKind::image).capturedAt(at));
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem{};
    }

    std::optional<QString> storedThumbPath(ClipStore::ClipID id) const
    {
        return scalarText("SELECT thumb_path FROM clip_item WHERE id = ?", {id});
    }

    int mutations = 0;
};

TEST_F(ClipStoreThumbnailsTest, AThumbnailIsWrittenAsANewClipsIsAndTheRowNamesIt)
{
    const ClipItem image = ingestImage("picture", kStartTime);
    ASSERT_EQ(image.thumbPath, std::nullopt);
    mutations = 0;
    const double updatedAt = image.updatedAt;

    ASSERT_TRUE(store->setThumbnail(image.id, image.contentHash, "thumbnail PNG"));

    // The same place and file an ingest with these bytes would have written.
    const QString path = thumbsPath() + QLatin1Char('/') + image.contentHash + QStringLiteral(".png");
    EXPECT_EQ(storedThumbPath(image.id), path);
    EXPECT_EQ(thumbnails_test::readBytes(path), QByteArray("thumbnail PNG"));
    EXPECT_EQ(thumbnails_test::modeOf(path), 0600);
    auto read = store->item(image.id);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->thumbPath, path);
    // Derived on each device: neither an edit nor a change to upload.
    EXPECT_EQ((*read)->updatedAt, updatedAt);
    EXPECT_EQ(mutations, 0);

    // A copy of the same content again keeps the thumbnail.
    const ClipItem again = ingestImage("picture", kStartTime + 10);
    EXPECT_EQ(again.id, image.id);
    EXPECT_EQ(again.thumbPath, path);
}

TEST_F(ClipStoreThumbnailsTest, ObserversSeeTheThumbnailArrive)
{
    const ClipItem image = ingestImage("picture", kStartTime);
    auto stream = store->observe(SearchQuery::empty(), std::nullopt, false, 50);
    auto first = stream.nextFor(thumbnails_test::kDeliveryTimeout);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->items.size(), 1u);
    EXPECT_EQ(first->items.front().thumbPath, std::nullopt);

    ASSERT_TRUE(store->setThumbnail(image.id, image.contentHash, "thumbnail PNG"));
    auto next = stream.nextFor(thumbnails_test::kDeliveryTimeout);
    ASSERT_TRUE(next.has_value()) << "no page after the thumbnail";
    ASSERT_EQ(next->items.size(), 1u);
    EXPECT_EQ(next->items.front().thumbPath, storedThumbPath(image.id));
    EXPECT_NE(next->items.front().thumbPath, std::nullopt);
}

TEST_F(ClipStoreThumbnailsTest, AClipThatIsGoneOrHoldsOtherContentGetsNone)
{
    const ClipItem deleted = ingestImage("deleted", kStartTime);
    ASSERT_TRUE(store->softDelete({deleted.id}));
    const ClipItem replaced = ingestImage("before", kStartTime + 1);
    const QString oldHash = replaced.contentHash;
    ASSERT_TRUE(store->replaceContent(
        replaced.id, ClipBuilder::data(UTI::png, "after", ClipKind::image).capturedAt(kStartTime + 2)));

    struct Case {
        const char* name;
        ClipStore::ClipID id;
        QString contentHash;
    };
    const Case cases[] = {
        {"unknown id", 9999, deleted.contentHash},
        {"soft-deleted", deleted.id, deleted.contentHash},
        {"content replaced meanwhile", replaced.id, oldHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = store->setThumbnail(c.id, c.contentHash, "thumbnail PNG");
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().is(ClipStoreError::notFound));
        EXPECT_FALSE(
            QFileInfo::exists(thumbsPath() + QLatin1Char('/') + c.contentHash + QStringLiteral(".png")));
    }
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM clip_item WHERE thumb_path IS NOT NULL"), 0);
}

TEST_F(ClipStoreThumbnailsTest, AFailedWriteLeavesTheRowAsItWas)
{
    const ClipItem image = ingestImage("picture", kStartTime);
    // The thumbnail folder's place is taken by a file.
    ASSERT_TRUE(QDir(thumbsPath()).removeRecursively());
    QFile blocker(thumbsPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto result = store->setThumbnail(image.id, image.contentHash, "thumbnail PNG");
    ASSERT_FALSE(result.has_value());
    ASSERT_NE(result.error().lowerLayer(), nullptr);
    EXPECT_EQ(result.error().lowerLayer()->layer, StoreFailure::Layer::file);
    EXPECT_EQ(storedThumbPath(image.id), std::nullopt);
}

} // namespace tulvo::testing
