#include "annotation/AnnotationImage.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace tulvo::annotation {
namespace annotation_image_test {

QByteArray pngOf(QColor colour, int width = 3, int height = 2)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 1 x 1 animated GIF of two frames: red, then blue.
const QByteArray kTwoFrameGIF = QByteArray::fromBase64(
    "R0lGODlhAQABAPEAAP8AAAAA/wAAAAAAACH5BAAKAAAALAAAAAABAAEAAAICRAEAIfkEAAoAAAAsAAAAAAEAAQAAAgJMAQA7");

// A cache whose decoder counts its calls.
class AnnotationImageDecodeCacheTest : public ::testing::Test {
protected:
    std::atomic<int> decodes{0};
    AnnotationImageDecodeCache cache{[this](const QByteArray& data) {
        ++decodes;
        return AnnotationImageDecodeCache::decode(data);
    }};
};

TEST(AnnotationImageTest, EqualityAndHashFollowTheIdAndSizeNotTheBytes)
{
    const QUuid id = QUuid::createUuid();
    const AnnotationImage a(id, pngOf(Qt::red), 300, 150);
    const AnnotationImage b(id, "other bytes", 300, 150);
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    EXPECT_NE(a, AnnotationImage(id, a.data(), 300, 151));
    EXPECT_NE(a, AnnotationImage(QUuid::createUuid(), a.data(), 300, 150));

    EXPECT_DOUBLE_EQ(a.aspectRatio(), 2);
    EXPECT_DOUBLE_EQ(AnnotationImage(id, {}, 300, 0).aspectRatio(), 1);
    EXPECT_DOUBLE_EQ(AnnotationImage(id, {}, 300, -5).aspectRatio(), 1);
}

TEST(AnnotationImageTest, NewBytesGetANewIdSoTheyAreNeverTakenForTheOldPicture)
{
    const AnnotationImage old(QUuid::createUuid(), pngOf(Qt::red), 3, 2);
    const AnnotationImage replaced = old.replacingData(pngOf(Qt::blue));
    EXPECT_NE(replaced.id(), old.id());
    EXPECT_NE(replaced, old) << "undo sees the change";
    EXPECT_EQ(replaced.pixelSize(), old.pixelSize());

    AnnotationImageDecodeCache cache;
    ASSERT_TRUE(cache.image(old).has_value());
    const auto shown = cache.image(replaced);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->pixelColor(0, 0), QColor(Qt::blue));
}

TEST(AnnotationImageJsonTest, WritesUpperCaseIdAndBase64AndReadsThemBack)
{
    const QUuid id = QUuid::fromString(QStringLiteral("8d3b2c1a-4e5f-4a6b-9c7d-0e1f2a3b4c5d"));
    const AnnotationImage image(id, QByteArray("\x89PNG\0\x01", 6), 640, 480.5);
    const nlohmann::json json = toJson(image);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"id":"8D3B2C1A-4E5F-4A6B-9C7D-0E1F2A3B4C5D",
        "data":"iVBORwAB","pixelWidth":640,"pixelHeight":480.5})"));
    const auto read = annotationImageFromJson(nlohmann::json::parse(json.dump()), {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, image);
    EXPECT_EQ(read->data(), image.data());

    nlohmann::json lower = json;
    lower["id"] = "8d3b2c1a-4e5f-4a6b-9c7d-0e1f2a3b4c5d";
    lower["caption"] = "ignored";
    const auto readLower = annotationImageFromJson(lower, {});
    ASSERT_TRUE(readLower.has_value());
    EXPECT_EQ(readLower->id(), id);
}

TEST(AnnotationImageJsonTest, AMissingKeyOrBadValueFails)
{
    struct Case {
        const char* key;
        nlohmann::json value; // null: the key is removed
        DecodingError::Kind kind;
    };
    const std::vector<Case> cases{
        {"id", nullptr, DecodingError::Kind::keyNotFound},
        {"id", "not-a-uuid", DecodingError::Kind::dataCorrupted},
        {"id", "{8d3b2c1a-4e5f-4a6b-9c7d-0e1f2a3b4c5d}", DecodingError::Kind::dataCorrupted},
        {"data", nullptr, DecodingError::Kind::keyNotFound},
        {"data", "***", DecodingError::Kind::dataCorrupted},
        {"pixelWidth", "640", DecodingError::Kind::typeMismatch},
        {"pixelHeight", nullptr, DecodingError::Kind::keyNotFound},
    };
    const nlohmann::json valid = toJson(AnnotationImage(QUuid::createUuid(), "abc", 1, 1));
    for (const Case& c : cases) {
        nlohmann::json changed = valid;
        if (c.value.is_null())
            changed.erase(c.key);
        else
            changed[c.key] = c.value;
        const auto read = annotationImageFromJson(changed, {});
        ASSERT_FALSE(read.has_value()) << c.key;
        EXPECT_EQ(read.error().kind, c.kind) << c.key << " " << c.value.dump();
    }
}

