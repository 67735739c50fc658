#include "fakes/SettingsRig.h"
#include "screenshotoverlay/RegionBadgeMotion.h"
#include "screenshotoverlay/RegionInfoBadgePainter.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"
#include "screenshotoverlay/RegionSizeLabel.h"

#include "GeometryPrinting.h"
#include "OverlayPaintingSupport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tulvo::region_info_badge_test {

using RegionBadgeLayout::Corner;

const QString kLabel = QStringLiteral("Shadow");
const QString kShadowKey = QStringLiteral("screenshotDropShadow");

double textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

class RegionInfoBadgeTest : public overlay_painting_testing::PaintingTest {
protected:
    void SetUp() override { overlay.resize(1000, 800); }

    // A badge on the overlay at `frame`, the overlay shown.
    RegionInfoBadgeView& makeBadge(std::optional<QString> label, QRect frame = QRect(100, 100, 0, 0))
    {
        badge = std::make_unique<RegionInfoBadgeView>(*settings.service, std::move(label), &overlay);
        badge->setSizeText(QStringLiteral("401 \u00D7 200"));
        const QSizeF size = RegionInfoBadgePainter::measure(badge->sizeText(), badge->toggleLabel());
        badge->setGeometry(QRect(frame.topLeft(), size.toSize()));
        overlay.show();
        // A child made after its parent was shown stays hidden until shown itself.
        badge->show();
        return *badge;
    }

    // A pointer event at `point` in the overlay's coordinates.
    void send(QEvent::Type type, QPointF point, Qt::MouseButtons buttons)
    {
        const QPointF local = point - QPointF(badge->pos());
        QMouseEvent event(type, local, point, point,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(badge.get(), &event);
    }
    void press(QPointF point) { send(QEvent::MouseButtonPress, point, Qt::LeftButton); }
    void move(QPointF point) { send(QEvent::MouseMove, point, Qt::LeftButton); }
    void release(QPointF point) { send(QEvent::MouseButtonRelease, point, Qt::NoButton); }

    settings_testing::SettingsRig settings;
    UserDefaults& defaults = *settings.defaults;
    QWidget overlay;
    std::unique_ptr<RegionInfoBadgeView> badge;
};

TEST_F(RegionInfoBadgeTest, TheBadgeIsTheSizeTextWithItsInsetsAndTheCheckBoxWithItsLabel)
{
    const QString text = QStringLiteral("401 \u00D7 200");
    const double tw = textWidth(RegionInfoBadgePainter::sizeFont(), text);
    const QSizeF plain = RegionInfoBadgePainter::measure(text, std::nullopt);
    EXPECT_EQ(plain.width(), std::ceil(tw + 12));
    // The size label the overlay draws while a region is dragged has the badge's size.
    EXPECT_EQ(plain, RegionSizeLabel::boxSize(
                         QSizeF(tw, QFontMetricsF(RegionInfoBadgePainter::sizeFont()).height())));
    const QSizeF withBox = RegionInfoBadgePainter::measure(text, kLabel);
    EXPECT_EQ(withBox.width(),
              std::ceil(tw + 12 + textWidth(RegionInfoBadgePainter::labelFont(), kLabel) + 27));
    EXPECT_EQ(withBox.height(), plain.height());

    EXPECT_FALSE(RegionInfoBadgePainter::toggleRect(QRectF(10, 20, 100, 22), text, std::nullopt));
    const auto area = RegionInfoBadgePainter::toggleRect(QRectF(10, 20, 200, 22), text, kLabel);
    ASSERT_TRUE(area);
    EXPECT_DOUBLE_EQ(area->left(), 10 + 6 + tw + 5);
    EXPECT_DOUBLE_EQ(area->right(), 210);
    EXPECT_EQ(area->height(), 22);
}

TEST_F(RegionInfoBadgeTest, TheCheckBoxShowsTheStoredShadowSetting)
{
    const QString text = QStringLiteral("401 \u00D7 200");
    const QSizeF size = RegionInfoBadgePainter::measure(text, kLabel);
    const double boxMiddleX = 6 + textWidth(RegionInfoBadgePainter::sizeFont(), text) + 10 + 6;
    for (const bool on : {true, false}) {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            RegionInfoBadgePainter::paint(painter, QRectF(QPointF(), size), text, kLabel, on, false);
        }
        // The box's inside, away from the check mark: white when on, the badge's dark when off.
        const QColor inside =
            image.pixelColor(static_cast<int>(boxMiddleX - 3), static_cast<int>(size.height() / 2 - 3));
        EXPECT_EQ(inside.lightness() > 200, on);
    }
}

