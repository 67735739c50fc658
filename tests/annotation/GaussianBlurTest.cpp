#include "annotation/GaussianBlur.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tulvo::annotation {
namespace gaussian_blur_test {

// Deviations on both sides of the switch from a sampled kernel to box passes.
const std::vector<double> kSigmas = {0.6, 1, 2.5, kBoxPassesFromSigma - 0.5, kBoxPassesFromSigma, 7, 15};

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(GaussianBlurTest, AFlatImageStaysFlatToItsEdges)
{
    const QRgb colour = qRgba(40, 120, 200, 255);
    for (const double sigma : kSigmas) {
        const QImage blurred = gaussianBlurred(filled(37, 23, colour), sigma, BlurEdges::Clamp);
        ASSERT_EQ(blurred.size(), QSize(37, 23));
        ASSERT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < blurred.height(); ++y) {
            for (int x = 0; x < blurred.width(); ++x) {
                ASSERT_EQ(blurred.pixel(x, y), colour) << "sigma " << sigma << " at " << x << "," << y;
            }
        }
    }
}

TEST(GaussianBlurTest, TransparentEdgesFadeTheBorderWhereClampedEdgesDoNot)
{
    QImage alpha(40, 40, QImage::Format_Alpha8);
    alpha.fill(255);
    const QImage faded = gaussianBlurred(alpha, 4, BlurEdges::Transparent);
    const QImage kept = gaussianBlurred(alpha, 4, BlurEdges::Clamp);
    ASSERT_EQ(faded.format(), QImage::Format_Alpha8);
    // An edge pixel's centre lies half a pixel inside: along one axis it keeps the normal
    // distribution's share below 0.5 / sigma; a corner pixel keeps that share along both.
    const double inside = 0.5 * std::erfc(-0.5 / (4 * std::sqrt(2.0)));
    EXPECT_NEAR(qAlpha(faded.pixel(0, 0)), 255 * inside * inside, 3);
    EXPECT_NEAR(qAlpha(faded.pixel(0, 20)), 255 * inside, 3);
    EXPECT_EQ(qAlpha(faded.pixel(39, 20)), qAlpha(faded.pixel(0, 20)));
    EXPECT_EQ(qAlpha(faded.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(kept.pixel(0, 20)), 255);
}

// A bright vertical line: the blurred rows are the blur's own kernel, scaled.
QImage blurredLine(double sigma, int width, int lineX)
{
    QImage image = filled(width, 9, qRgba(0, 0, 0, 255));
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(lineX, y, qRgba(255, 255, 255, 255));
    return gaussianBlurred(image, sigma, BlurEdges::Clamp);
}

TEST(GaussianBlurTest, ABrightLineSpreadsSymmetricallyWithTheRequestedDeviation)
{
    for (const double sigma : kSigmas) {
        const int width = 2 * static_cast<int>(std::ceil(5 * sigma)) + 21;
        const int centre = width / 2;
        const QImage blurred = blurredLine(sigma, width, centre);
        double total = 0;
        double moment = 0;
        for (int offset = 1; centre + offset < width; ++offset) {
            const int right = qRed(blurred.pixel(centre + offset, 4));
            ASSERT_EQ(right, qRed(blurred.pixel(centre - offset, 4)))
                << "sigma " << sigma << " offset " << offset;
            ASSERT_LE(right, qRed(blurred.pixel(centre + offset - 1, 4))) << "falls off from the line";
            total += 2 * right;
            moment += 2.0 * right * offset * offset;
        }
        total += qRed(blurred.pixel(centre, 4));
        EXPECT_NEAR(total, 255, 255 * 0.05) << "sigma " << sigma << ": the line's light is kept";
        // The variance of the spread light is the kernel's: sigma squared (rows are unaffected,
        // the line runs the image's whole height).
        const double measured = std::sqrt(moment / total);
        EXPECT_NEAR(measured, sigma, sigma * 0.08 + 0.1) << "sigma " << sigma;
        for (int y = 0; y < blurred.height(); ++y)
            ASSERT_EQ(blurred.pixel(centre + 1, y), blurred.pixel(centre + 1, 4)) << "columns stay flat";
    }
}

TEST(GaussianBlurTest, PartlyTransparentNeighboursBringNoForeignColour)
{
    // Transparent pixels stored as transparent black next to opaque red: the fringe is red at a lower
    // coverage, never darkened toward black.
    QImage image(30, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 15; x < 30; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QImage blurred = gaussianBlurred(image, 3, BlurEdges::Clamp);
    int fringe = 0;
    for (int x = 0; x < 30; ++x) {
        const QColor colour = QColor::fromRgba(qUnpremultiply(blurred.pixel(x, 5)));
        if (colour.alpha() < 40) continue;
        if (colour.alpha() < 250) ++fringe;
        EXPECT_GE(colour.red(), 245) << x;
        EXPECT_LE(colour.green(), 6) << x;
        EXPECT_LE(colour.blue(), 6) << x;
    }
    EXPECT_GE(fringe, 4) << "the edge is softened";
}

TEST(GaussianBlurTest, NoDeviationCopiesAndNoImageGivesNoImage)
{
    QImage image = filled(3, 3, qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(200, 100, 0, 255));
    for (const double sigma : {0.0, -2.0, std::nan("")}) {
        EXPECT_EQ(gaussianBlurred(image, sigma, BlurEdges::Clamp), image) << sigma;
    }
    EXPECT_TRUE(gaussianBlurred(QImage(), 3, BlurEdges::Clamp).isNull());
}

TEST(GaussianBlurTest, AnEnormousDeviationStaysBoundedAndFlat)
{
    // Far wider than the image: the result is finished, keeps its size and keeps a flat image flat.
    const QRgb colour = qRgba(90, 90, 90, 255);
    const QImage blurred = gaussianBlurred(filled(16, 8, colour), 1e12, BlurEdges::Clamp);
    ASSERT_EQ(blurred.size(), QSize(16, 8));
    EXPECT_EQ(blurred.pixel(0, 0), colour);
    EXPECT_EQ(blurred.pixel(15, 7), colour);
}

TEST(GaussianBlurTest, ALargeImageFilteredInBandsMatchesItsRowsFilteredAlone)
{
    // Rows are filtered in bands and columns in strips, the last of each partial: every row of a
    // row-constant image blurs the same way, and a horizontal ramp blurs identically on every row.
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, (x / 5) % 256, 0, 255));
    const QImage blurred = gaussianBlurred(image, 6, BlurEdges::Clamp);
    QImage strip = image.copy(0, 0, 1200, 1);
    const QImage stripBlurred = gaussianBlurred(strip, 6, BlurEdges::Clamp);
    for (const int y : {0, 1, 224, 225, 449, 450, 675, 899}) {
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(blurred.pixel(x, y), stripBlurred.pixel(x, 0)) << x << "," << y;
    }
}

