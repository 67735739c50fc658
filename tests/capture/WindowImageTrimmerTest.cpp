#include "capture/WindowImageTrimmer.h"

#include <gtest/gtest.h>

namespace tulvo::window_image_trimmer_test {

// A transparent image with `content` filled at `alpha`; the colour shows where pixels came from.
QImage imageWith(QSize size, const QRect& content, int alpha = 255,
                 QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = content.top(); y <= content.bottom(); ++y) {
        for (int x = content.left(); x <= content.right(); ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, 200, alpha));
    }
    return image.convertToFormat(format);
}

TEST(WindowImageTrimmer, CutsTheTransparentMarginOff)
{
    struct Case {
        const char* what;
        QImage image;
        std::optional<QRect> box;
    };
    const std::vector<Case> cases{
        {"a shadow margin on every side", imageWith({100, 80}, QRect(10, 12, 70, 50)), QRect(10, 12, 70, 50)},
        {"a margin on one side only", imageWith({100, 80}, QRect(0, 0, 100, 77)), QRect(0, 0, 100, 77)},
        {"non-premultiplied pixels", imageWith({60, 60}, QRect(5, 6, 7, 8), 255, QImage::Format_ARGB32),
         QRect(5, 6, 7, 8)},
        {"pixels of another layout", imageWith({60, 60}, QRect(5, 6, 7, 8), 255, QImage::Format_RGBA8888),
         QRect(5, 6, 7, 8)},
        {"alpha 27 is opaque", imageWith({50, 50}, QRect(3, 4, 20, 20), 27), QRect(3, 4, 20, 20)},
        {"alpha 26 is not", imageWith({50, 50}, QRect(3, 4, 20, 20), 26), std::nullopt},
        {"a line one pixel wide", imageWith({100, 100}, QRect(37, 0, 1, 100)), QRect(37, 0, 1, 100)},
        {"content from the last row of the third strip", imageWith({40, 300}, QRect(0, 191, 40, 100)),
         QRect(0, 191, 40, 100)},
        {"content below the strips from the top", imageWith({40, 300}, QRect(0, 192, 40, 100)), std::nullopt},
        {"content right of the strips from the left", imageWith({500, 40}, QRect(192, 0, 100, 40)),
         std::nullopt},
        {"two strips from the top cover a short image", imageWith({40, 100}, QRect(0, 99, 40, 1)),
         QRect(0, 99, 40, 1)},
        {"no margin at all", imageWith({30, 20}, QRect(0, 0, 30, 20)), std::nullopt},
        {"no opaque pixel", imageWith({30, 20}, QRect()), std::nullopt},
        {"no alpha channel", imageWith({30, 20}, QRect(5, 5, 5, 5), 255, QImage::Format_RGB32), std::nullopt},
        {"no pixels", QImage(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto trimmed = WindowImageTrimmer::trimmedToOpaqueContent(c.image);
        ASSERT_EQ(trimmed.has_value(), c.box.has_value()) << c.what;
        if (!trimmed) continue;
        EXPECT_EQ(trimmed->box, *c.box) << c.what;
        EXPECT_EQ(trimmed->image, c.image.copy(*c.box)) << c.what;
    }
}

TEST(WindowImageTrimmer, KeepsOnlyTheWindowsThatWereTrimmed)
{
    EXPECT_TRUE(WindowImageTrimmer::trims({}).empty());
    const std::map<std::uint32_t, QImage> images{
        {0x1200001, imageWith({80, 60}, QRect(8, 8, 64, 44))},
        {0x1200002, imageWith({80, 60}, QRect(0, 0, 80, 60))},
        {0x1200003, imageWith({80, 60}, QRect(0, 0, 80, 60), 255, QImage::Format_RGB32)},
    };
    const auto trimmed = WindowImageTrimmer::trims(images);
    ASSERT_EQ(trimmed.size(), 1u);
    ASSERT_TRUE(trimmed.contains(0x1200001));
    EXPECT_EQ(trimmed.at(0x1200001).box, QRect(8, 8, 64, 44));
    EXPECT_TRUE(WindowImageTrimmer::trims({{7, images.at(0x1200002)}}).empty());
}

} // namespace tulvo::window_image_trimmer_test
