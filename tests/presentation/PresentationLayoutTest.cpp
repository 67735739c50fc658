#include "presentation/PresentationLayout.h"

#include "annotation/AnnotationKind.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::presentation_layout_testing {

using namespace PresentationLayout;
using Dock = PresentationToolbarDock;

// The area of most cases: 1000 × 800 at the origin, with a 300 × 40 bar.
const QRectF area(0, 0, 1000, 800);
const QSizeF bar(300, 40);

TEST(PresentationLayoutDisplays, ChoosesByScope)
{
    EXPECT_EQ(displaysToPresent(PresentationScope::currentScreen, 7u, 3u, {3, 5}),
              std::vector<std::uint32_t>{3});
    EXPECT_EQ(displaysToPresent(PresentationScope::currentScreen, 5u, 3u, {3, 5}),
              std::vector<std::uint32_t>{5});
    EXPECT_EQ(displaysToPresent(PresentationScope::currentScreen, std::nullopt, 9u, {3, 5}),
              std::vector<std::uint32_t>{3});
    EXPECT_TRUE(displaysToPresent(PresentationScope::currentScreen, 7u, 3u, {}).empty());
    EXPECT_EQ(displaysToPresent(PresentationScope::allScreens, 7u, 3u, {5, 3}),
              (std::vector<std::uint32_t>{5, 3}));
}

TEST(PresentationLayoutToolbar, DefaultOriginIsCentredBelowTheTop)
{
    EXPECT_EQ(defaultToolbarOrigin(bar, area), QPointF(350, 12));
    EXPECT_EQ(defaultToolbarOrigin(bar, QRectF(1920, 30, 1000, 800)), QPointF(2270, 42));
}

TEST(PresentationLayoutToolbar, FractionsAndOriginsAreInverse)
{
    EXPECT_EQ(toolbarOrigin(QPointF(0.5, 0.5), bar, area), QPointF(350, 380));
    EXPECT_EQ(toolbarRelativeOrigin(QPointF(350, 380), bar, area), QPointF(0.5, 0.5));
    // Fractions out of range are clamped.
    EXPECT_EQ(toolbarOrigin(QPointF(-1, 3), bar, area), toolbarOrigin(QPointF(0, 1), bar, area));
}

// The stored y fraction counts from the bottom end, as the stored preferences always did: 0 puts
// the bar 12 above the bottom edge, 1 puts it 12 below the top.
TEST(PresentationLayoutToolbar, StoredYFractionCountsFromTheBottom)
{
    EXPECT_EQ(toolbarOrigin(QPointF(0, 0), bar, area), QPointF(12, 748));
    EXPECT_EQ(toolbarOrigin(QPointF(1, 1), bar, area), QPointF(688, 12));
    EXPECT_EQ(toolbarRelativeOrigin(QPointF(12, 748), bar, area), QPointF(0, 0));
    EXPECT_EQ(toolbarRelativeOrigin(QPointF(688, 12), bar, area), QPointF(1, 1));
}

TEST(PresentationLayoutToolbar, BarWithoutRoomSticksToTheMargin)
{
    const QSizeF wide(990, 40);
    EXPECT_EQ(toolbarOrigin(QPointF(0.7, 0.5), wide, area).x(), 12);
    EXPECT_EQ(toolbarRelativeOrigin(QPointF(400, 380), wide, area).x(), 0);
    EXPECT_EQ(clampedToolbarOrigin(QPointF(-50, 900), bar, area), QPointF(12, 748));
    EXPECT_EQ(clampedToolbarOrigin(QPointF(400, 200), bar, area), QPointF(400, 200));
    EXPECT_EQ(clampedToolbarOrigin(QPointF(500, -5), QSizeF(1200, 900), area), QPointF(12, 12));
}

struct DockCase {
    const char* name;
    QPointF pointer;
    std::optional<QPointF> from;
    std::optional<HorizontalBar> horizontal;
    std::optional<Dock> expected;
};

