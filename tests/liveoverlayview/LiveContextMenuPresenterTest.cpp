#include "liveoverlayview/LiveContextMenuPresenter.h"
#include "liveoverlayview/LiveColorStripView.h"

#include "fakes/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWidgetAction>

#include <optional>
#include <vector>

namespace tulvo::live_menu_presenter_testing {

using annotation::RGBAColor;
using liveoverlayview::LiveColorStripView;
using liveoverlayview::LiveContextMenuPresenter;
using Kind = LiveContextMenuAction::Kind;

LiveContextMenuNode row(const QString& title, LiveContextMenuAction action, bool enabled = true,
                        bool on = false)
{
    return {title, action, on, enabled, std::nullopt, std::nullopt};
}

LiveContextMenuNode submenu(const QString& title, std::vector<LiveContextMenuNode> children)
{
    return {title,       LiveContextMenuNode::Submenu{std::move(children)}, false, true, std::nullopt,
            std::nullopt};
}

LiveContextMenuNode strip(RGBAColor current)
{
    return {QString(), LiveContextMenuNode::ColorStrip{current}, false, true, std::nullopt, std::nullopt};
}

// Every action item of a menu and its submenus, in order.
void actionItems(const QMenu& menu, std::vector<QAction*>& items)
{
    for (QAction* item : menu.actions()) {
        if (item->menu())
            actionItems(*item->menu(), items);
        else if (!item->isSeparator() && !qobject_cast<QWidgetAction*>(item))
            items.push_back(item);
    }
}

LiveColorStripView* stripView(const QMenu& menu)
{
    for (QAction* item : menu.actions()) {
        if (auto* widgetItem = qobject_cast<QWidgetAction*>(item))
            return dynamic_cast<LiveColorStripView*>(widgetItem->defaultWidget());
    }
    return nullptr;
}

class LiveContextMenuPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    // Sentinel: every action the handler received.
    std::vector<LiveContextMenuAction> chosen;
    LiveContextMenuPresenter::Handler record()
    {
        return [this](const LiveContextMenuAction& action) { chosen.push_back(action); };
    }
};

