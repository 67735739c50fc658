#include "previews/ColorPreviewPane.h"

#include "FilePreviewFixture.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {
namespace color_preview_pane_test {

TEST(ClipColorSwatch, DiameterAndRingFollowTheArea)
{
    struct Case {
        QSizeF area;
        double diameter;
    };
    for (const Case& c : {Case{{200, 500}, 164}, Case{{100, 100}, 96}, Case{{600, 900}, 360},
                          Case{{300, 250}, 205}, Case{{0, 0}, 96}}) {
        SCOPED_TRACE(std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()));
        EXPECT_DOUBLE_EQ(ColorPreviewPane::swatchDiameter(c.area), c.diameter);
    }
    EXPECT_DOUBLE_EQ(ClipColorSwatch::ringWidth(24), 1.0);
    EXPECT_DOUBLE_EQ(ClipColorSwatch::ringWidth(100), 2.8);
    const QColor fill = ClipColorSwatch::fillColor(ClipColor(255, 0, 51, 0.5));
    EXPECT_EQ(fill.red(), 255);
    EXPECT_EQ(fill.blue(), 51);
    EXPECT_NEAR(fill.alphaF(), 0.5, 0.01);
}

TEST(ClipColorSwatch, ATransparentColourShowsOnlyItsRings)
{
    testing::widgetApplication();
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        ClipColorSwatch::paint(painter, QPointF(100, 100), ClipColor(255, 0, 0, 0), 100);
    }
    // The centre stays clear (no fill, no shadow under it); the ring's edge is drawn.
    EXPECT_EQ(image.pixelColor(100, 100).alpha(), 0);
    EXPECT_GT(image.pixelColor(51, 100).alpha(), 0);
    // The shadow lies below the swatch.
    EXPECT_GT(image.pixelColor(100, 153).alpha(), 0);
}

class ColorPreviewPaneTest : public testing::FilePreviewFixture {
protected:
    std::vector<std::pair<QString, QString>> copies;

    ColorPreviewInput input(const ClipColor& color)
    {
        ColorPreviewInput in;
        in.color = color;
        in.onCopyFormat = [this](const QString& value, const QString& message) {
            copies.emplace_back(value, message);
        };
        return in;
    }
};

TEST_F(ColorPreviewPaneTest, EachNotationCopiesItselfWithItsMessage)
{
    struct Case {
        ClipColor color;
        std::vector<std::pair<QString, QString>> expected;
    };
    const Case cases[] = {
        {ClipColor(26, 43, 60, 1),
         {{u"#1A2B3C"_qs, u"HEX copied"_qs},
          {u"rgb(26, 43, 60)"_qs, u"RGB copied"_qs},
          {u"hsl(210, 40%, 17%)"_qs, u"HSL copied"_qs},
          {u"--accent: #1A2B3C;"_qs, u"CSS VAR copied"_qs}}},
        // Alpha is never written.
        {ClipColor(255, 255, 255, 0.25),
         {{u"#FFFFFF"_qs, u"HEX copied"_qs},
          {u"rgb(255, 255, 255)"_qs, u"RGB copied"_qs},
          {u"hsl(0, 0%, 100%)"_qs, u"HSL copied"_qs},
          {u"--accent: #FFFFFF;"_qs, u"CSS VAR copied"_qs}}},
        {ClipColor(255, 0, 128, 1),
         {{u"#FF0080"_qs, u"HEX copied"_qs},
          {u"rgb(255, 0, 128)"_qs, u"RGB copied"_qs},
          {u"hsl(330, 100%, 50%)"_qs, u"HSL copied"_qs},
          {u"--accent: #FF0080;"_qs, u"CSS VAR copied"_qs}}},
    };
    ColorPreviewPane pane(services);
    pane.resize(480, 520);
    pane.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.hex().toStdString());
        copies.clear();
        pane.update(input(c.color));
        ASSERT_EQ(pane.formats().size(), 4u);
        for (int row = 0; row < 4; ++row)
            QTest::mouseClick(&pane, Qt::LeftButton, {}, pane.formatRowRect(row).center().toPoint());
        EXPECT_EQ(copies, c.expected);
    }
}

TEST_F(ColorPreviewPaneTest, FourNotationsFillTwoRowsOfTwoBelowTheSwatchArea)
{
    ColorPreviewPane pane(services);
    pane.update(input(ClipColor(10, 20, 30, 1)));
    pane.resize(480, 520);
    const QRectF section = pane.notationSection();
    EXPECT_EQ(section.bottom(), 520);
    EXPECT_EQ(pane.swatchArea().bottom(), section.top());
    EXPECT_EQ(pane.formatRowRect(0).top(), pane.formatRowRect(1).top());
    EXPECT_EQ(pane.formatRowRect(2).top(), pane.formatRowRect(3).top());
    EXPECT_DOUBLE_EQ(pane.formatRowRect(2).top() - pane.formatRowRect(0).bottom(), 10);
    EXPECT_DOUBLE_EQ(pane.formatRowRect(1).left() - pane.formatRowRect(0).right(), 10);
    EXPECT_DOUBLE_EQ(pane.formatRowRect(0).left(), 20);
    EXPECT_DOUBLE_EQ(pane.formatRowRect(1).right(), 460);
    EXPECT_DOUBLE_EQ(pane.formatRowRect(0).top() - section.top(), 16);
    EXPECT_DOUBLE_EQ(section.bottom() - pane.formatRowRect(3).bottom(), 16);
}

TEST_F(ColorPreviewPaneTest, HoverMarksOnlyTheRowUnderThePointer)
{
    ColorPreviewPane pane(services);
    pane.update(input(ClipColor(10, 20, 30, 1)));
    pane.resize(480, 520);
    pane.show();
    EXPECT_EQ(pane.hoveredRow(), -1);
    QTest::mouseMove(&pane, pane.formatRowRect(2).center().toPoint());
    EXPECT_EQ(pane.hoveredRow(), 2);
    QTest::mouseMove(&pane, pane.swatchArea().center().toPoint());
    EXPECT_EQ(pane.hoveredRow(), -1);
    // A press on one row released over another copies nothing.
    QTest::mousePress(&pane, Qt::LeftButton, {}, pane.formatRowRect(0).center().toPoint());
    QTest::mouseRelease(&pane, Qt::LeftButton, {}, pane.formatRowRect(1).center().toPoint());
    EXPECT_TRUE(copies.empty());
}

} // namespace color_preview_pane_test
} // namespace tulvo