// Every channel different and changing from pixel to pixel, premultiplied (no colour above alpha),
// with a transparent hole.
QImage noisy(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % 256);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int alpha = (x > width / 3 && x < width / 2 && y > height / 4) ? 0 : next();
            image.setPixel(x, y,
                           qRgba(next() * alpha / 255, next() * alpha / 255, next() * alpha / 255, alpha));
        }
    return format == QImage::Format_Alpha8 ? image.convertToFormat(QImage::Format_Alpha8) : image;
}

// The filter computed plainly, one pixel at a time: a sampled kernel summed from its first tap in
// floats, or three box passes of the same widths averaged exactly; rows first, rounded to bytes,
// then columns.
struct PlainBlur {
    double sigma;
    BlurEdges edges;

    static std::vector<int> boxRadii(double sigma)
    {
        const double variance12 = 12 * sigma * sigma;
        int narrow = static_cast<int>(std::floor(std::sqrt(variance12 / 3 + 1)));
        if (narrow % 2 == 0) --narrow;
        const double smallerCount =
            (variance12 - 3.0 * narrow * narrow - 12.0 * narrow - 9) / (-4.0 * narrow - 4);
        const int smaller = std::clamp(static_cast<int>(std::round(smallerCount)), 0, 3);
        std::vector<int> radii;
        for (int pass = 0; pass < 3; ++pass)
            radii.push_back(((pass < smaller ? narrow : narrow + 2) - 1) / 2);
        return radii;
    }

