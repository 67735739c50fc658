#include "screenshotoverlay/OverlayEdgeSnapping.h"
#include "OverlayElementTestSupport.h"
#include "capture/ScreenCaptureSettings.h"
#include "fakes/SettingsRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo::overlay_edge_snapping_test {

using overlay_element_testing::AXDebugVariable;
using overlay_element_testing::ElementDesktop;

class OverlayEdgeSnappingTest : public ::testing::Test {
public:
    // A drag step at `point` with the detector's answer in, then the point the same step gives.
    QPointF settledDragPoint(QPointF point, bool shiftOrAlt = false, bool elementMode = false)
    {
        snapping->dragPoint(point, shiftOrAlt, elementMode, desk.windows);
        desk.queue->runPending();
        return snapping->dragPoint(point, shiftOrAlt, elementMode, desk.windows);
    }

    // Stores the snap setting in `form` (none: removes it) as any version may have left it, and
    // makes the settings and the snapping again as a new session does.
    void storeSetting(std::optional<UserDefaults::Value> form)
    {
        if (form)
            settings.defaults->setObject(kSettingKey, *form);
        else
            settings.defaults->removeObject(kSettingKey);
        settings.reopen();
        snapping = std::make_unique<OverlayEdgeSnapping>(desk.source, settings.service.get());
    }

    static inline const QString kSettingKey = QStringLiteral("screenshotElementSnap");
    ElementDesktop desk;
    settings_testing::SettingsRig settings;
    std::unique_ptr<OverlayEdgeSnapping> snapping =
        std::make_unique<OverlayEdgeSnapping>(desk.source, settings.service.get());
};

