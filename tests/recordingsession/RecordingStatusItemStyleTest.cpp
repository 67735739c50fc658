#include "recordingsession/RecordingStatusItemStyle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace tulvo::status_item_style_test {

namespace Style = RecordingStatusItemStyle;

// Fonts need an application object: this suite makes one unless the program has one already.
class RecordingStatusItemStyleTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application() = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application().reset(); }

protected:
    static QImage idleIcon()
    {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }

    static bool isReddish(QRgb pixel)
    {
        return qRed(pixel) > 200 && qGreen(pixel) < 120 && qAlpha(pixel) > 200;
    }
    static bool isOrangeish(QRgb pixel)
    {
        return qRed(pixel) > 200 && qGreen(pixel) > 110 && qGreen(pixel) < 190 && qBlue(pixel) < 80 &&
               qAlpha(pixel) > 200;
    }

    // How many pixels of `image` right of column `from` have the text colour (pure green here).
    static int textPixels(const QImage& image, int from)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) > 100 && qGreen(pixel) > 100 && qRed(pixel) < 80) ++count;
            }
        return count;
    }

private:
    static std::unique_ptr<QGuiApplication>& application()
    {
        static std::unique_ptr<QGuiApplication> instance;
        return instance;
    }
    static inline int argc = 1;
    static inline char name[] = "tulvo_recordingsession_tests";
    static inline char* argv[] = {name, nullptr};
};

