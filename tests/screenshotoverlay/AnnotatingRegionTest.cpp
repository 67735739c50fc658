#include "screenshotoverlay/AnnotatingRegion.h"

#include "GeometryPrinting.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo::annotating_region_test {

using annotation::RectHandle;
using Modifiers = AnnotatingRegion::Modifiers;

struct RecordingHost final : AnnotatingRegion::Host {
    std::optional<std::uint32_t> removeBadgeAt(QPointF point, bool controlHeld) const override
    {
        if (controlHeld && badge && QLineF(point, badge->first).length() <= 11) return badge->second;
        return std::nullopt;
    }
    void removeWindow(std::uint32_t id) override { removed.push_back(id); }
    std::optional<OverlayPointerRouting::EditorState> editorState() const override { return editor; }
    void commitRegionResize(const QRectF& rect) override
    {
        commits.push_back(rect);
        if (region) region->setRegion(rect);
    }
    void setChromeHidden(bool hidden) override { chromeHidden.push_back(hidden); }
    void finishWithCopy() override { ++finishes; }
    void addWindowAt(QPointF point) override { addedAt.push_back(point); }
    void reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter) override
    {
        reselections.push_back({anchor, current, constrained, fromCenter});
        if (region) region->end();
    }
    void beginSnapping() override { ++snapStarts; }
    QPointF snappedDragPoint(QPointF point, Modifiers) override { return snap ? snap(point) : point; }
    bool scrollZoomsRegion() const override { return zoomsOnScroll; }
    void focusCanvas() override { ++canvasFocused; }
    void update() override { ++updates; }

    struct Reselection {
        QPointF anchor;
        QPointF current;
        bool constrained;
        bool fromCenter;
    };

    AnnotatingRegion* region = nullptr;
    std::optional<std::pair<QPointF, std::uint32_t>> badge;
    std::optional<OverlayPointerRouting::EditorState> editor = OverlayPointerRouting::EditorState{.selectToolActive = true};
    std::function<QPointF(QPointF)> snap;
    bool zoomsOnScroll = true;
    std::vector<std::uint32_t> removed;
    std::vector<QRectF> commits;
    std::vector<bool> chromeHidden;
    int finishes = 0;
    std::vector<QPointF> addedAt;
    std::vector<Reselection> reselections;
    int snapStarts = 0;
    int canvasFocused = 0;
    int updates = 0;
};

// A 1000 × 800 display with the region x 100 ... 300, y 100 ... 200 committed.
class AnnotatingRegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.region = &region;
        region.begin(QRectF(100, 100, 200, 100));
        region.setCornerRadius(0);
    }

    void click(QPointF point, Modifiers modifiers = {}, int clicks = 1)
    {
        region.pressed(point, modifiers, clicks);
        region.released(point);
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    RecordingHost host;
    AnnotatingRegion region{host, queue, QSizeF(1000, 800), 1};
};

TEST_F(AnnotatingRegionTest, DraggingInsideMovesTheRegionAndCommitsItAtTheRelease)
{
    region.pressed(QPointF(200, 150), {}, 1);
    region.dragged(QPointF(230, 170), {});
    // Drawn where it goes, committed only at the end.
    EXPECT_EQ(region.shownRegion(), QRectF(130, 120, 200, 100));
    EXPECT_EQ(region.region(), QRectF(100, 100, 200, 100));
    EXPECT_TRUE(host.commits.empty());
    // Against the display's edge it stops there without shrinking.
    region.dragged(QPointF(-500, 150), {});
    EXPECT_EQ(region.pendingRegion(), QRectF(0, 100, 200, 100));
    region.released(QPointF(-500, 150));
    EXPECT_EQ(host.commits, std::vector<QRectF>{QRectF(0, 100, 200, 100)});
    EXPECT_FALSE(region.pendingRegion());
}

