#include "screenshotoverlay/OverlayPointerRouting.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <vector>

namespace tulvo::overlay_pointer_routing_test {

namespace routing = OverlayPointerRouting;
using annotation::AnnotationElement;
using annotation::AnnotationKind;
using annotation::AnnotationStyle;
using annotation::Geometry;
using annotation::Rect;
using routing::PointerTarget;

TEST(OverlayPointerRouting, TheRadiusGripSitsInTheTopLeftCornersRounding)
{
    EXPECT_EQ(routing::radiusGripCenter(QRectF(100, 100, 200, 100), 8), QPointF(114, 114));
    EXPECT_EQ(routing::radiusGripCenter(QRectF(100, 100, 200, 100), 30), QPointF(130, 130));
    // Never further in than the middle of the shorter side.
    EXPECT_EQ(routing::radiusGripCenter(QRectF(0, 0, 20, 10), 8), QPointF(5, 5));

    EXPECT_TRUE(routing::radiusGripHit(QRectF(100, 100, 200, 100), 8, QPointF(122, 106)));
    EXPECT_FALSE(routing::radiusGripHit(QRectF(100, 100, 200, 100), 8, QPointF(122.5, 114)));
}

TEST(OverlayPointerRouting, RemoveBadgesSitInsideTheWindowsTopLeftCornerAndTheDisplay)
{
    const QSizeF display(1000, 800);
    EXPECT_EQ(routing::removeBadgeCenter(QRectF(100, 50, 300, 200), display), QPointF(112, 62));
    EXPECT_EQ(routing::removeBadgeCenter(QRectF(-50, -20, 300, 200), display), QPointF(12, 12));
    EXPECT_EQ(routing::removeBadgeCenter(QRectF(995, 795, 300, 200), display), QPointF(988, 788));

    const std::vector<CaptureComposition::Layer> layers{
        CaptureComposition::Layer::backdrop(QImage(), QRectF(0, 0, 1000, 800)),
        CaptureComposition::Layer{7, QImage(), QRectF(100, 50, 300, 200), 0},
        CaptureComposition::Layer{9, QImage(), QRectF(100, 50, 300, 200), 1},
    };
    EXPECT_EQ(routing::removeBadgeAt(QPointF(120, 62), layers, display), 7u);
    EXPECT_EQ(routing::removeBadgeAt(QPointF(124, 62), layers, display), std::nullopt);
    // The backdrop has no badge, even where one would be.
    EXPECT_EQ(routing::removeBadgeAt(QPointF(12, 12), layers, display), std::nullopt);
}

TEST(OverlayPointerRouting, TheOverlayTakesWhatOnlyItHandlesAndLeavesTheRestToTheViewsOverTheRegion)
{
    // The region is x 100 ... 300, y 100 ... 200 at scale 2.
    routing::AnnotatingState base;
    base.region = QRectF(100, 100, 200, 100);
    base.scale = 2;
    base.cornerRadius = 8;
    base.editor = routing::EditorState{.selectToolActive = true};

    // A pixelate mark over the region's left half (document pixels 0 ... 200 across).
    const std::vector<AnnotationElement> marked{
        AnnotationElement{QUuid::createUuid(), AnnotationKind::mosaic(), Geometry::rect(Rect(0, 0, 200, 200)),
                          AnnotationStyle()},
    };
    const std::vector<AnnotationElement> none;

    struct Case {
        const char* what;
        QPointF point;
        std::function<void(routing::AnnotatingState&)> change;
        const std::vector<AnnotationElement>* elements;
        PointerTarget expected;
    };
    const auto same = [](routing::AnnotatingState&) {};
    const std::vector<Case> cases{
        {"empty canvas under the select tool", {250, 150}, same, &none, PointerTarget::overlay},
        {"a mark under the select tool", {150, 150}, same, &marked, PointerTarget::underlying},
        {"empty canvas with Ctrl held",
         {250, 150},
         [](auto& s) { s.commandHeld = true; },
         &none,
         PointerTarget::underlying},
        {"outside the region", {50, 50}, same, &none, PointerTarget::underlying},
        {"a handle over a mark", {150, 100}, same, &marked, PointerTarget::overlay},
        {"a handle with another tool",
         {200, 205},
         [](auto& s) { s.editor->selectToolActive = false; },
         &none,
         PointerTarget::overlay},
        {"the radius grip over a mark", {120, 120}, same, &marked, PointerTarget::overlay},
        {"a remove badge", {40, 40}, [](auto& s) { s.onRemoveBadge = true; }, &none, PointerTarget::overlay},
        {"the toolbar over the region",
         {250, 150},
         [](auto& s) { s.shownToolbar = QRectF(200, 140, 100, 30); },
         &none,
         PointerTarget::underlying},
        {"the toolbar over a handle",
         {200, 100},
         [](auto& s) { s.shownToolbar = QRectF(150, 90, 100, 30); },
         &none,
         PointerTarget::underlying},
        {"the badge",
         {110, 90},
         [](auto& s) { s.shownBadge = QRectF(100, 76, 80, 20); },
         &none,
         PointerTarget::regionBadge},
        {"space held, nothing selected",
         {150, 150},
         [](auto& s) { s.editor->spacePanActive = true; },
         &marked,
         PointerTarget::overlay},
        {"space held with a selection",
         {250, 150},
         [](auto& s) {
             s.editor->spacePanActive = true;
             s.editor->hasSelectedElements = true;
         },
         &none,
         PointerTarget::underlying},
        {"empty canvas with a selection",
         {250, 150},
         [](auto& s) { s.editor->hasPrimarySelection = true; },
         &none,
         PointerTarget::underlying},
        {"empty canvas in OCR mode",
         {250, 150},
         [](auto& s) { s.editor->ocrMode = true; },
         &none,
         PointerTarget::underlying},
        {"empty canvas with another tool",
         {250, 150},
         [](auto& s) { s.editor->selectToolActive = false; },
         &none,
         PointerTarget::underlying},
        {"empty canvas without an editor",
         {250, 150},
         [](auto& s) { s.editor.reset(); },
         &none,
         PointerTarget::underlying},
    };
    for (const Case& c : cases) {
        routing::AnnotatingState state = base;
        c.change(state);
        EXPECT_EQ(routing::pointerTarget(c.point, state, *c.elements), c.expected) << c.what;
    }
}

} // namespace tulvo::overlay_pointer_routing_test