TEST_F(RecordingStatusItemStyleTest, TitleIsASpaceAndTheRoundedMinutesAndSeconds)
{
    const struct {
        double elapsed;
        const char* expected;
    } cases[] = {
        {0, " 0:00"},     {59.4, " 0:59"}, {59.5, " 1:00"},  {65, " 1:05"},
        {3725, " 62:05"}, {-4, " 0:00"},   {4500, " 75:00"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Style::title(row.elapsed), QString::fromUtf8(row.expected)) << row.elapsed;
}

TEST_F(RecordingStatusItemStyleTest, ApplySwitchesBetweenTheIdleAndTheRecordingLook)
{
    RecordingStatusItem item;
    Style::apply(item, false, false, idleIcon());
    EXPECT_EQ(item.length, RecordingStatusItem::Length::square);

    // The first call of a recording starts the time at 0:00.
    Style::apply(item, true, false, idleIcon());
    EXPECT_EQ(item.length, RecordingStatusItem::Length::variable);
    EXPECT_FALSE(item.imageOnly);
    EXPECT_EQ(item.title, QStringLiteral(" 0:00"));
    const QPoint edge(Style::kSymbolSide / 2, Style::kSymbolSide / 2 - int(Style::kSymbolSide * 0.4));
    EXPECT_TRUE(isReddish(item.image.pixel(edge)));
    EXPECT_TRUE(isReddish(item.image.pixel(Style::kSymbolSide / 2, Style::kSymbolSide / 2)));

    // The shell's tick writes the time; a pause keeps it and only swaps the symbol.
    item.title = Style::title(65);
    Style::apply(item, true, true, idleIcon());
    EXPECT_EQ(item.title, QStringLiteral(" 1:05"));
    EXPECT_TRUE(isOrangeish(item.image.pixel(edge)));
    EXPECT_EQ(Style::toolTip(item), QStringLiteral(" 1:05"));

    // Back to idle: no time left, the idle icon at square width, so the next recording starts at 0:00.
    Style::apply(item, false, false, idleIcon());
    EXPECT_EQ(item.length, RecordingStatusItem::Length::square);
    EXPECT_TRUE(item.imageOnly);
    EXPECT_TRUE(item.title.isEmpty());
    EXPECT_EQ(item.image, idleIcon());
    EXPECT_TRUE(Style::toolTip(item).isEmpty());
    Style::apply(item, true, false, idleIcon());
    EXPECT_EQ(item.title, QStringLiteral(" 0:00"));
}

TEST_F(RecordingStatusItemStyleTest, SymbolsAreRedOrOrangeWithTheirCutOuts)
{
    const int side = Style::kSymbolSide;
    const QImage record = Style::symbolImage(false, side);
    const QImage pause = Style::symbolImage(true, side);
    const int middle = side / 2;
    // Corners stay clear; the disc's edge is coloured.
    EXPECT_EQ(qAlpha(record.pixel(0, 0)), 0);
    EXPECT_TRUE(isReddish(record.pixel(middle, 4)));
    EXPECT_TRUE(isOrangeish(pause.pixel(middle, 4)));
    // The record symbol's ring is cut out around a coloured dot.
    const int ringY = middle - int(side / 2.0 * 0.92 * 0.54);
    EXPECT_LT(qAlpha(record.pixel(middle, ringY)), 60);
    EXPECT_TRUE(isReddish(record.pixel(middle, middle)));
    // The pause symbol's bars are cut out left and right of a coloured middle.
    const int barX = middle - int(side / 2.0 * 0.92 * 0.22);
    EXPECT_LT(qAlpha(pause.pixel(barX, middle)), 60);
    EXPECT_LT(qAlpha(pause.pixel(2 * middle - barX, middle)), 60);
    EXPECT_TRUE(isOrangeish(pause.pixel(middle, middle)));
}

TEST_F(RecordingStatusItemStyleTest, IconGrowsWithTheTimeButNotWithItsDigits)
{
    RecordingStatusItem item;
    Style::apply(item, true, false, idleIcon());
    const auto widthFor = [&item](double elapsed) {
        item.title = Style::title(elapsed);
        return Style::iconImage(item, QSize(), Qt::green).width();
    };
    const int oneMinute = widthFor(65);
    EXPECT_GT(widthFor(3725), oneMinute);
    EXPECT_GT(widthFor(100 * 60 + 5), widthFor(3725));
    // Equal digit counts give equal widths, whichever digits: the icon does not jitter.
    EXPECT_EQ(widthFor(1 * 60 + 11), oneMinute);
    EXPECT_EQ(widthFor(8 * 60 + 48), oneMinute);

    item.title = Style::title(65);
    const QImage icon = Style::iconImage(item, QSize(0, 22), Qt::green);
    EXPECT_EQ(icon.height(), 22);
    EXPECT_GT(icon.width(), 22);
    // The symbol at the left in red, the time right of it in the text colour.
    EXPECT_TRUE(isReddish(icon.pixel(11, 11)));
    EXPECT_GT(textPixels(icon, 22), 10);
    EXPECT_EQ(textPixels(icon, 0) - textPixels(icon, 22), 0);
}

TEST_F(RecordingStatusItemStyleTest, NarrowTraysStackTheTimeUnderTheSymbol)
{
    RecordingStatusItem item;
    Style::apply(item, true, true, idleIcon());
    item.title = Style::title(3725);
    const QImage icon = Style::iconImage(item, QSize(24, 24), Qt::green);
    EXPECT_EQ(icon.size(), QSize(24, 24));
    // The orange symbol on top, the time below it, all inside the slot.
    EXPECT_TRUE(isOrangeish(icon.pixel(12, 2)));
    int textBelow = 0;
    for (int y = 12; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (qGreen(icon.pixel(x, y)) > 100 && qRed(icon.pixel(x, y)) < 80 &&
                qAlpha(icon.pixel(x, y)) > 100)
                ++textBelow;
    EXPECT_GT(textBelow, 5);

    // A wide enough slot keeps one row.
    EXPECT_GT(Style::iconImage(item, QSize(200, 24), Qt::green).width(), 24);
}

TEST_F(RecordingStatusItemStyleTest, IdleIconFillsASquareOfTheSlotsHeight)
{
    RecordingStatusItem item;
    Style::apply(item, false, false, idleIcon());
    const QImage icon = Style::iconImage(item, QSize(80, 24), Qt::green);
    EXPECT_EQ(icon.size(), QSize(24, 24));
    EXPECT_EQ(icon.pixel(12, 12), qRgb(0, 0, 255));
}

} // namespace tulvo::status_item_style_test