    // One line of values (one channel), filtered.
    std::vector<int> line(const std::vector<int>& values) const
    {
        const int length = static_cast<int>(values.size());
        const auto at = [&](const std::vector<double>& line, int i) -> double {
            if (i < 0 || i >= length) {
                if (edges == BlurEdges::Transparent) return 0;
                i = std::clamp(i, 0, length - 1);
            }
            return line[static_cast<size_t>(i)];
        };
        std::vector<double> current(values.begin(), values.end());
        std::vector<int> result(values.size());
        if (sigma < kBoxPassesFromSigma) {
            const int radius = static_cast<int>(std::ceil(3 * sigma));
            std::vector<float> kernel;
            float total = 0;
            for (int k = -radius; k <= radius; ++k) {
                kernel.push_back(static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma))));
                total += kernel.back();
            }
            for (float& weight : kernel)
                weight /= total;
            for (int i = 0; i < length; ++i) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += kernel[static_cast<size_t>(k + radius)] * static_cast<float>(at(current, i + k));
                result[static_cast<size_t>(i)] = std::clamp(static_cast<int>(sum + 0.5f), 0, 255);
            }
            return result;
        }
        // Box passes over a line extended by their whole reach, so each pass sees the edges as the
        // filter does: what lies beyond is extended once, before the first pass.
        const std::vector<int> radii = boxRadii(sigma);
        const int reach = radii[0] + radii[1] + radii[2];
        std::vector<double> extended;
        for (int i = -reach; i < length + reach; ++i)
            extended.push_back(at(current, i));
        int from = 0;
        for (const int radius : radii) {
            std::vector<double> next(extended.size(), 0);
            for (int i = from + radius; i < static_cast<int>(extended.size()) - from - radius; ++i) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += extended[static_cast<size_t>(i + k)];
                next[static_cast<size_t>(i)] = sum / (2 * radius + 1);
            }
            extended = next;
            from += radius;
        }
        for (int i = 0; i < length; ++i)
            result[static_cast<size_t>(i)] = std::clamp(
                static_cast<int>(std::floor(extended[static_cast<size_t>(i + reach)] + 0.5)), 0, 255);
        return result;
    }

    QImage operator()(const QImage& image) const
    {
        QImage result = image.copy();
        const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
        const int width = image.width();
        const int height = image.height();
        for (int c = 0; c < channels; ++c) {
            for (int y = 0; y < height; ++y) {
                std::vector<int> values;
                for (int x = 0; x < width; ++x)
                    values.push_back(result.constScanLine(y)[x * channels + c]);
                const std::vector<int> filtered = line(values);
                for (int x = 0; x < width; ++x)
                    result.scanLine(y)[x * channels + c] = static_cast<std::uint8_t>(filtered[size_t(x)]);
            }
            for (int x = 0; x < width; ++x) {
                std::vector<int> values;
                for (int y = 0; y < height; ++y)
                    values.push_back(result.constScanLine(y)[x * channels + c]);
                const std::vector<int> filtered = line(values);
                for (int y = 0; y < height; ++y)
                    result.scanLine(y)[x * channels + c] = static_cast<std::uint8_t>(filtered[size_t(y)]);
            }
        }
        return result;
    }
};

int largestByteDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    const int bytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < bytes; ++i)
            largest = std::max(largest, std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]));
    return largest;
}

// The sampled kernel is summed exactly as the plain filter sums it, so it matches to the bit; box
// passes sum whole numbers and round once at the end, where the plain passes average each pass, so
// they may differ by one step of a channel where a value falls next to a half.
TEST(GaussianBlurTest, TheFilterMatchesAPlainOneForEveryDeviationEdgeAndFormat)
{
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8}) {
        const QImage image = noisy(71, 45, format);
        for (const double sigma : {0.6, 1.0, 2.0, 3.5, 4.0, 7.0, 12.0, 30.0}) {
            for (const BlurEdges edges : {BlurEdges::Clamp, BlurEdges::Transparent}) {
                const QImage fast = gaussianBlurred(image, sigma, edges);
                const QImage plain = PlainBlur{sigma, edges}(image);
                ASSERT_EQ(fast.format(), plain.format());
                const int allowed = sigma < kBoxPassesFromSigma ? 0 : 1;
                EXPECT_LE(largestByteDifference(fast, plain), allowed)
                    << "sigma " << sigma << " transparent edges " << (edges == BlurEdges::Transparent)
                    << " alpha only " << (format == QImage::Format_Alpha8);
            }
        }
    }
}

// A shadow's coverage is mostly empty: strokes, a dot at each edge, a lone pixel, whole empty rows
// and columns. Transparent edges skip what is empty, and must still match the plain filter.
QImage sparseCoverage()
{
    QImage image(90, 60, QImage::Format_Alpha8);
    image.fill(0);
    const auto set = [&](int x, int y, int value) { image.scanLine(y)[x] = static_cast<std::uint8_t>(value); };
    for (int i = 0; i < 40; ++i) {
        set(10 + i, 8 + i / 3, 255);     // a shallow diagonal stroke
        set(70, 5 + i, 180 - 4 * i);     // a fading vertical stroke
    }
    for (int x = 30; x < 60; ++x)
        for (int y = 40; y < 44; ++y)
            set(x, y, 200);               // a band
    set(0, 30, 90);
    set(89, 31, 255);
    set(45, 0, 17);
    set(44, 59, 255);
    set(50, 25, 1);
    return image;
}