TEST_F(LiveContextMenuPresenterTest, TagsCountThroughSubmenusAndMapBackToTheirActions)
{
    const auto a = LiveContextMenuAction::command(Kind::undo);
    const auto b = LiveContextMenuAction::size(LiveSizePreset::thin);
    const auto c = LiveContextMenuAction::snapshot(false);
    const auto d = LiveContextMenuAction::command(Kind::deselect);
    LiveContextMenuPresenter presenter(record());
    const auto menu = presenter.menu({row(u"A"_qs, a), submenu(u"S"_qs, {row(u"B"_qs, b), row(u"C"_qs, c)}),
                                      LiveContextMenuNode::separator(), row(u"D"_qs, d)});
    EXPECT_EQ(presenter.rootMenu(), menu.get());
    EXPECT_EQ(presenter.actions(), (std::map<int, LiveContextMenuAction>{{1, a}, {2, b}, {3, c}, {4, d}}));

    std::vector<QAction*> items;
    actionItems(*menu, items);
    ASSERT_EQ(items.size(), 4u);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(items[static_cast<std::size_t>(index)]->data().toInt(), index + 1);
    items[2]->trigger();
    EXPECT_EQ(chosen, std::vector{c});

    // An item whose tag has no entry is ignored.
    QAction stray(u"stray"_qs);
    stray.setData(99);
    presenter.choose(stray);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(LiveContextMenuPresenterTest, ItemsShowTheRowsStateAndKeys)
{
    LiveContextMenuPresenter presenter(record());
    LiveContextMenuNode redo =
        row(u"present.menu.redo"_qs, LiveContextMenuAction::command(Kind::redo), false);
    redo.keyEquivalent = LiveContextMenuKey{u"z"_qs, Qt::ControlModifier | Qt::ShiftModifier};
    LiveContextMenuNode pen =
        row(u"annotation.tool.pen"_qs, LiveContextMenuAction::tool(annotation::AnnotationTool::freehand),
            true, true);
    pen.symbol = u"no.such.symbol"_qs;
    LiveContextMenuNode off =
        submenu(u"sizes"_qs, {row(u"x"_qs, LiveContextMenuAction::command(Kind::undo))});
    off.isEnabled = false;
    const auto menu = presenter.menu({redo, pen, off});
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(items[0]->shortcut().toString(QKeySequence::NativeText), u"Ctrl+Shift+Z"_qs);
    // A disabled row cannot be chosen.
    items[0]->trigger();
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(items[1]->isChecked());
    // A symbol no source draws leaves the item without an icon.
    EXPECT_TRUE(items[1]->icon().isNull());
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_NE(items[2]->menu(), nullptr);
}

TEST_F(LiveContextMenuPresenterTest, KeyEquivalentsUseTheDesktopsKeyNames)
{
    const struct {
        LiveContextMenuKey key;
        QString shown;
    } cases[] = {
        {{u"z"_qs, Qt::ControlModifier}, u"Ctrl+Z"_qs},
        {{u"e"_qs, Qt::ShiftModifier}, u"Shift+E"_qs},
        {{u"]"_qs, Qt::ControlModifier}, u"Ctrl+]"_qs},
        {{u"["_qs, Qt::ControlModifier}, u"Ctrl+["_qs},
        {{u"1"_qs, {}}, u"1"_qs},
        {{u"q"_qs, {}}, u"Q"_qs},
        {LiveContextMenuKey::escape(), u"Esc"_qs},
        {LiveContextMenuKey::deleteKey(), u"Backspace"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(liveoverlayview::keySequence(c.key).toString(QKeySequence::NativeText), c.shown)
            << c.shown.toStdString();
}

TEST_F(LiveContextMenuPresenterTest, TrackingFollowsTheTopLevelMenuOnly)
{
    LiveContextMenuPresenter presenter(record());
    const auto menu =
        presenter.menu({submenu(u"S"_qs, {row(u"B"_qs, LiveContextMenuAction::command(Kind::undo))})});
    ASSERT_FALSE(LiveContextMenuPresenter::isMenuTracking());
    QMenu* sub = menu->actions().front()->menu();
    sub->popup({40, 40});
    EXPECT_FALSE(LiveContextMenuPresenter::isMenuTracking());
    sub->close();
    menu->popup({10, 10});
    EXPECT_TRUE(LiveContextMenuPresenter::isMenuTracking());
    menu->close();
    EXPECT_FALSE(LiveContextMenuPresenter::isMenuTracking());
}

TEST_F(LiveContextMenuPresenterTest, PickingAColourClosesTheMenuAndDeliversIt)
{
    LiveContextMenuPresenter presenter(record());
    const auto menu = presenter.menu(
        {row(u"A"_qs, LiveContextMenuAction::command(Kind::undo)), strip(annotation::colors::blue)});
    // The strip takes no tag.
    EXPECT_EQ(presenter.actions().size(), 1u);
    LiveColorStripView* view = stripView(*menu);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->current(), annotation::colors::blue);
    EXPECT_EQ(view->colors().size(), 6u);
    menu->popup({10, 10});
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 13));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(LiveContextMenuPresenter::isMenuTracking());
    EXPECT_EQ(chosen, std::vector{LiveContextMenuAction::color(annotation::colors::yellow)});
}

TEST_F(LiveContextMenuPresenterTest, RowsOfAGonePresenterDoNothing)
{
    auto presenter = std::make_unique<LiveContextMenuPresenter>(record());
    const auto menu = presenter->menu(
        {row(u"A"_qs, LiveContextMenuAction::command(Kind::undo)), strip(annotation::colors::red)});
    LiveColorStripView* view = stripView(*menu);
    ASSERT_NE(view, nullptr);
    presenter.reset();
    menu->actions().front()->trigger();
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 13));
    EXPECT_TRUE(chosen.empty());
}

class LiveColorStripViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        view.onPick = [this](const RGBAColor& color) { picked.push_back(color); };
        QPalette palette = view.palette();
        palette.setColor(QPalette::Highlight, kAccent);
        view.setPalette(palette);
    }

    // The pointer moved over the strip with no button down (the strip is not shown, so the event is
    // sent directly).
    void moveTo(QPoint point)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    }

    QImage rendered()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    static constexpr QColor kAccent{255, 0, 255};
    LiveColorStripView view{{annotation::colors::all.begin(), annotation::colors::all.end()},
                            annotation::colors::red};
    std::vector<RGBAColor> picked;
};