TEST_F(OverlayEdgeSnappingTest, SnapsToTheEdgesOfTheElementsUnderThePointerAndOfTheirWindow)
{
    snapping->dragStarted();
    EXPECT_EQ(snapping->dragPoint(ElementDesktop::kOnIcon, false, false, desk.windows),
              ElementDesktop::kOnIcon);
    EXPECT_EQ(snapping->candidates(), std::vector<QRectF>{QRectF(50, 40, 200, 100)})
        << "the window's edges until the elements answer";
    desk.queue->runPending();
    ASSERT_EQ(snapping->candidates(), (std::vector<QRectF>{ElementDesktop::kButton, ElementDesktop::kToolbar,
                                                           ElementDesktop::kPane, QRectF(50, 40, 200, 100)}))
        << "innermost first in the overlay's coordinates, the 5-point icon left out, the window last";

    struct Case {
        const char* what;
        QPointF point;
        QPointF expected;
    };
    const Case cases[] = {
        {"both axes onto the button's top-left", {84, 74}, {80, 70}},
        {"7.9 points away snaps", {87.9, 77.9}, {80, 70}},
        {"8 points away does not", {88, 78}, {88, 78}},
        {"equal distances: the inner element wins", {75, 95}, {80, 90}},
        {"x snaps, y stays", {243, 20}, {240, 20}},
        {"the axes snap to different candidates", {52, 135}, {50, 130}},
        {"nothing near", {200, 20}, {200, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapping->snappedPoint(c.point), c.expected) << c.what;
}

TEST_F(OverlayEdgeSnappingTest, AsksForTheElementsAgainOnlyOnceThePointerTravelledSixPoints)
{
    settledDragPoint(ElementDesktop::kOnIcon);
    ASSERT_EQ(desk.detector->chainRequests(), 1);
    snapping->dragPoint(ElementDesktop::kOnIcon + QPointF(5.9, 0), false, false, desk.windows);
    snapping->dragPoint(ElementDesktop::kOnIcon + QPointF(4, 4), false, false, desk.windows);
    EXPECT_EQ(desk.detector->chainRequests(), 1);

    // Within the same window the elements known so far keep snapping until the new answer.
    snapping->dragPoint(ElementDesktop::kOnIcon + QPointF(0, 6), false, false, desk.windows);
    EXPECT_EQ(desk.detector->chainRequests(), 2);
    EXPECT_EQ(snapping->candidates().size(), 4u);

    // Over another window only that window snaps until its elements answer; over none, nothing.
    snapping->dragPoint(ElementDesktop::kOnList, false, false, desk.windows);
    EXPECT_EQ(snapping->candidates(), std::vector<QRectF>{QRectF(0, 150, 120, 100)});
    // Beside the editor, within reach of its old edges but over no window: nothing snaps.
    EXPECT_EQ(snapping->dragPoint(QPointF(45, 35), false, false, desk.windows), QPointF(45, 35));
    EXPECT_TRUE(snapping->candidates().empty());
    desk.queue->runPending();
    EXPECT_TRUE(snapping->candidates().empty()) << "the list's late answer is dropped";
    EXPECT_EQ(desk.detector->chainRequests(), 3);
}

TEST_F(OverlayEdgeSnappingTest, FollowsThePointerExactlyWhenSnappingIsOff)
{
    const QPointF snapped(80, 70);
    struct Case {
        const char* what;
        std::function<void(OverlayEdgeSnappingTest&)> arrange;
        bool shiftOrAlt;
        bool elementMode;
        bool snaps;
    };
    const Case cases[] = {
        {"on when the setting is absent", [](auto&) {}, false, false, true},
        {"the setting stored true", [](auto& t) { t.storeSetting(true); }, false, false, true},
        {"the setting stored false", [](auto& t) { t.storeSetting(false); }, false, false, false},
        // Read as the settings read every flag.
        {"the text \"false\" is off", [](auto& t) { t.storeSetting(QStringLiteral("false")); }, false, false,
         false},
        {"the number 0 is off", [](auto& t) { t.storeSetting(std::int64_t{0}); }, false, false, false},
        {"the text \"yes\" is on", [](auto& t) { t.storeSetting(QStringLiteral("yes")); }, false, false,
         true},
        {"switched off in the settings",
         [](auto& t) { t.settings.service->set(&ScreenCaptureSettings::elementSnap, false); }, false, false,
         false},
        {"no accessibility", [](auto& t) { t.desk.detector->setAvailable(false); }, false, false, false},
        {"Shift or Alt held", [](auto&) {}, true, false, false},
        {"element mode", [](auto&) {}, false, true, false},
        {"nudged by an arrow key", [](auto& t) { t.snapping->suppress(); }, false, false, false},
        {"a new drag after a nudge snaps again",
         [](auto& t) {
             t.snapping->suppress();
             t.snapping->dragStarted();
         },
         false, false, true},
    };
    for (const Case& c : cases) {
        storeSetting(std::nullopt);
        desk.detector->setAvailable(true);
        snapping->dragStarted();
        c.arrange(*this);
        const int asked = desk.detector->chainRequests();
        EXPECT_EQ(settledDragPoint(ElementDesktop::kOnIcon, c.shiftOrAlt, c.elementMode),
                  c.snaps ? snapped : ElementDesktop::kOnIcon)
            << c.what;
        EXPECT_EQ(desk.detector->chainRequests() - asked, c.snaps ? 1 : 0) << c.what;
        EXPECT_EQ(snapping->isEnabled(), c.snaps || c.shiftOrAlt || c.elementMode || snapping->isSuppressed())
            << c.what;
    }

    // Without an accessibility service at all.
    OverlayElementSource none(nullptr, QRectF(ElementDesktop::kOrigin, QSizeF(400, 300)));
    OverlayEdgeSnapping without(none, settings.service.get());
    EXPECT_FALSE(without.isEnabled());
    EXPECT_EQ(without.dragPoint(ElementDesktop::kOnIcon, false, false, desk.windows), ElementDesktop::kOnIcon);
}

TEST_F(OverlayEdgeSnappingTest, AStartingDragForgetsTheCandidatesAndTheAnswersOnTheirWay)
{
    settledDragPoint(ElementDesktop::kOnIcon);
    ASSERT_FALSE(snapping->candidates().empty());
    snapping->dragStarted();
    EXPECT_TRUE(snapping->candidates().empty());

    snapping->dragPoint(ElementDesktop::kOnIcon, false, false, desk.windows);
    EXPECT_EQ(desk.detector->chainRequests(), 2) << "the same point is asked for again in a new drag";
    snapping->dragStarted();
    desk.queue->runPending();
    EXPECT_TRUE(snapping->candidates().empty());
}

TEST_F(OverlayEdgeSnappingTest, WakesAnApplicationWithoutElementsOnceAndSnapsToItsWindow)
{
    EXPECT_EQ(settledDragPoint(QPointF(303, 40)), QPointF(300, 40));
    EXPECT_EQ(snapping->candidates(), std::vector<QRectF>{QRectF(300, 10, 90, 80)});
    settledDragPoint(QPointF(340, 60));
    EXPECT_EQ(desk.detector->chainRequests(), 2);
    EXPECT_EQ(desk.detector->enabledPIDs(), std::vector<qint64>{ElementDesktop::kBlankPID});
    EXPECT_EQ(desk.clock->pendingWorkCount(), 0) << "no looking again while dragging";
}

TEST_F(OverlayEdgeSnappingTest, WritesDebugLinesWhenAsked)
{
    const AXDebugVariable restore;
    qputenv(AXDebugVariable::kName, "");
    ::testing::internal::CaptureStderr();
    settledDragPoint(ElementDesktop::kOnIcon);
    snapping->dragPoint(ElementDesktop::kOnIcon, false, true, desk.windows);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[AX] snap refresh at (84, 74) win.pid=4011 candidates=4\n"
              "[AX] snapped (84, 74) -> (80, 70)\n"
              "[AX] drag no-snap enabled=true elementMode=true\n");
}

} // namespace tulvo::overlay_edge_snapping_test