TEST(GaussianBlurTest, AMostlyEmptyCoverageBlursAsThePlainFilterDoes)
{
    const QImage image = sparseCoverage();
    for (const double sigma : {0.6, 1.0, 2.0, 2.5, 3.5, 4.0, 7.0}) {
        const QImage plain = PlainBlur{sigma, BlurEdges::Transparent}(image);
        const int allowed = sigma < kBoxPassesFromSigma ? 0 : 1;
        EXPECT_LE(largestByteDifference(gaussianBlurred(image, sigma, BlurEdges::Transparent), plain), allowed)
            << "sigma " << sigma;
        // Areas that hold strokes, only their surroundings, or nothing at all, and the edges.
        for (const QRect& area : {QRect(5, 5, 50, 20), QRect(60, 0, 30, 60), QRect(20, 50, 10, 5),
                                  QRect(0, 28, 3, 5), QRect(80, 50, 10, 10), QRect(0, 0, 90, 60)}) {
            QImage target(image.size(), QImage::Format_Alpha8);
            target.fill(123);
            ASSERT_TRUE(gaussianBlurArea(image, target, area, sigma, BlurEdges::Transparent));
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int expected = area.contains(x, y) ? plain.constScanLine(y)[x] : 123;
                    ASSERT_LE(std::abs(target.constScanLine(y)[x] - expected), area.contains(x, y) ? allowed : 0)
                        << "sigma " << sigma << " area " << area.x() << "," << area.y() << " at " << x << "," << y;
                }
        }
    }
}

TEST(GaussianBlurTest, AnAreaComesOutAsInTheWholeImageAndNothingElseIsWritten)
{
    const QRgb sentinel = qRgba(1, 2, 3, 4);
    // Inside, at each edge and corner, a single pixel, the whole image and beyond it.
    const std::vector<QRect> areas = {QRect(20, 12, 30, 20), QRect(0, 0, 9, 7),   QRect(60, 38, 20, 20),
                                      QRect(33, 0, 1, 45),   QRect(0, 22, 71, 1), QRect(35, 20, 1, 1),
                                      QRect(-5, -5, 90, 60)};
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8}) {
        const QImage image = noisy(71, 45, format);
        for (const double sigma : {1.0, 3.0, 4.0, 9.0}) {
            for (const BlurEdges edges : {BlurEdges::Clamp, BlurEdges::Transparent}) {
                const QImage whole = gaussianBlurred(image, sigma, edges);
                for (const QRect& area : areas) {
                    QImage target(image.size(), format);
                    target.fill(format == QImage::Format_Alpha8 ? QColor::fromRgba(sentinel).alpha()
                                                                : sentinel);
                    const QImage untouched = target.copy();
                    ASSERT_TRUE(gaussianBlurArea(image, target, area, sigma, edges));
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x) {
                            const QImage& expected = area.contains(x, y) ? whole : untouched;
                            ASSERT_EQ(target.pixel(x, y), expected.pixel(x, y))
                                << "sigma " << sigma << " area " << area.x() << "," << area.y() << " "
                                << area.width() << "x" << area.height() << " at " << x << "," << y;
                        }
                }
            }
        }
    }
}

TEST(GaussianBlurTest, AnAreaIsRefusedForATargetOfAnotherSizeOrFormat)
{
    const QImage image = noisy(20, 10, QImage::Format_ARGB32_Premultiplied);
    QImage smaller(19, 10, QImage::Format_ARGB32_Premultiplied);
    smaller.fill(Qt::red);
    QImage alpha(20, 10, QImage::Format_Alpha8);
    alpha.fill(7);
    const QImage smallerBefore = smaller.copy();
    const QImage alphaBefore = alpha.copy();
    EXPECT_FALSE(gaussianBlurArea(image, smaller, QRect(0, 0, 5, 5), 2, BlurEdges::Clamp));
    EXPECT_FALSE(gaussianBlurArea(image, alpha, QRect(0, 0, 5, 5), 2, BlurEdges::Clamp));
    EXPECT_EQ(smaller, smallerBefore);
    EXPECT_EQ(alpha, alphaBefore);
}

} // namespace gaussian_blur_test
} // namespace tulvo::annotation
