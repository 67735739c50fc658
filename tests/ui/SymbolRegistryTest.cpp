#include "ui/SymbolRegistry.h"

#include "fakes/LogCapture.h"
#include "fakes/WidgetTestApplication.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace tulvo {
namespace symbol_registry_test {

// The share of pixels of the image that are not transparent.
double coverage(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return double(drawn) / (image.width() * image.height());
}

TEST(SymbolRegistry, EveryKnownSymbolDrawsAOneColourGlyph)
{
    testing::widgetApplication();
    const QColor red(0xE0, 0x10, 0x20);
    for (const QString& name : Symbols::knownNames()) {
        SCOPED_TRACE(name.toStdString());
        const QImage glyph = Symbols::image(name, 16, 2, red);
        ASSERT_FALSE(glyph.isNull());
        EXPECT_EQ(glyph.size(), QSize(32, 32));
        EXPECT_EQ(glyph.devicePixelRatio(), 2.0);
        EXPECT_GT(coverage(glyph), 0.04);
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                const QColor pixel = glyph.pixelColor(x, y);
                if (pixel.alpha() < 200) continue;
                ASSERT_NEAR(pixel.red(), red.red(), 2);
                ASSERT_NEAR(pixel.green(), red.green(), 2);
                ASSERT_NEAR(pixel.blue(), red.blue(), 2);
            }
    }
}

TEST(SymbolRegistry, FilledFormsFallBackToThePlainFormUnlessTheyHaveTheirOwn)
{
    using Kind = Symbols::Source::Kind;
    EXPECT_EQ(Symbols::source(QStringLiteral("pin.fill")), Symbols::source(QStringLiteral("pin")));
    EXPECT_EQ(Symbols::source(QStringLiteral("star.fill")),
              (Symbols::Source{Kind::themeIcon, QStringLiteral("starred-symbolic")}));
    EXPECT_EQ(Symbols::source(QStringLiteral("star")),
              (Symbols::Source{Kind::bundled, QStringLiteral(":/symbols/star.svg")}));
    EXPECT_EQ(Symbols::source(QStringLiteral("icloud.slash")),
              (Symbols::Source{Kind::bundled, QStringLiteral(":/symbols/cloud-slash.svg")}));
    EXPECT_EQ(Symbols::source(QStringLiteral("no.such.fill")), std::nullopt);
    EXPECT_EQ(Symbols::source(QStringLiteral(".fill")), std::nullopt);
}

TEST(SymbolRegistry, EveryBundledSymbolIsShipped)
{
    testing::widgetApplication();
    for (const QString& name : Symbols::knownNames()) {
        const auto found = Symbols::source(name);
        ASSERT_TRUE(found);
        if (found->kind == Symbols::Source::Kind::bundled) {
            EXPECT_TRUE(QFile::exists(found->name)) << name.toStdString();
        }
    }
}

TEST(SymbolRegistry, AnUnknownNameDrawsNothingAndIsLoggedOnce)
{
    testing::widgetApplication();
    LogCapture log(QStringLiteral("tulvo.ui.symbols"));
    // A name of its own per run: a name is reported once per process.
    static int run = 0;
    const QString unknown = QStringLiteral("sparkles.unknown%1").arg(++run);
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        for (int i = 0; i < 3; ++i)
            Symbols::paint(painter, QRectF(0, 0, 20, 20), unknown, Qt::black);
    }
    EXPECT_EQ(coverage(canvas), 0.0);
    EXPECT_TRUE(Symbols::image(unknown, 16, 1, Qt::black).isNull());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().contains(unknown));
}

TEST(SymbolRegistry, PaintsCentredInTheRectanglesSquareAndRotates)
{
    testing::widgetApplication();
    QImage canvas(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        Symbols::paint(painter, QRectF(0, 0, 40, 20), QStringLiteral("plus"), Qt::black);
    }
    // The glyph stands in the middle 20 x 20 square: nothing on the far left or right.
    for (int y = 0; y < 20; ++y)
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39})
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0) << x << "," << y;
    EXPECT_GT(coverage(canvas), 0.02);

    // The chevron's ink leans to one side; a half turn mirrors the lean, a quarter turn moves it
    // from the horizontal axis to the vertical one.
    auto drawn = [](double degrees) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Symbols::paint(painter, QRectF(0, 0, 32, 32), QStringLiteral("chevron.right"), Qt::black, degrees);
        return image;
    };
    auto inkRightOfCentre = [](const QImage& image) {
        double x = 0, total = 0;
        for (int row = 0; row < image.height(); ++row)
            for (int col = 0; col < image.width(); ++col) {
                x += qAlpha(image.pixel(col, row)) * (col - 15.5);
                total += qAlpha(image.pixel(col, row));
            }
        return x / total;
    };
    const double upright = inkRightOfCentre(drawn(0));
    EXPECT_GT(std::abs(upright), 1.0);
    EXPECT_NEAR(inkRightOfCentre(drawn(180)), -upright, 0.3);
    EXPECT_LT(std::abs(inkRightOfCentre(drawn(90))), 0.3);
}

} // namespace symbol_registry_test
} // namespace tulvo

namespace tulvo {
namespace symbol_registry_test {

// Every symbol at the panel's sizes, for review.
TEST(SymbolRegistry, DrawsASheetOfEverySymbol)
{
    testing::widgetApplication();
    const QStringList names = Symbols::knownNames();
    constexpr int kColumns = 10;
    constexpr int kCell = 40;
    const int rows = int((names.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCell * 2, rows * kCell * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        for (int i = 0; i < names.size(); ++i) {
            const QRectF cell((i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell);
            Symbols::paint(painter, cell.adjusted(12, 12, -12, -12), names[i], QColor(0x0A, 0x0E, 0x19));
        }
    }
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/ui-renders");
    QDir().mkpath(folder);
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/symbols.png")));
}

} // namespace symbol_registry_test
} // namespace tulvo
