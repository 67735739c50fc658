#include "panelview/ListScrollController.h"

#include "fakes/WidgetTestApplication.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tulvo {
namespace {

TEST(ListScrollThumb, ContentWithinAPointOfTheViewportFits)
{
    EXPECT_EQ(ListScrollThumb::of(0, 400, 401), std::nullopt);
    ASSERT_TRUE(ListScrollThumb::of(0, 400, 402));
    EXPECT_DOUBLE_EQ(ListScrollThumb::of(0, 400, 402)->heightRatio, 400.0 / 402.0);
}

TEST(ListScrollThumb, TopStaysWithinTheTrack)
{
    const auto bottom = ListScrollThumb::of(1200, 400, 1600);
    ASSERT_TRUE(bottom);
    EXPECT_DOUBLE_EQ(bottom->topRatio, 0.75);
    const auto overscrolled = ListScrollThumb::of(1500, 400, 1600);
    EXPECT_DOUBLE_EQ(overscrolled->topRatio, 0.75);
    EXPECT_DOUBLE_EQ(ListScrollThumb::of(-30, 400, 1600)->topRatio, 0);
}

TEST(ListScrollThumbGeometry, WorkedExampleAndBounds)
{
    const auto half = ListScrollThumbGeometry::of({0.375, 0.25}, 396, 24);
    EXPECT_DOUBLE_EQ(half.height, 99);
    EXPECT_DOUBLE_EQ(half.top, 148.5);
    const auto top = ListScrollThumbGeometry::of({0, 0.25}, 396, 24);
    EXPECT_DOUBLE_EQ(top.top, 0);
    const auto bottom = ListScrollThumbGeometry::of({0.75, 0.25}, 396, 24);
    EXPECT_DOUBLE_EQ(bottom.top + bottom.height, 396) << "at the end the thumb touches the bottom";
    const auto longList = ListScrollThumbGeometry::of({0, 0.001}, 396, 24);
    EXPECT_DOUBLE_EQ(longList.height, 24);
    const auto shortTrack = ListScrollThumbGeometry::of({0.5, 0.1}, 20, 24);
    EXPECT_DOUBLE_EQ(shortTrack.height, 20);
    EXPECT_DOUBLE_EQ(shortTrack.maxTop, 0);
    EXPECT_DOUBLE_EQ(thumbDragOffset(100, 50, shortTrack.maxTop, 1000), 100)
        << "a full track cannot be dragged";
    EXPECT_DOUBLE_EQ(thumbDragOffset(0, 297, 297, 1200), 1200) << "the whole travel scrolls the whole range";
}

class ListScrollControllerTest : public ::testing::Test {
protected:
    ListScrollControllerTest()
    {
        area.resize(300, 400);
        area.viewport()->resize(300, 400);
        controller.attach(&area);
    }

    void setContent(int content)
    {
        area.verticalScrollBar()->setPageStep(400);
        area.verticalScrollBar()->setRange(0, std::max(0, content - area.viewport()->height()));
    }

    QApplication* app = testing::widgetApplication();
    QAbstractScrollArea area;
    ListScrollController controller;
};

TEST_F(ListScrollControllerTest, ScrollToClampsToTheRange)
{
    setContent(2000);
    const int viewport = area.viewport()->height();
    controller.scrollTo(-50);
    EXPECT_EQ(controller.metrics().scrollY, 0);
    controller.scrollTo(99999);
    EXPECT_EQ(controller.metrics().scrollY, 2000 - viewport);
    setContent(100);
    controller.scrollTo(300);
    EXPECT_EQ(controller.metrics().scrollY, 0) << "content shorter than the viewport";
}

TEST_F(ListScrollControllerTest, BurstsPublishOnceWithTheLastValue)
{
    setContent(4000);
    QCoreApplication::processEvents();
    int published = 0;
    QObject::connect(&controller, &ListScrollController::thumbChanged, [&] { ++published; });
    for (int offset = 10; offset <= 500; offset += 10)
        controller.scrollTo(offset);
    EXPECT_EQ(published, 0) << "nothing is published within the turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 1);
    ASSERT_TRUE(controller.thumb());
    EXPECT_DOUBLE_EQ(controller.thumb()->topRatio, 500.0 / 4000.0);

    controller.scrollTo(600);
    controller.scrollTo(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 1) << "a burst that ends where it began publishes nothing";
}

TEST_F(ListScrollControllerTest, NoMetricsWithoutAScrollArea)
{
    ListScrollController detached;
    EXPECT_FALSE(detached.metrics().scrollY);
    EXPECT_FALSE(detached.metrics().viewportHeight);
    detached.scrollTo(40); // nothing to scroll, nothing breaks
    EXPECT_FALSE(detached.thumb());
}

} // namespace
} // namespace tulvo
