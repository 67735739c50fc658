#include "platform/zxing/ZXingCodeDetector.h"

#include "fakes/QRCodeImages.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tulvo::testing {

namespace zxing_detector_test {

// A second QR code made with ZXing's writer ('#' a dark module), without its quiet zone.
// clang-format off
// "Grüße 你好", UTF-8:
const std::vector<const char*> unicodeCode{
    "#######..#.##.#######",
    "#.....#.##.#..#.....#",
    "#.###.#..#.#..#.###.#",
    "#.###.#.##....#.###.#",
    "#.###.#...###.#.###.#",
    "#.....#.#####.#.....#",
    "#######.#.#.#.#######",
    "..........#..........",
    "#####.####...#.#.#.#.",
    ".##..#..######..###.#",
    "#.##..#.#..##.#.#.###",
    "##.##...#....#...##..",
    "...#..#...##.#.###...",
    "........###.#...###..",
    "#######.#...#.##.#.#.",
    "#.....#...#....#..#.#",
    "#.###.#.#.#.....#...#",
    "#.###.#.##.#####.#.#.",
    "#.###.#.##.#..#.#.#..",
    "#.....#.####.#..#.###",
    "#######.##.....###.#.",
};
// clang-format on

// The unit rectangle (origin at the lower left) a code drawn by drawCode takes.
QRectF expectedBox(const QImage& image, const std::vector<const char*>& code, QPoint origin, int moduleSize)
{
    const double side = static_cast<double>(code.size()) * moduleSize;
    const double w = image.width();
    const double h = image.height();
    return QRectF(QPointF(origin.x() / w, 1.0 - (origin.y() + side) / h),
                  QPointF((origin.x() + side) / w, 1.0 - origin.y() / h));
}

void expectNear(const QRectF& actual, const QRectF& expected, double tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

} // namespace zxing_detector_test

TEST(ZXingCodeDetector, FindsAQRCodeWithItsTextAndPlace)
{
    using namespace zxing_detector_test;
    struct Case {
        const char* name;
        const std::vector<const char*>* code;
        QSize imageSize;
        QPoint origin;
        int moduleSize;
        QString text;
    };
    const std::vector<Case> cases{
        {"a link in the middle", &urlCode, {300, 300}, {50, 50}, 8, u"https://tulvo.app/x"_qs},
        {"non-Latin text", &unicodeCode, {200, 200}, {37, 37}, 6, u"Grüße 你好"_qs},
        {"small, in the lower right of a wide image",
         &urlCode,
         {640, 240},
         {520, 130},
         4,
         u"https://tulvo.app/x"_qs},
    };
    ZXingCodeDetector detector;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = whiteImage(c.imageSize.width(), c.imageSize.height());
        drawCode(image, *c.code, c.origin, c.moduleSize, Qt::black);
        const auto codes = detector.detectCodes(image);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, c.text);
        EXPECT_EQ(codes[0].format, u"QRCode"_qs);
        // Within one module of where it was drawn.
        const double module =
            static_cast<double>(c.moduleSize) / std::min(c.imageSize.width(), c.imageSize.height());
        expectNear(codes[0].normalizedBox, expectedBox(image, *c.code, c.origin, c.moduleSize), module);
    }
}

TEST(ZXingCodeDetector, FindsEveryCodeOfAnImage)
{
    using namespace zxing_detector_test;
    QImage image = whiteImage(500, 260);
    drawCode(image, urlCode, {30, 40}, 7, Qt::black);
    drawCode(image, unicodeCode, {300, 50}, 7, Qt::darkBlue);
    auto codes = ZXingCodeDetector().detectCodes(image);
    std::ranges::sort(codes, {}, [](const DetectedCode& code) { return code.normalizedBox.left(); });
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].text, u"https://tulvo.app/x"_qs);
    EXPECT_EQ(codes[1].text, u"Grüße 你好"_qs);
    EXPECT_LT(codes[0].normalizedBox.right(), codes[1].normalizedBox.left());
}

TEST(ZXingCodeDetector, ReadsCodesOnATransparentBackground)
{
    using namespace zxing_detector_test;
    QImage image(260, 260, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    drawCode(image, urlCode, {30, 30}, 8, Qt::black);
    const auto codes = ZXingCodeDetector().detectCodes(image);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].text, u"https://tulvo.app/x"_qs);
}

TEST(ZXingCodeDetector, ImagesWithoutCodesGiveNone)
{
    using namespace zxing_detector_test;
    // Dark shapes that are no code: a checkerboard and some rings.
    QImage shapes = whiteImage(300, 200);
    {
        QPainter painter(&shapes);
        for (int y = 0; y < 100; y += 10)
            for (int x = (y / 10) % 2 * 10; x < 300; x += 20)
                painter.fillRect(x, y, 10, 10, Qt::black);
        painter.setPen(QPen(Qt::black, 4));
        for (int r = 10; r < 50; r += 12)
            painter.drawEllipse(QPoint(150, 150), r, r);
    }
    QImage cut = whiteImage(300, 300);
    drawCode(cut, urlCode, {50, 50}, 8, Qt::black);
    cut = cut.copy(0, 0, 150, 300); // half a code

    ZXingCodeDetector detector;
    EXPECT_TRUE(detector.detectCodes(whiteImage(100, 100)).empty());
    EXPECT_TRUE(detector.detectCodes(shapes).empty());
    EXPECT_TRUE(detector.detectCodes(cut).empty());
    EXPECT_TRUE(detector.detectCodes(QImage()).empty());
}

} // namespace tulvo::testing