TEST_F(LiveColorStripViewTest, SixSwatchesFillA162By26Strip)
{
    EXPECT_EQ(view.size(), QSize(162, 26));
    EXPECT_EQ(view.swatchRect(0), QRectF(14, 6, 14, 14));
    EXPECT_EQ(view.swatchRect(5), QRectF(134, 6, 14, 14));
    EXPECT_EQ(LiveColorStripView({}, annotation::colors::red).size(), QSize(28, 26));
    EXPECT_EQ(LiveColorStripView({annotation::colors::red}, annotation::colors::red).size(), QSize(42, 26));
}

TEST_F(LiveColorStripViewTest, AReleasePicksTheSwatchWhoseHitAreaHoldsIt)
{
    const struct {
        QPoint at;
        std::optional<RGBAColor> expected;
    } cases[] = {
        {{9, 0}, annotation::colors::red},   // left edge of the first hit area
        {{8, 13}, std::nullopt},             // the margin
        {{32, 25}, annotation::colors::red}, // last column before the next swatch's area
        {{33, 13}, annotation::colors::yellow},
        {{152, 13}, annotation::colors::black},
        {{153, 13}, std::nullopt}, // the right margin
    };
    for (const auto& c : cases) {
        picked.clear();
        QTest::mouseRelease(&view, Qt::LeftButton, {}, c.at);
        if (c.expected)
            EXPECT_EQ(picked, std::vector{*c.expected}) << c.at.x() << "," << c.at.y();
        else
            EXPECT_TRUE(picked.empty()) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(LiveColorStripViewTest, HoveringEnlargesTheSwatchUntilThePointerLeaves)
{
    // (13, 13) lies in the first swatch grown to 18 x 18 but outside its 14-point circle.
    EXPECT_NE(rendered().pixelColor(13, 13).rgb(), annotation::colors::red.qColor().rgb());
    moveTo({20, 13});
    EXPECT_EQ(view.hovered(), 0);
    EXPECT_EQ(rendered().pixelColor(13, 13).rgb(), annotation::colors::red.qColor().rgb());
    moveTo({155, 13});
    EXPECT_EQ(view.hovered(), std::nullopt);
    moveTo({60, 13});
    EXPECT_EQ(view.hovered(), 2);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.hovered(), std::nullopt);
}

TEST_F(LiveColorStripViewTest, OnlyAPaletteColourGetsTheRing)
{
    // (11, 13): on the ring 3 points outside the first swatch.
    const QColor ring = rendered().pixelColor(11, 13);
    EXPECT_GT(ring.blue(), 150);
    EXPECT_LT(ring.green(), 100);
    LiveColorStripView custom({annotation::colors::all.begin(), annotation::colors::all.end()},
                              {0.5, 0.5, 0.5, 1});
    custom.setPalette(view.palette());
    QImage image(custom.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    custom.render(&image, {}, {}, QWidget::DrawChildren);
    for (int index = 0; index < 6; ++index) {
        const QPoint onRing(11 + 24 * index, 13);
        EXPECT_LT(image.pixelColor(onRing).alpha(), 60) << index;
    }
}

TEST_F(LiveColorStripViewTest, ArrowKeysAndReturnPickFromTheKeyboard)
{
    LiveColorStripView blueFirst({annotation::colors::all.begin(), annotation::colors::all.end()},
                                 annotation::colors::blue);
    blueFirst.onPick = view.onPick;
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&blueFirst, &focus);
    // Keyed from the menu, the current colour is where the keys start.
    EXPECT_EQ(blueFirst.hovered(), 3);
    QTest::keyClick(&blueFirst, Qt::Key_Right);
    QTest::keyClick(&blueFirst, Qt::Key_Right);
    QTest::keyClick(&blueFirst, Qt::Key_Right);
    EXPECT_EQ(blueFirst.hovered(), 5);
    QTest::keyClick(&blueFirst, Qt::Key_Left);
    QTest::keyClick(&blueFirst, Qt::Key_Return);
    EXPECT_EQ(picked, std::vector{annotation::colors::white});
}

} // namespace tulvo::live_menu_presenter_testing
