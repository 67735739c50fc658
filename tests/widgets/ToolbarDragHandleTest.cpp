#include "widgets/ToolbarDragHandle.h"

#include "widgets/BarButton.h"
#include "widgets/HoverSensor.h"
#include "widgets/ToolbarTestSupport.h"

#include <QSlider>

#include <gtest/gtest.h>

namespace tulvo::drag_handle_testing {

using namespace tulvo::widgets;
using namespace tulvo::toolbar_testing;

struct Report {
    QSizeF translation;
    bool isFirst;
};

class DragHandle : public ::testing::Test {
protected:
    DragHandle()
    {
        toolbar.setGeometry(200, 200, 300, 60);
        button = new BarButton(
            nullptr, QStringLiteral("pin"), QStringLiteral("Pin"), [this] { ++clicks; }, &toolbar);
        button->move(10, 10);
        slider = new QSlider(Qt::Horizontal, &toolbar);
        slider->setGeometry(100, 10, 100, 30);
        toolbar.show();
    }

    void makeHandle(bool withDrag = true)
    {
        handle = new ToolbarDragHandle(&toolbar,
                                       withDrag ? ToolbarDragHandle::DragReport([this](QSizeF t, bool first) {
                                           reports.push_back({t, first});
                                       })
                                                : ToolbarDragHandle::DragReport(),
                                       [this] { ++ended; });
    }

    // A press at `from` on `widget`, moves by each offset in turn, then the release.
    void drag(QWidget* widget, QPointF from, std::initializer_list<QPointF> offsets)
    {
        sendMouse(widget, QEvent::MouseButtonPress, from);
        QPointF at = from;
        for (const QPointF& offset : offsets) {
            at = from + offset;
            sendMouse(widget, QEvent::MouseMove, at);
        }
        sendMouse(widget, QEvent::MouseButtonRelease, at);
    }

    QApplication* application = testing::widgetApplication();
    QWidget toolbar;
    BarButton* button = nullptr;
    QSlider* slider = nullptr;
    ToolbarDragHandle* handle = nullptr;
    std::vector<Report> reports;
    int clicks = 0;
    int ended = 0;
};

TEST_F(DragHandle, ADragReportsItsTranslationWithTheFirstReportMarked)
{
    makeHandle();
    drag(&toolbar, {250, 50}, {{2, 1}, {5, 0}, {12, -3}});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].translation, QSizeF(5, 0));
    EXPECT_TRUE(reports[0].isFirst);
    EXPECT_EQ(reports[1].translation, QSizeF(12, -3));
    EXPECT_FALSE(reports[1].isFirst);
    EXPECT_EQ(ended, 1);

    // The next drag starts anew.
    drag(&toolbar, {250, 50}, {{0, 6}, {0, 9}});
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_TRUE(reports[2].isFirst);
    EXPECT_FALSE(reports[3].isFirst);
    EXPECT_EQ(ended, 2);
}

TEST_F(DragHandle, AShortPressOnAButtonStaysAClickAndALongerOneMovesWithoutClicking)
{
    makeHandle();
    drag(button, {17, 17}, {{2, 2}, {3, 0}});
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(clicks, 1);

    drag(button, {17, 17}, {{3, 0}, {8, 0}, {2, 0}});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].translation, QSizeF(8, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isDown());
}

TEST_F(DragHandle, WidgetsThatTrackTheirOwnDragsKeepThem)
{
    makeHandle();
    drag(slider, {10, 15}, {{20, 0}, {40, 0}});
    EXPECT_TRUE(reports.empty());

    QWidget* own = new QWidget(&toolbar);
    own->setGeometry(220, 10, 30, 30);
    own->show();
    ToolbarDragHandle::exempt(own);
    drag(own, {5, 5}, {{20, 0}});
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(ToolbarDragHandle::isExempt(own));
    EXPECT_FALSE(ToolbarDragHandle::isExempt(button));
}

TEST_F(DragHandle, WithoutADragCallbackNothingIsTaken)
{
    makeHandle(false);
    // Released on the button: its click.
    drag(button, {12, 17}, {{5, 0}, {10, 0}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ended, 0);

    // An owner whose callback comes later.
    bool wanted = false;
    handle->setOnDrag([this](QSizeF t, bool first) { reports.push_back({t, first}); });
    handle->setActiveWhen([&] { return wanted; });
    drag(&toolbar, {250, 50}, {{10, 0}});
    EXPECT_TRUE(reports.empty());
    wanted = true;
    drag(&toolbar, {250, 50}, {{10, 0}});
    EXPECT_EQ(reports.size(), 1u);
}

TEST(HoverSensorReports, EnteringAndLeavingWithTheFrameOnlyWhileShown)
{
    (void)testing::widgetApplication();
    QWidget hidden;
    hidden.resize(40, 40);
    std::vector<std::pair<bool, std::optional<QRectF>>> seen;
    new HoverSensor(&hidden,
                    [&](bool inside, std::optional<QRectF> frame) { seen.emplace_back(inside, frame); });
    enter(&hidden);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_FALSE(seen[0].second.has_value());

    hidden.setGeometry(300, 300, 40, 40);
    hidden.show();
    enter(&hidden);
    leave(&hidden);
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_TRUE(seen[1].second.has_value());
    EXPECT_EQ(*seen[1].second, QRectF(hidden.mapToGlobal(QPointF(0, 0)), QSizeF(40, 40)));
    EXPECT_FALSE(seen[2].first);
    EXPECT_FALSE(seen[2].second.has_value());
}

TEST(HoverSensorReports, ClicksPassToTheWatchedButton)
{
    (void)testing::widgetApplication();
    int clicks = 0;
    int reports = 0;
    BarButton button(nullptr, QStringLiteral("pin"), QStringLiteral("Pin"), [&] { ++clicks; });
    new HoverSensor(&button, [&](bool, std::optional<QRectF>) { ++reports; });
    button.show();
    enter(&button);
    click(&button, {17, 17});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reports, 1);
}

TEST(SwatchClickSensorReports, ClickCountsOfSingleAndDoubleClicksAndKeepsThePress)
{
    (void)testing::widgetApplication();
    int buttonClicks = 0;
    BarButton swatch(nullptr, QStringLiteral("circle"), QStringLiteral("Red"), [&] { ++buttonClicks; });
    std::vector<int> counts;
    new SwatchClickSensor(&swatch, [&](int count) { counts.push_back(count); });
    swatch.show();
    doubleClick(&swatch, {17, 17});
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    EXPECT_EQ(buttonClicks, 0);
    sendMouse(&swatch, QEvent::MouseButtonPress, {17, 17}, Qt::RightButton);
    EXPECT_EQ(counts.size(), 2u);
}

} // namespace tulvo::drag_handle_testing
