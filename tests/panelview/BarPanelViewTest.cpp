#include "panelview/BarPanelView.h"
#include "ChromeFixture.h"
#include "interfacesettings/LanguageSettings.h"
#include "panelview/BarStripScrolling.h"
#include "panelview/ClipCardView.h"
#include "panelview/ClipListPane.h"
#include "panelview/InlineCategoryCreator.h"
#include "panelview/ListScrolling.h"
#include "panelview/PanelChromeMenu.h"
#include "panelview/PanelTopBar.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {
namespace bar_view_test {

constexpr int kDeadlineMs = 5000;

void sendMouseAt(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A wheel event on `widget`'s centre; whether something took it.
bool sendWheel(QWidget* widget, QPoint pixelDelta, QPoint angleDelta,
               Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    const QPointF local = QRectF(widget->rect()).center();
    QWheelEvent event(local, widget->mapToGlobal(local), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      phase, false);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

class BarPanelViewTest : public ChromeFixture {
protected:
    void makeBar(PanelDisplayMode mode = PanelDisplayMode::bottomBar, QSize size = {1200, 340})
    {
        makeView([mode](PanelSettings& settings) { settings.panelDisplayMode = mode; }, size);
    }
    BarPanelView& bar() { return *view->barPanel(); }
    BarCardStrip& strip() { return *bar().strip(); }
    double offset() { return strip().horizontalScrollBar()->value(); }
};

TEST_F(BarPanelViewTest, BarModesShowTheBarInsteadOfTheWindowLayout)
{
    makeBar();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_FALSE(view->topBar()->isVisible());
    EXPECT_FALSE(view->listPane()->isVisible());
    EXPECT_EQ(bar().geometry(), view->rect());
    EXPECT_TRUE(bar().searchField()->lineEdit()->hasFocus());

    changeSettings([](PanelSettings& settings) { settings.panelDisplayMode = PanelDisplayMode::window; });
    EXPECT_FALSE(bar().isVisible());
    EXPECT_TRUE(view->topBar()->isVisible());
    EXPECT_TRUE(view->listPane()->isVisible());

    changeSettings([](PanelSettings& settings) { settings.panelDisplayMode = PanelDisplayMode::topBar; });
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().edge(), BarEdge::top);
}

TEST_F(BarPanelViewTest, StripLaysOutSquareCardsInListOrderThenTheLoadMoreCard)
{
    store->addTextClips(1, 250);
    makeBar();
    const auto& items = model->items();
    ASSERT_TRUE(model->canLoadMore());
    const int count = static_cast<int>(items.size());
    const double card = strip().cardWidth();
    EXPECT_DOUBLE_EQ(card, strip().viewport()->height() - 36.0);
    ASSERT_NE(strip().cardAt(1), nullptr);
    EXPECT_EQ(strip().cardAt(1)->geometry(), QRectF(16 + card + 24, 12, card, card).toAlignedRect());
    EXPECT_EQ(strip().cardAt(1)->clip().id, items[1].id);
    EXPECT_FALSE(strip().showsEmptyState());

    // Only the cards near the visible part are made.
    EXPECT_LT(strip().cardCount(), 10);
    EXPECT_EQ(strip().cardAt(count - 1), nullptr);

    // After the last clip: the load-more card 120 wide, then the padding.
    ASSERT_NE(strip().loadMoreCard(), nullptr);
    const QRect loadMore = strip().loadMoreCard()->geometry();
    EXPECT_EQ(loadMore, QRectF(16 + count * (card + 24), 12, 120, card).toAlignedRect());
    EXPECT_EQ(strip().widget()->width(), loadMore.right() + 1 + 16);

    // Scrolling to the end makes the last cards, and their coming into view fetches the next page.
    strip().scroller().scrollTo(1e9);
    settle();
    EXPECT_EQ(model->items().size(), 250u);
    EXPECT_FALSE(model->canLoadMore());
    EXPECT_EQ(strip().loadMoreCard(), nullptr);
    EXPECT_EQ(strip().cardAt(0), nullptr);
    EXPECT_LT(strip().cardCount(), 10);
    strip().scroller().scrollTo(1e9);
    settle();
    ASSERT_NE(strip().cardAt(249), nullptr);
    EXPECT_EQ(strip().widget()->width(), strip().cardAt(249)->geometry().right() + 1 + 16);

    // A low bar keeps the cards at their minimum width.
    strip().scroller().scrollTo(0);
    view->resize(1200, 51 + 160);
    settle();
    EXPECT_DOUBLE_EQ(strip().cardWidth(), 140);
    ASSERT_NE(strip().cardAt(0), nullptr);
    EXPECT_EQ(strip().cardAt(0)->width(), 140);
}

TEST_F(BarPanelViewTest, OnlyTheSelectedCardReportsItsFrame)
{
    store->addTextClips(1, 20);
    makeBar();
    const auto& items = model->items();
    model->selectionRules().setSelectedID(items[1].id);
    model->selectionRules().setMultiSelectionOrder({items[2].id, items[3].id});
    settle();
    const auto frame = strip().selectedCardFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->toAlignedRect(), strip().cardAt(1)->geometry());
    // In the visible part's coordinates.
    strip().scroller().scrollTo(100);
    EXPECT_EQ(strip().selectedCardFrame()->left(), strip().cardAt(1)->geometry().left() - 100);
}

TEST_F(BarPanelViewTest, CardAgesReadInTheInterfaceLanguage)
{
    store->addTextClips(1, 3);
    makeBar();
    ASSERT_NE(strip().cardAt(0), nullptr);
    const QString english = strip().cardAt(0)->timeText();
    changeRecord<LanguageSettings>([](LanguageSettings& settings) { settings.language = AppLanguage::de; });
    ASSERT_NE(strip().cardAt(0), nullptr);
    const QString german = strip().cardAt(0)->timeText();
    EXPECT_NE(german, english);
    EXPECT_TRUE(german.startsWith(QStringLiteral("vor "))) << german.toStdString();
}

TEST_F(BarPanelViewTest, EmptyListShowsOnlyTheEmptyState)
{
    makeBar();
    EXPECT_TRUE(strip().showsEmptyState());
    EXPECT_EQ(strip().cardCount(), 0);
    EXPECT_EQ(strip().loadMoreCard(), nullptr);
    // Nothing to scroll: the content is exactly as wide as the strip.
    EXPECT_EQ(strip().horizontalScrollBar()->maximum(), 0);
}

TEST_F(BarPanelViewTest, WheelOverTheStripScrollsSideways)
{
    store->addTextClips(1, 20);
    makeBar();
    QWidget* card = strip().cardAt(1);
    struct Case {
        const char* name;
        QPoint pixel;
        QPoint angle;
        Qt::ScrollPhase phase;
        double moved; // 0: the event is left alone
    };
    const Case cases[] = {
        {"line tick down", {}, {0, -120}, Qt::NoScrollPhase, 40},
        {"line tick up", {}, {0, 120}, Qt::NoScrollPhase, -40},
        {"precise delta", {0, -7}, {0, -56}, Qt::NoScrollPhase, 7},
        {"gesture", {0, -7}, {0, -56}, Qt::ScrollUpdate, 0},
        {"mostly sideways", {}, {120, -60}, Qt::NoScrollPhase, 0},
    };
    for (const Case& c : cases) {
        strip().scroller().scrollTo(400);
        const bool taken = sendWheel(card, c.pixel, c.angle, c.phase);
        if (c.moved != 0) {
            EXPECT_TRUE(taken) << c.name;
        }
        EXPECT_DOUBLE_EQ(offset(), 400 + c.moved) << c.name;
    }

    // Over the top bar, the wheel is not the strip's.
    strip().scroller().scrollTo(400);
    sendWheel(bar().searchField(), {}, {0, -120});
    EXPECT_DOUBLE_EQ(offset(), 400);

    // Once the bar is gone the monitor is too.
    changeSettings([](PanelSettings& settings) { settings.panelDisplayMode = PanelDisplayMode::window; });
    EXPECT_FALSE(strip().scroller().wheelMonitorInstalled());
}

TEST_F(BarPanelViewTest, PageRequestsScrollAndSelectTheCardAtTheVisibleEdge)
{
    store->addTextClips(1, 40);
    makeBar();
    // The pointer away from the strip, so that no card comes in under it and selects itself.
    QCursor::setPos(view->geometry().bottomRight() + QPoint(300, 300));
    const double visible = strip().viewport()->width();
    const double stride = strip().cardWidth() + 24;
    model->navigation().requestListScroll(ListScrollIntent::pageDown);
    settle();
    EXPECT_DOUBLE_EQ(offset(), std::round(visible * 0.9));
    const int last = static_cast<int>(std::floor((offset() + visible - 16) / stride)) - 1;
    EXPECT_EQ(model->selection().selectedID, model->items()[static_cast<std::size_t>(last)].id);
    EXPECT_FALSE(model->state().selection.selectionScrollAnchor);
    // The window layout's list, put aside, leaves the selection alone: once the clock has passed
    // every retry of its own page handling, that would have run.
    clock->advance(listscroll::kRetryDelaySeconds * (listscroll::kMaxRetries + 1));
    settle();
    EXPECT_EQ(model->selection().selectedID, model->items()[static_cast<std::size_t>(last)].id);

    model->navigation().requestListScroll(ListScrollIntent::pageDown);
    settle();
    model->navigation().requestListScroll(ListScrollIntent::pageUp);
    settle();
    const int first = static_cast<int>(std::ceil((offset() - 16) / stride - 0.001));
    EXPECT_EQ(model->selection().selectedID, model->items()[static_cast<std::size_t>(first)].id);

    model->navigation().requestListScroll(ListScrollIntent::toTop);
    settle();
    EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(BarPanelViewTest, RevealKeepsTheSelectedCardInViewWithAMargin)
{
    store->addTextClips(1, 40);
    makeBar();
    const auto& items = model->items();
    model->selectionRules().setSelectedID(items[12].id);
    model->selectionRules().reveal(ScrollAnchor::bottom, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip().scroller().animationTarget(); }, kDeadlineMs));
    const auto frame = strip().selectedCardFrame();
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->right(), strip().viewport()->width() - 64, 1);

    // A forced reveal of the first clip goes back to the start.
    model->selectionRules().setSelectedID(items[0].id);
    model->selectionRules().reveal(ScrollAnchor::top, true);
    settle();
    EXPECT_DOUBLE_EQ(offset(), 0);
}