TEST_F(AnnotatingRegionTest, TheChromeHidesWhileTheRegionChangesButNotForAPlainClick)
{
    // A click inside: released before the delay, nothing changes and nothing hides, even later.
    click(QPointF(200, 150));
    clock->advance(1);
    EXPECT_EQ(host.chromeHidden, std::vector<bool>{false});
    EXPECT_TRUE(host.commits.empty());

    // Held without moving: hidden after 0.2 s.
    host.chromeHidden.clear();
    region.pressed(QPointF(200, 150), {}, 1);
    clock->advance(0.19);
    EXPECT_TRUE(host.chromeHidden.empty());
    clock->advance(0.01);
    EXPECT_EQ(host.chromeHidden, std::vector<bool>{true});
    region.released(QPointF(200, 150));
    EXPECT_EQ(host.chromeHidden, (std::vector<bool>{true, false}));

    // Moved more than 2 points: hidden at once, and the timer does not hide it again.
    host.chromeHidden.clear();
    region.pressed(QPointF(200, 150), {}, 1);
    region.dragged(QPointF(202, 150), {});
    EXPECT_TRUE(host.chromeHidden.empty());
    region.dragged(QPointF(203, 150), {});
    EXPECT_EQ(host.chromeHidden, std::vector<bool>{true});
    clock->advance(1);
    EXPECT_EQ(host.chromeHidden, std::vector<bool>{true});
}

TEST_F(AnnotatingRegionTest, AHandleResizesTheRegionAndFlipsWithTheCursorWhenDraggedAcross)
{
    // The right edge's middle.
    region.pressed(QPointF(300, 150), {}, 1);
    EXPECT_EQ(host.snapStarts, 1);
    EXPECT_EQ(region.highlightedHandle(), RectHandle::right);
    region.dragged(QPointF(350, 150), {});
    EXPECT_EQ(region.pendingRegion(), QRectF(100, 100, 250, 100));

    // Across the left edge: the rectangle flips and the left handle's cursor shows.
    region.dragged(QPointF(60, 150), {});
    EXPECT_EQ(region.pendingRegion(), QRectF(60, 100, 40, 100));
    EXPECT_EQ(region.highlightedHandle(), RectHandle::left);
    EXPECT_EQ(region.cursor(), Qt::SizeHorCursor);

    region.released(QPointF(60, 150));
    EXPECT_EQ(host.commits, std::vector<QRectF>{QRectF(60, 100, 40, 100)});
    // The keyboard goes back to the canvas.
    EXPECT_EQ(host.canvasFocused, 1);
}

TEST_F(AnnotatingRegionTest, AHandleDragFollowsTheSnappedPointAndStaysOnTheDisplay)
{
    host.snap = [](QPointF point) { return QPointF(point.x() + 3, point.y()); };
    region.pressed(QPointF(300, 200), {}, 1); // bottom-right corner
    region.dragged(QPointF(400, 250), {});
    EXPECT_EQ(region.pendingRegion(), QRectF(100, 100, 303, 150));
    host.snap = nullptr;
    region.dragged(QPointF(1200, 900), {});
    EXPECT_EQ(region.pendingRegion(), QRectF(100, 100, 900, 700));
}

TEST_F(AnnotatingRegionTest, TheCornerRadiusGripRoundsTheRegionWithinHalfItsShorterSide)
{
    region.setCornerRadius(8);
    // The grip sits 14 points into the top-left corner.
    region.pressed(QPointF(114, 114), {}, 1);
    EXPECT_TRUE(region.radiusGripHovered());
    region.dragged(QPointF(124, 130), {});
    EXPECT_EQ(region.cornerRadius(), 18);
    region.dragged(QPointF(300, 300), {});
    EXPECT_EQ(region.cornerRadius(), 50);
    region.dragged(QPointF(0, 0), {});
    EXPECT_EQ(region.cornerRadius(), 0);
    region.released(QPointF(0, 0));
    // A rounding is no region change.
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(region.region(), QRectF(100, 100, 200, 100));
}