TEST(AnnotationImageDecodeTest, DecodesTheFirstPictureAndRefusesWhatIsNoneOrTooLarge)
{
    const auto png = AnnotationImageDecodeCache::decode(pngOf(QColor(0, 255, 0), 5, 4));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->size(), QSize(5, 4));
    EXPECT_EQ(png->pixelColor(2, 2), QColor(0, 255, 0));

    const auto gif = AnnotationImageDecodeCache::decode(kTwoFrameGIF);
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->pixelColor(0, 0), QColor(Qt::red)) << "the first frame";

    EXPECT_FALSE(AnnotationImageDecodeCache::decode({}).has_value());
    EXPECT_FALSE(AnnotationImageDecodeCache::decode("not a picture").has_value());

    // A complete bitmap of 6000 x 6000 pixels: 4.5 MB of data for a picture of 36 megapixels.
    QByteArray huge = "P4\n6000 6000\n";
    huge.append(QByteArray(6000LL * 6000 / 8, '\x55'));
    EXPECT_FALSE(AnnotationImageDecodeCache::decode(huge).has_value());
    EXPECT_FALSE(AnnotationImageDecodeCache::decode("P5\n100000 100000\n255\n\x01\x02").has_value());
}

TEST_F(AnnotationImageDecodeCacheTest, DecodesEachIdOnceAndReturnsTheSamePicture)
{
    const AnnotationImage image(QUuid::createUuid(), pngOf(Qt::red), 3, 2);
    const auto first = cache.image(image);
    const auto second = cache.image(image);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(first->cacheKey(), second->cacheKey()) << "the very same picture";
    EXPECT_EQ(first->format(), QImage::Format_ARGB32_Premultiplied);
}

TEST_F(AnnotationImageDecodeCacheTest, AFailedDecodeIsNotStoredAndIsTriedAgain)
{
    const AnnotationImage broken(QUuid::createUuid(), "broken", 3, 2);
    EXPECT_FALSE(cache.image(broken).has_value());
    EXPECT_FALSE(cache.image(broken).has_value());
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(AnnotationImageDecodeCacheTest, TheSixtyFifthIdEmptiesTheTable)
{
    const QByteArray png = pngOf(Qt::red);
    const AnnotationImage first(QUuid::createUuid(), png, 3, 2);
    ASSERT_TRUE(cache.image(first).has_value());
    for (int i = 1; i < AnnotationImageDecodeCache::kCapacity; ++i)
        ASSERT_TRUE(cache.image(AnnotationImage(QUuid::createUuid(), png, 3, 2)).has_value());
    EXPECT_EQ(cache.count(), 64);
    ASSERT_TRUE(cache.image(first).has_value());
    EXPECT_EQ(decodes, 64) << "still cached at 64";

    ASSERT_TRUE(cache.image(AnnotationImage(QUuid::createUuid(), png, 3, 2)).has_value());
    EXPECT_EQ(cache.count(), 1) << "only the new one remains";
    ASSERT_TRUE(cache.image(first).has_value());
    EXPECT_EQ(decodes, 66) << "the first was dropped and decodes again";
}

TEST_F(AnnotationImageDecodeCacheTest, ThreadsShareTheTable)
{
    const QByteArray png = pngOf(Qt::red);
    std::vector<AnnotationImage> images;
    for (int i = 0; i < 8; ++i)
        images.emplace_back(QUuid::createUuid(), png, 3, 2);
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (const AnnotationImage& image : images)
                    if (cache.image(image)) ++found;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found, 4 * 20 * 8);
    EXPECT_EQ(cache.count(), 8);
}

} // namespace annotation_image_test
} // namespace tulvo::annotation