TEST_F(BarPanelViewTest, CreateButtonGivesWayToTheCreatorOnlyForANewCategory)
{
    makeBar();
    PanelIconButton& create = *bar().createButton();
    EXPECT_EQ(create.accessibleName(), text("category.create.tooltip"));
    QTest::mouseClick(&create, Qt::LeftButton);
    settle();
    const auto& prompt = model->state().categories.categoryCreatePrompt;
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->editingCategoryID);
    EXPECT_TRUE(prompt->pendingItemIDs.empty());
    EXPECT_FALSE(create.isVisible());
    ASSERT_NE(bar().creator(), nullptr);
    EXPECT_EQ(bar().creator()->style(), InlineCategoryCreator::Style::color);
    EXPECT_EQ(bar().creator()->promptID(), prompt->id);
    // The window layout, put aside, makes no creator of its own that would commit too.
    EXPECT_EQ(view->topBar()->tabs()->creator(), nullptr);
    // Typing a name and Return makes the category; the button comes back.
    const auto before = model->settings().categories.size();
    QTest::keyClicks(bar().creator()->field(), QStringLiteral("Work"));
    QTest::keyClick(bar().creator()->field(), Qt::Key_Return);
    settle();
    ASSERT_EQ(model->settings().categories.size(), before + 1);
    EXPECT_TRUE(std::ranges::any_of(model->settings().categories, [](const FilterCategory& c) {
        return c.name == QStringLiteral("Work");
    }));
    EXPECT_FALSE(model->state().categories.categoryCreatePrompt);
    EXPECT_EQ(bar().creator(), nullptr);
    EXPECT_TRUE(create.isVisible());

    model->categoryEditing().requestEditCategory(model->settings().categories.front().id);
    settle();
    ASSERT_TRUE(model->state().categories.categoryCreatePrompt);
    EXPECT_TRUE(create.isVisible());
}