TEST_F(AnnotatingRegionTest, CtrlOutsideTheRegionAddsAWindowOnAClickAndStartsANewRegionOnADrag)
{
    // Without Ctrl a press outside does nothing at all.
    region.pressed(QPointF(500, 500), {}, 1);
    EXPECT_EQ(host.updates, 0);
    EXPECT_FALSE(region.pendingRegion());
    region.dragged(QPointF(600, 600), {});
    region.released(QPointF(600, 600));
    clock->advance(1);
    EXPECT_TRUE(host.addedAt.empty());
    EXPECT_TRUE(host.commits.empty());
    EXPECT_EQ(host.chromeHidden, std::vector<bool>{false});

    // A Ctrl-click adds the window there.
    click(QPointF(500, 500), Modifiers{.control = true});
    EXPECT_EQ(host.addedAt, std::vector<QPointF>{QPointF(500, 500)});
    EXPECT_TRUE(host.reselections.empty());

    // A Ctrl-drag of up to 3 points is still a click; beyond, the region is dropped and a new one
    // is drawn from the press, with Shift and Alt as they were at the press.
    region.pressed(QPointF(500, 500), Modifiers{.shift = true, .control = true}, 1);
    region.dragged(QPointF(503, 500), {});
    EXPECT_TRUE(host.reselections.empty());
    region.dragged(QPointF(504, 500), {});
    ASSERT_EQ(host.reselections.size(), 1u);
    EXPECT_EQ(host.reselections[0].anchor, QPointF(500, 500));
    EXPECT_EQ(host.reselections[0].current, QPointF(504, 500));
    EXPECT_TRUE(host.reselections[0].constrained);
    EXPECT_FALSE(host.reselections[0].fromCenter);
    EXPECT_FALSE(region.isActive());
}

TEST_F(AnnotatingRegionTest, ADoubleClickFinishesAndARemoveBadgeTakesItsWindowAway)
{
    click(QPointF(200, 150), {}, 2);
    EXPECT_EQ(host.finishes, 1);
    // On a handle a double-click is a handle press.
    click(QPointF(300, 150), {}, 2);
    EXPECT_EQ(host.finishes, 1);

    host.badge = {QPointF(412, 312), 7};
    click(QPointF(414, 312), Modifiers{.control = true});
    EXPECT_EQ(host.removed, std::vector<std::uint32_t>{7});
    // A badge press ends there: no window added, nothing redrawn.
    EXPECT_TRUE(host.addedAt.empty());
    // Without Ctrl no badges are offered.
    click(QPointF(414, 312));
    EXPECT_EQ(host.removed.size(), 1u);
}

TEST_F(AnnotatingRegionTest, WithSpaceHeldAPressAnywhereMovesTheRegion)
{
    host.editor->spacePanActive = true;
    // Even on a handle.
    region.pressed(QPointF(300, 150), {}, 1);
    EXPECT_EQ(region.cursor(), Qt::ClosedHandCursor);
    region.dragged(QPointF(320, 150), {});
    region.released(QPointF(320, 150));
    EXPECT_EQ(host.commits, std::vector<QRectF>{QRectF(120, 100, 200, 100)});
    EXPECT_EQ(region.cursor(), Qt::OpenHandCursor);
    EXPECT_EQ(host.canvasFocused, 0);
}