TEST(PresentationLayoutDocking, EdgeForPointer)
{
    const DockCase cases[] = {
        {"left beats bottom by ratio", QPointF(30, 750), std::nullopt, std::nullopt, Dock::left},
        {"tie goes to bottom over left", QPointF(40, 760), std::nullopt, std::nullopt, Dock::bottom},
        {"top is nearest", QPointF(500, 10), std::nullopt, std::nullopt, Dock::top},
        {"far from every edge", QPointF(500, 400), std::nullopt, std::nullopt, std::nullopt},
        {"moving away from the top", QPointF(500, 40), QPointF(500, 20), std::nullopt, std::nullopt},
        {"moving towards the top", QPointF(500, 40), QPointF(500, 90), std::nullopt, Dock::top},
        {"wide bar reaches the right edge early", QPointF(640, 400), std::nullopt, HorizontalBar{600, 30},
         Dock::right},
        {"without the bar the right edge waits", QPointF(640, 400), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const DockCase& c : cases)
        EXPECT_EQ(dockEdge(c.pointer, c.from, area, kDockThreshold, c.horizontal), c.expected) << c.name;
    EXPECT_EQ(rightThreshold(60, 600, 30), 370);
    EXPECT_EQ(rightThreshold(60, 90, 12), 60);
}

TEST(PresentationLayoutDocking, DockedFrameAndAlongAreInverse)
{
    const QSizeF vertical(40, 300);
    // Along beyond 1 counts as 1: the top end of the right edge.
    EXPECT_EQ(dockedFrame(Dock::right, vertical, 2, area), QRectF(948, 12, 40, 300));
    EXPECT_EQ(dockedFrame(Dock::left, vertical, 0, area), QRectF(12, 488, 40, 300));
    EXPECT_EQ(dockedFrame(Dock::top, bar, 0.5, area), QRectF(350, 12, 300, 40));
    EXPECT_EQ(dockedFrame(Dock::bottom, bar, 0, area), QRectF(12, 748, 300, 40));
    for (const Dock edge : {Dock::top, Dock::bottom, Dock::left, Dock::right}) {
        const QSizeF size = (edge == Dock::left || edge == Dock::right) ? vertical : bar;
        EXPECT_DOUBLE_EQ(dockAlong(dockedFrame(edge, size, 0.25, area), edge, area), 0.25);
    }
    // A bar as long as the band has no position along it.
    EXPECT_EQ(dockAlong(QRectF(12, 12, 40, 776), Dock::left, area), 0);
}

TEST(PresentationLayoutMagnifier, LensSitsBesideThePointerInsideTheArea)
{
    const QSizeF lens(260, 260);
    EXPECT_DOUBLE_EQ(magnifierGap(104), 64);
    // Right of and above the pointer.
    EXPECT_EQ(magnifierOrigin(QPointF(400, 500), lens, 64, area), QPointF(464, 176));
    // 100 from the right edge: left of the pointer.
    EXPECT_EQ(magnifierOrigin(QPointF(900, 500), lens, 64, area), QPointF(576, 176));
    // Near the top: below the pointer.
    EXPECT_EQ(magnifierOrigin(QPointF(400, 100), lens, 64, area), QPointF(464, 164));
    // An area narrower than the lens: at its left edge.
    EXPECT_EQ(magnifierOrigin(QPointF(100, 500), lens, 64, QRectF(0, 0, 200, 800)).x(), 0);
}

TEST(PresentationLayoutRects, DisplayLocal)
{
    EXPECT_EQ(displayLocalRect(QRectF(2000, 100, 50, 60), QRectF(1920, 0, 1280, 1024)),
              QRectF(80, 100, 50, 60));
}

TEST(PresentationLayoutRescale, ScalesGeometryAndStyle)
{
    annotation::AnnotationElement element{QUuid::createUuid(),
                                          annotation::AnnotationKind::freehand(),
                                          annotation::Geometry::path({{10, 20}, {30, 40}}),
                                          {}};
    element.style.lineWidth = 4;
    element.style.fontSize = 20;
    element.style.curvature = 6;
    element.style.leaderTip = annotation::Point{5, 5};

    EXPECT_EQ(rescaled(element, QSizeF(0, 0), QSizeF(100, 100)), element);
    EXPECT_EQ(rescaled(element, QSizeF(100, 100), QSizeF(100, 100)), element);

    const auto wider = rescaled(element, QSizeF(1000, 500), QSizeF(2000, 500));
    EXPECT_EQ(wider.geometry, annotation::Geometry::path({{20, 20}, {60, 40}}));
    EXPECT_EQ(wider.style.lineWidth, 4);
    EXPECT_EQ(wider.style.leaderTip, (annotation::Point{10, 5}));

    const auto bigger = rescaled(element, QSizeF(100, 100), QSizeF(300, 200));
    EXPECT_EQ(bigger.style.lineWidth, 8);
    EXPECT_EQ(bigger.style.fontSize, 40);
    EXPECT_EQ(bigger.style.curvature, 12);
    EXPECT_EQ(bigger.id, element.id);

    EXPECT_EQ(scaled(annotation::Geometry::rect(annotation::Rect(1, 2, 3, 4)), 2, 3),
              annotation::Geometry::rect(annotation::Rect(2, 6, 6, 12)));
    EXPECT_EQ(scaled(annotation::Geometry::segment({1, 1}, {2, 2}), 2, 3),
              annotation::Geometry::segment({2, 3}, {4, 6}));
    EXPECT_EQ(scaled(annotation::Geometry::point({1, 1}), 2, 3), annotation::Geometry::point({2, 3}));
}

} // namespace tulvo::presentation_layout_testing