TEST_F(BarPanelViewTest, TheTopBarsEmptyPartsAreTheChromeMenusSurface)
{
    store->addTextClips(1, 3);
    makeBar();
    const auto surface = [&](QPoint point) {
        return panel_chrome_menu::isChromeSurface(view.get(), view->childAt(point));
    };
    EXPECT_TRUE(surface({40, 20}));
    EXPECT_FALSE(surface(strip().cardAt(0)->geometry().center() + strip().geometry().topLeft()));
    EXPECT_FALSE(surface(bar().searchField()->geometry().center()));
}

TEST_F(BarPanelViewTest, PinAndSettingsButtons)
{
    makeBar();
    PanelIconButton& pin = *bar().pinButton();
    EXPECT_EQ(pin.accessibleName(), text("panel.keepOpen"));
    QTest::mouseClick(&pin, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->isPinned());
    EXPECT_TRUE(pin.isSelected());
    EXPECT_EQ(pin.accessibleName(), text("panel.unpin"));
    QTest::mouseClick(bar().settingsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(requests.settingsOpenings, std::vector<SettingsTarget>{SettingsTarget{}}) << "the general page";
    // Both sit at the right end, the settings button last.
    EXPECT_EQ(bar().settingsButton()->geometry().right(), bar().width() - 12 - 1);
    EXPECT_LT(pin.geometry().right(), bar().settingsButton()->geometry().left());
}

struct HandleCase {
    const char* name;
    PanelDisplayMode mode;
    double dragBy; // downwards positive
    double height;
};

class BarHeightHandleTest : public BarPanelViewTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(BarHeightHandleTest, DragResizesWithinTheLimitsKeepingTheScreenEdge)
{
    const HandleCase& c = GetParam();
    makeBar(c.mode);
    const QRect screen = view->screen()->availableGeometry();
    const double maximum = std::min(560.0, screen.height() - 40.0);
    const bool bottom = c.mode == PanelDisplayMode::bottomBar;
    const QRect start(screen.left(), bottom ? screen.bottom() + 1 - 300 : screen.top(), screen.width(), 300);
    view->setGeometry(start);
    settle();
    BarHeightHandle* handle = bar().heightHandle();
    // The handle lies along the bar's inner edge.
    EXPECT_EQ(handle->geometry().top(), bottom ? 0 : bar().height() - 10);
    const QPointF from = handle->mapToGlobal(QRectF(handle->rect()).center());
    sendMouseAt(handle, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouseAt(handle, QEvent::MouseMove, from + QPointF(0, c.dragBy), Qt::LeftButton);
    sendMouseAt(handle, QEvent::MouseButtonRelease, from + QPointF(0, c.dragBy), Qt::NoButton);
    settle();
    const double expected = std::min(c.height, maximum);
    EXPECT_EQ(view->height(), expected) << c.name;
    const int screenEdge = bottom ? view->geometry().bottom() : view->geometry().top();
    EXPECT_EQ(screenEdge, bottom ? start.bottom() : start.top()) << c.name;
    EXPECT_DOUBLE_EQ(model->settings().barHeight, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BarHeightHandleTest,
    ::testing::Values(HandleCase{"bottom up", PanelDisplayMode::bottomBar, -50, 350},
                      HandleCase{"bottom down", PanelDisplayMode::bottomBar, 30, 270},
                      HandleCase{"bottom too low", PanelDisplayMode::bottomBar, 200, 240},
                      HandleCase{"bottom too high", PanelDisplayMode::bottomBar, -900, 560},
                      HandleCase{"top down", PanelDisplayMode::topBar, 50, 350},
                      HandleCase{"top up", PanelDisplayMode::topBar, -30, 270},
                      HandleCase{"top too high", PanelDisplayMode::topBar, 900, 560}));

} // namespace bar_view_test
} // namespace tulvo::chrome_testing