TEST_F(AnnotatingRegionTest, TheCursorAtTheReleaseShowsWhatLiesUnderThePointer)
{
    struct Case {
        const char* what;
        QPointF point;
        std::optional<Qt::CursorShape> expected;
    };
    const std::vector<Case> cases{
        {"the top-left bracket", {100, 110}, Qt::SizeFDiagCursor},
        {"the bottom edge", {200, 201}, Qt::SizeVerCursor},
        {"inside, left to the canvas", {200, 150}, std::nullopt},
        {"outside", {600, 600}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        region.pressed(QPointF(200, 150), {}, 1);
        region.released(c.point);
        EXPECT_EQ(region.cursor(), c.expected) << c.what;
    }
}

TEST(AnnotatingRegionKeys, ArrowsMoveTheRegionByOneDevicePixelOrTenWithShift)
{
    struct Case {
        double scale;
        int key;
        bool shift;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {1, Qt::Key_Left, false, QRectF(99, 100, 200, 100)},
        {1, Qt::Key_Left, true, QRectF(90, 100, 200, 100)},
        {2, Qt::Key_Left, false, QRectF(99.5, 100, 200, 100)},
        {2, Qt::Key_Right, true, QRectF(105, 100, 200, 100)},
        {1, Qt::Key_Up, false, QRectF(100, 99, 200, 100)},
        {1, Qt::Key_Down, false, QRectF(100, 101, 200, 100)},
    };
    auto queue = std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    for (const Case& c : cases) {
        RecordingHost host;
        AnnotatingRegion region(host, queue, QSizeF(1000, 800), c.scale);
        region.begin(QRectF(100, 100, 200, 100));
        EXPECT_TRUE(region.arrowKey(c.key, c.shift));
        EXPECT_EQ(host.commits, std::vector<QRectF>{c.expected}) << c.key << " at scale " << c.scale;
    }

    RecordingHost host;
    AnnotatingRegion region(host, queue, QSizeF(1000, 800), 1);
    // Nothing to move yet.
    EXPECT_FALSE(region.arrowKey(Qt::Key_Left, false));
    region.begin(QRectF(0, 100, 200, 100));
    EXPECT_FALSE(region.arrowKey(Qt::Key_A, false));
    // Against the display's edge the region stays.
    EXPECT_TRUE(region.arrowKey(Qt::Key_Left, false));
    EXPECT_EQ(host.commits, std::vector<QRectF>{QRectF(0, 100, 200, 100)});
}

TEST(AnnotatingRegionZoom, ZoomingKeepsTheCentreTheDisplayAndTheMinimumSide)
{
    struct Case {
        const char* what;
        QRectF region;
        double delta;
        std::optional<QRectF> expected;
    };
    const std::vector<Case> cases{
        {"grows about its centre", QRectF(100, 100, 200, 100), 5, QRectF(90, 95, 220, 110)},
        {"shrinks about its centre", QRectF(100, 100, 200, 100), -5, QRectF(110, 105, 180, 90)},
        {"never beyond the display", QRectF(0, 0, 500, 400), 100, QRectF(0, 0, 1000, 800)},
        {"never below 24 points", QRectF(100, 100, 48, 100), -40, QRectF(112, 125, 24, 50)},
        {"a region under 24 points does not shrink", QRectF(100, 100, 20, 100), -5, std::nullopt},
        {"a display-filling region does not grow", QRectF(0, 0, 1000, 800), 5, std::nullopt},
        {"a tiny step does nothing", QRectF(100, 100, 200, 100), 0.04, std::nullopt},
    };
    auto queue = std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    for (const Case& c : cases) {
        RecordingHost host;
        AnnotatingRegion region(host, queue, QSizeF(1000, 800), 1);
        region.begin(c.region);
        region.zoomRegion(c.delta);
        if (c.expected)
            EXPECT_EQ(host.commits, std::vector<QRectF>{*c.expected}) << c.what;
        else
            EXPECT_TRUE(host.commits.empty()) << c.what;
    }
}

TEST(AnnotatingRegionZoom, ScrollsZoomOnlyWhenTheEditorLeavesThemAndNoChangeRuns)
{
    auto queue = std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    RecordingHost host;
    AnnotatingRegion region(host, queue, QSizeF(1000, 800), 1);
    region.begin(QRectF(100, 100, 200, 100));

    // A trackpad scroll of 50 points is 5 wheel lines.
    EXPECT_TRUE(region.scrolled(50, true));
    EXPECT_EQ(host.commits, std::vector<QRectF>{QRectF(90, 95, 220, 110)});

    host.commits.clear();
    host.zoomsOnScroll = false;
    EXPECT_FALSE(region.scrolled(5, false));
    host.zoomsOnScroll = true;
    region.pressed(QPointF(200, 150), {}, 1);
    EXPECT_FALSE(region.scrolled(5, false));
    EXPECT_TRUE(host.commits.empty());
}

} // namespace tulvo::annotating_region_test