TEST_F(RegionInfoBadgeTest, AClickOnTheCheckBoxStoresTheSettingThenReports)
{
    // Read when the badge is made, as the file holds it.
    defaults.setBool(kShadowKey, true);
    settings.reopen();
    EXPECT_TRUE(makeBadge(kLabel).shadowOn());
    defaults.setBool(kShadowKey, false);
    settings.reopen();
    RegionInfoBadgeView& view = makeBadge(kLabel);
    EXPECT_FALSE(view.shadowOn());
    std::vector<bool> reported;
    view.onToggle = [&](bool on) {
        // Already stored when the owner hears of it.
        EXPECT_EQ(defaults.boolForKey(kShadowKey), on);
        reported.push_back(on);
    };
    const QPointF box = view.toggleArea()->center();
    press(box);
    release(box);
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_TRUE(defaults.boolForKey(kShadowKey));
    press(box);
    release(box);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(defaults.boolForKey(kShadowKey));
}

TEST_F(RegionInfoBadgeTest, APressThatMovesFourPixelsDragsInsteadOfClicking)
{
    struct Case {
        const char* what;
        bool withLabel;
        // Where the press starts, from the check box's centre.
        QPointF start;
        QPointF offset;
        bool toggles;
        bool drags;
    };
    const std::vector<Case> cases{
        {"a click on the box", true, {}, {0, 0}, true, false},
        {"3.9 pixels is still a click", true, {}, {3.9, 0}, true, false},
        {"4 pixels drag", true, {}, {0, 4}, false, true},
        {"a drag from the box", true, {}, {30, 40}, false, true},
        {"a click on the size text", true, {-40, 0}, {0, 0}, false, false},
        {"no box without a label", false, {}, {0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegionInfoBadgeView& view = makeBadge(c.withLabel ? std::optional(kLabel) : std::nullopt);
        const QRectF frame(view.geometry());
        int toggles = 0;
        std::vector<QRectF> moved;
        std::vector<QPointF> ended;
        view.onToggle = [&](bool) { ++toggles; };
        view.onDragMoved = [&](const QRectF& proposed) { moved.push_back(proposed); };
        view.onDragEnded = [&](QPointF point) { ended.push_back(point); };
        const QPointF start = (view.toggleArea() ? view.toggleArea()->center() : frame.center()) + c.start;
        press(start);
        move(start + c.offset);
        release(start + c.offset);
        EXPECT_EQ(toggles, c.toggles ? 1 : 0);
        if (c.drags) {
            ASSERT_EQ(moved.size(), 1u);
            // The badge does not move itself; its owner places it.
            EXPECT_EQ(moved.front(), frame.translated(c.offset));
            EXPECT_EQ(ended, std::vector<QPointF>{frame.center()});
        } else {
            EXPECT_TRUE(moved.empty());
            EXPECT_TRUE(ended.empty());
        }
        EXPECT_FALSE(view.isDragging());
    }
}

TEST_F(RegionInfoBadgeTest, AHiddenBadgeIgnoresClicks)
{
    RegionInfoBadgeView& view = makeBadge(kLabel);
    const bool before = view.shadowOn();
    const QPointF box = view.toggleArea()->center();
    int toggles = 0;
    view.onToggle = [&](bool) { ++toggles; };
    view.hide();
    press(box);
    release(box);
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(view.shadowOn(), before);
}

class RegionBadgeMotionTest : public RegionInfoBadgeTest {
protected:
    RegionBadgeMotion& makeMotion()
    {
        makeBadge(kLabel, QRect(0, 0, 0, 0));
        badge->setGeometry(QRect());
        motion = std::make_unique<RegionBadgeMotion>(*badge, [this] { return context; });
        return *motion;
    }

    QRectF slot(Corner corner) const
    {
        const QSizeF size = RegionInfoBadgePainter::measure(badge->sizeText(), kLabel);
        std::vector<QRectF> obstacles;
        if (context.shownToolbar) obstacles.push_back(*context.shownToolbar);
        return RegionBadgeLayout::frame(size, *context.region, QRectF(overlay.rect()), corner, obstacles);
    }

    RegionBadgeContext context;
    std::unique_ptr<RegionBadgeMotion> motion;
};

TEST_F(RegionBadgeMotionTest, TheBadgeTakesTheTopLeftSlotOfTheCommittedRegionWithItsSize)
{
    RegionBadgeMotion& placer = makeMotion();
    placer.layout(false);
    // No region yet: nothing happens.
    EXPECT_EQ(badge->geometry(), QRect());

    context.region = QRectF(100, 300, 200.5, 100);
    context.scale = 2;
    placer.layout(false);
    EXPECT_EQ(badge->sizeText(), QStringLiteral("401 \u00D7 200"));
    EXPECT_EQ(QRectF(badge->geometry()), slot(Corner::topLeft));
    EXPECT_FALSE(placer.isGliding());

    // The toolbar over the slot above: below the region.
    context.shownToolbar = QRectF(50, 250, 400, 45);
    placer.layout(false);
    EXPECT_DOUBLE_EQ(badge->geometry().top(), 404);

    // A region at the display's top edge: below it.
    context.shownToolbar.reset();
    context.region = QRectF(100, 0, 200, 100);
    placer.layout(false);
    EXPECT_EQ(QRectF(badge->geometry()), slot(Corner::topLeft));
    EXPECT_EQ(badge->geometry().top(), 104);
}

TEST_F(RegionBadgeMotionTest, ADraggedBadgeStaysInsideTheDisplayAndGlidesToTheNearestCornerWhenDropped)
{
    RegionBadgeMotion& placer = makeMotion();
    context.region = QRectF(200, 200, 400, 300);
    placer.layout(false);
    const QRect start = badge->geometry();

    // Dragged past the display's top-left corner: 4 inside.
    badge->onDragMoved(QRectF(-50, -30, start.width(), start.height()));
    EXPECT_EQ(badge->geometry().topLeft(), QPoint(4, 4));
    EXPECT_TRUE(placer.isDragging());
    // A layout meanwhile leaves the badge where the user holds it.
    context.region = QRectF(210, 200, 400, 300);
    placer.layout(false);
    EXPECT_EQ(badge->geometry().topLeft(), QPoint(4, 4));

    // Dropped near the bottom-right corner: it glides there over 0.15 s.
    badge->onDragMoved(QRectF(580, 480, start.width(), start.height()));
    badge->onDragEnded(QPointF(600, 495));
    EXPECT_EQ(placer.corner(), Corner::bottomRight);
    EXPECT_FALSE(placer.isDragging());
    EXPECT_TRUE(placer.isGliding());
    const QRectF target = slot(Corner::bottomRight);
    EXPECT_EQ(placer.frame(), target);
    EXPECT_EQ(badge->geometry().topLeft(), QPoint(580, 480));
    placer.advance(0.05);
    const QPoint halfway = badge->geometry().topLeft();
    EXPECT_NE(halfway, QPoint(580, 480));
    EXPECT_NE(QPointF(halfway), target.topLeft());
    placer.advance(0.1);
    EXPECT_FALSE(placer.isGliding());
    EXPECT_EQ(QRectF(badge->geometry()), target);

    // Laid out again where it already is: no glide.
    placer.layout(true);
    EXPECT_FALSE(placer.isGliding());
}

TEST_F(RegionBadgeMotionTest, ADropWithoutARegionKeepsTheCorner)
{
    RegionBadgeMotion& placer = makeMotion();
    badge->onDragMoved(QRectF(500, 500, 80, 20));
    badge->onDragEnded(QPointF(990, 790));
    EXPECT_EQ(placer.corner(), Corner::topLeft);
    EXPECT_FALSE(placer.isDragging());
}

TEST_F(RegionBadgeMotionTest, DraggingWithThePointerMovesTheBadgeToAnotherCorner)
{
    RegionBadgeMotion& placer = makeMotion();
    context.region = QRectF(200, 200, 400, 300);
    placer.layout(false);
    const QPointF grip = QRectF(badge->geometry()).topLeft() + QPointF(8, 8);
    press(grip);
    move(grip + QPointF(200, 100));
    move(grip + QPointF(400, 300));
    release(grip + QPointF(400, 300));
    EXPECT_EQ(placer.corner(), Corner::bottomRight);
    placer.advance(RegionBadgeMotion::kGlideSeconds);
    EXPECT_EQ(QRectF(badge->geometry()), slot(Corner::bottomRight));
    // The shadow setting was not touched by the drag.
    EXPECT_FALSE(defaults.persistentObjectForKey(kShadowKey));
}

TEST_F(RegionBadgeMotionTest, TheBadgeForgetsItsOwnerWhenTheOwnerGoes)
{
    makeMotion();
    motion.reset();
    EXPECT_FALSE(badge->onDragMoved);
    EXPECT_FALSE(badge->onDragEnded);
}

} // namespace tulvo::region_info_badge_test
