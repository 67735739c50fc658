#include "pinchrome/PinnedCardInteraction.h"
#include "pinchrome/PinnedImageResizeCursors.h"

#include "fakes/WidgetTestApplication.h"
#include "pinchrome/FakePinWindow.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

namespace tulvo {

namespace card_interaction_test {

using Edge = PinnedImageResizeEdge;

struct EdgeCase {
    const char* name;
    QRectF bounds;
    QPointF point;
    std::optional<Edge> edge;
};

// Distances from the sides, y down: "top" is the visual top.
const EdgeCase kEdgeCases[] = {
    {"outside", {0, 0, 200, 100}, {-1, 50}, std::nullopt},
    {"middle", {0, 0, 200, 100}, {100, 50}, std::nullopt},
    {"leftBandInclusive", {0, 0, 200, 100}, {8, 50}, Edge::left},
    {"pastLeftBand", {0, 0, 200, 100}, {8.5, 50}, std::nullopt},
    {"rightBand", {0, 0, 200, 100}, {195, 50}, Edge::right},
    {"topBand", {0, 0, 200, 100}, {100, 3}, Edge::top},
    {"bottomBand", {0, 0, 200, 100}, {100, 95}, Edge::bottom},
    {"topRightCornerOnItsLimit", {0, 0, 200, 100}, {186, 14}, Edge::topRight},
    {"topLeftCorner", {0, 0, 200, 100}, {14, 14}, Edge::topLeft},
    {"bottomLeftCorner", {0, 0, 200, 100}, {10, 90}, Edge::bottomLeft},
    {"bottomRightCorner", {0, 0, 200, 100}, {190, 99}, Edge::bottomRight},
    {"narrowCardTopLeftWinsOverTopRight", {0, 0, 20, 100}, {6, 14}, Edge::topLeft},
    {"thinCardTopBandWinsOverBottom", {0, 0, 200, 12}, {100, 6}, Edge::top},
    {"offsetBounds", {50, 40, 100, 60}, {55, 70}, Edge::left},
};

struct PolicyCase {
    const char* name;
    QPointF point;
    double reservedBottom;
    bool yields;
};

// A card 200 wide and 100 tall.
const PolicyCase kPolicyCases[] = {
    {"noStripNothingYields", {100, 95}, 0, false},
    {"inStripOffTheZones", {30, 80}, 44, true},
    {"aboveTheStrip", {100, 50}, 44, false},
    {"bottomBandInStrip", {100, 95}, 44, false},
    {"bottomCornerInStrip", {5, 90}, 44, false},
    {"sideBandInStrip", {196, 80}, 44, false},
    {"outside", {100, 101}, 44, false},
};

} // namespace card_interaction_test

using namespace card_interaction_test;

class PinnedCardEdgeHitTesterTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PinnedCardEdgeHitTesterTest, findsTheEdge)
{
    const EdgeCase& c = GetParam();
    EXPECT_EQ(PinnedCardEdgeHitTester::edge(c.bounds, c.point, 8, 14), c.edge);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedCardEdgeHitTesterTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PinnedCardHitPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PinnedCardHitPolicyTest, leavesTheStripToTheCardOffTheResizeZones)
{
    const PolicyCase& c = GetParam();
    EXPECT_EQ(PinnedCardHitPolicy::yieldsToContent(c.point, QRectF(0, 0, 200, 100), c.reservedBottom),
              c.yields);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedCardHitPolicyTest, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedImageResizeCursorsTest, edgesShowTheDesktopsResizeCursors)
{
    testing::widgetApplication();
    EXPECT_EQ(resizeCursor(Edge::left).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(resizeCursor(Edge::right).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(resizeCursor(Edge::top).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(resizeCursor(Edge::bottom).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(resizeCursor(Edge::topLeft).shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(resizeCursor(Edge::bottomRight).shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(resizeCursor(Edge::topRight).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(resizeCursor(Edge::bottomLeft).shape(), Qt::SizeBDiagCursor);
}

// A card pin 200 by 100 at (300, 200), its backing view over the whole card; events are sent with
// their global positions as a pointer on that window would give them.
class PinnedCardBackingViewTest : public ::testing::Test {
protected:
    // The application comes before the fixture's widgets.
    static void SetUpTestSuite() { testing::widgetApplication(); }

    void SetUp() override
    {
        window.setGeometry(300, 200, 200, 100);
        PinnedCardInteractionOverlay overlay;
        overlay.onResizeEdge = [this](const QRectF& frame, Edge edge, QPointF start, QPointF current) {
            resizes.push_back({frame, edge, start, current});
        };
        overlay.onHoverChanged = [this](bool hovered) { events.push_back(hovered ? "enter" : "leave"); };
        overlay.onPointerMoved = [this] { ++moves; };
        overlay.onRightClick = [this](const QMouseEvent&) { events.push_back("right"); };
        overlay.onClick = [this] { events.push_back("click"); };
        overlay.onClickAt = [this](QPointF at) { clickPoints.push_back(at); };
        overlay.onDoubleClick = [this] { events.push_back("double"); };
        overlay.reservedBottom = 44;
        view = overlay.makeView(&window);
        view->setGeometry(0, 0, 200, 100);
        window.show();
    }

    void send(QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton,
              Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const QPointF global = QPointF(300, 200) + local + dragOffset;
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    void press(QPointF at) { send(QEvent::MouseButtonPress, at); }
    void doublePress(QPointF at) { send(QEvent::MouseButtonDblClick, at); }
    void drag(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void hover(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }

    struct Resize {
        QRectF frame;
        Edge edge;
        QPointF start, current;
    };
    testing::FakePinWindow window;
    PinnedCardBackingView* view = nullptr;
    std::vector<Resize> resizes;
    std::vector<std::string> events;
    std::vector<QPointF> clickPoints;
    int moves = 0;
    QPointF dragOffset;
};

TEST_F(PinnedCardBackingViewTest, aDoubleClickGivesOneClickThenOneDoubleClickAndMovesNothing)
{
    press({100, 30});
    release({100, 30});
    doublePress({100, 30});
    drag({140, 60});
    release({140, 60});

    EXPECT_EQ(events, (std::vector<std::string>{"click", "double"}));
    EXPECT_EQ(clickPoints, (std::vector<QPointF>{{100, 30}}));
    EXPECT_EQ(window.pos(), QPoint(300, 200)) << "dragging after the second press moves nothing";
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration)
        << "pressing the card lets the pin take the keyboard";
}

TEST_F(PinnedCardBackingViewTest, aShortDragIsStillAClickAndALongerOneMovesThePin)
{
    press({100, 30});
    drag({102, 30});
    EXPECT_EQ(window.pos(), QPoint(302, 200)) << "the window follows from the first event";
    release({102, 30});
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));

    events.clear();
    press({100, 30});
    drag({110, 40});
    release({110, 40});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(window.pos(), QPoint(312, 210));
}

TEST_F(PinnedCardBackingViewTest, pressingAResizeZoneReportsResizesAndNoClick)
{
    doublePress({199, 50}); // a double click on a zone starts a resize
    drag({210, 55});
    release({210, 55});

    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].frame, QRectF(300, 200, 200, 100));
    EXPECT_EQ(resizes[0].edge, Edge::right);
    EXPECT_EQ(resizes[0].start, QPointF(499, 250));
    EXPECT_EQ(resizes[0].current, QPointF(510, 255));
    EXPECT_TRUE(events.empty()) << "no click nor double click";
    EXPECT_EQ(window.pos(), QPoint(300, 200)) << "the owner applies the frame, not the view";
}

TEST_F(PinnedCardBackingViewTest, theCursorFollowsTheZonesExceptWhileResizing)
{
    hover({100, 30});
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    hover({2, 2});
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(moves, 2);

    press({100, 99});
    hover({100, 30});
    EXPECT_EQ(view->cursor().shape(), Qt::SizeVerCursor) << "a running resize keeps its cursor";
    release({100, 30});
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PinnedCardBackingViewTest, theReservedStripLetsClicksThroughOffTheZones)
{
    // 20 points above the bottom, 30 from the sides: the card's controls get it.
    EXPECT_FALSE(view->takesPoint({30, 80}));
    EXPECT_FALSE(view->mask().contains(QPoint(30, 80)));
    press({30, 80});
    release({30, 80});
    EXPECT_TRUE(events.empty());

    // 50 above the bottom: the view's, and it moves the pin; 5 above: the bottom band's resize.
    EXPECT_TRUE(view->takesPoint({100, 50}));
    EXPECT_TRUE(view->mask().contains(QPoint(100, 50)));
    EXPECT_TRUE(view->takesPoint({100, 95}));
    EXPECT_TRUE(view->mask().contains(QPoint(100, 95)));
    EXPECT_TRUE(view->mask().contains(QPoint(3, 80))) << "the left band stays with the view";
}

TEST_F(PinnedCardBackingViewTest, aRightClickMakesThePinKeyAndIsReportedEvenOnAZone)
{
    send(QEvent::MouseButtonPress, {0, 0}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(events, (std::vector<std::string>{"right"}));
    EXPECT_FALSE(window.gate.suppressesPassiveKeyRestoration);
    EXPECT_TRUE(resizes.empty());
}

TEST_F(PinnedCardBackingViewTest, changedCallbacksAndStripTakeEffectAtTheNextEvent)
{
    PinnedCardInteractionOverlay changed;
    int clicks = 0;
    changed.onClick = [&clicks] { ++clicks; };
    changed.reservedBottom = 0;
    changed.apply(*view);

    EXPECT_TRUE(view->takesPoint({30, 80}));
    press({30, 80});
    release({30, 80});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events.empty());
}

} // namespace tulvo
