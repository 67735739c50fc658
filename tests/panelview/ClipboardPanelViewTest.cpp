#include "ChromeFixture.h"
#include "core/CommandRegistry.h"
#include "interfacesettings/LookSettings.h"
#include "panel/CategoryEditing.h"
#include "panel/DragOut.h"
#include "panel/PanelCategories.h"
#include "panel/PanelCommands.h"
#include "panelview/BarCategoryTabs.h"
#include "panelview/BarPanelView.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/DragPreviewMorpher.h"
#include "panelview/InlineCategoryCreator.h"
#include "panelview/MultiSelectionBar.h"
#include "panelview/PanelBottomOverlays.h"
#include "panelview/PanelChromeMenu.h"
#include "panelview/PanelTopBar.h"
#include "panelview/PreviewBody.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewColumn.h"
#include "previews/ColorPreviewPane.h"
#include "previews/LargeTextPreview.h"
#include "previews/LinkPreview.h"

#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::chrome_testing {

namespace chrome_view_test {

// Long enough for any animation of the panel; only reached when something is wrong.
constexpr int kDeadlineMs = 5000;

// A mouse event at a point of the screen (where the widget is now).
void sendMouseAt(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons)
{
    sendMouseAt(widget, type, widget->mapToGlobal(local), buttons);
}

} // namespace chrome_view_test

using namespace chrome_view_test;

class ClipboardPanelViewTest : public ChromeFixture {
protected:
    PanelTopBar& bar() { return *view->topBar(); }
    CategoryTabsSection& tabs() { return *bar().tabs(); }
    MultiSelectionBar& selectionBar() { return *view->overlays()->bar(); }
    QLineEdit& search() { return *view->searchField()->lineEdit(); }

    void waitForOverlays()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* overlays = view->overlays();
                return !overlays->isAnimating() && overlays->bar()->isVisible() == overlays->barShown() &&
                       overlays->toast()->isVisible() == overlays->toastShown();
            },
            kDeadlineMs));
    }
    // Distance from the capsule's bottom edge to the panel's.
    double barInset()
    {
        const QRectF capsule = selectionBar().capsuleRect().translated(selectionBar().pos());
        return view->height() - capsule.bottom();
    }
    double toastInset() { return view->height() - view->overlays()->toast()->geometry().bottom() - 1; }
};

TEST_F(ClipboardPanelViewTest, TopBarIsOneRowWithThePreviewAndTwoWithout)
{
    makeView({}, {800, 480});
    const QRect field = view->searchField()->geometry();
    EXPECT_EQ(bar().arrangement(), panel_layout::TopBarArrangement::oneRow);
    EXPECT_EQ(field.width(), 170);
    EXPECT_EQ(field.height(), 32);
    EXPECT_EQ(bar().height(), 44);
    EXPECT_EQ(tabs().geometry().left(), field.right() + 1 + 12);
    EXPECT_EQ(bar().settingsButton()->geometry().right(), 800 - 10 - 1);

    changeSettings([](PanelSettings& s) { s.previewVisible = false; });
    EXPECT_EQ(bar().arrangement(), panel_layout::TopBarArrangement::twoRows);
    const QRect wide = view->searchField()->geometry();
    EXPECT_EQ(wide.width(), 800 - 20);
    EXPECT_GT(wide.top(), tabs().geometry().bottom());
    EXPECT_EQ(bar().height(), 6 + 32 + 8 + 32 + 6);
    // The list now takes the whole width, below the bar and its divider row.
    EXPECT_EQ(view->listPane()->geometry(),
              QRect(0, bar().height() + 1 + 5, 800, 480 - bar().height() - 1 - 10));
    EXPECT_FALSE(view->previewPane()->isVisible());
    EXPECT_FALSE(view->divider()->isVisible());
    EXPECT_EQ(view->minimumSize(), QSize(200, 300));
}

TEST_F(ClipboardPanelViewTest, TypingWritesTheQueryAndShowsTheRing)
{
    makeView();
    EXPECT_FALSE(view->searchField()->ringShown());
    QTest::keyClicks(&search(), QStringLiteral("a"));
    EXPECT_EQ(model->query(), QStringLiteral("a"));
    EXPECT_TRUE(view->searchField()->ringShown());
    QTest::keyClick(&search(), Qt::Key_Backspace);
    EXPECT_EQ(model->query(), QString());
    EXPECT_FALSE(view->searchField()->ringShown());
    // A query written elsewhere shows in the field.
    model->setQuery(QStringLiteral("needle"));
    settle();
    EXPECT_EQ(search().text(), QStringLiteral("needle"));
    EXPECT_TRUE(view->searchField()->ringShown());
    EXPECT_EQ(search().placeholderText(), text("panel.search"));
}

TEST_F(ClipboardPanelViewTest, KeepOpenAndSettingsButtons)
{
    makeView();
    PanelIconButton& pin = *bar().pinButton();
    EXPECT_FALSE(pin.isSelected());
    EXPECT_EQ(pin.accessibleName(), text("panel.keepOpen"));
    QTest::mouseClick(&pin, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->isPinned());
    EXPECT_TRUE(pin.isSelected());
    EXPECT_EQ(pin.accessibleName(), text("panel.unpin"));
    QTest::mouseClick(&pin, Qt::LeftButton);
    settle();
    EXPECT_FALSE(model->isPinned());

    PanelIconButton& settings = *bar().settingsButton();
    EXPECT_EQ(settings.accessibleName(), text("settings.title"));
    QTest::mouseClick(&settings, Qt::LeftButton);
    settle();
    EXPECT_EQ(requests.settingsOpenings, std::vector<SettingsTarget>{SettingsTarget{}}) << "the general page";
    EXPECT_FALSE(settings.isSelected());
}

// Every way to the settings window is there only in a build with the page it leads to, and each one
// opens the window there: the gears on the general page, Manage… on the clipboard section's
// categories.
TEST_F(ClipboardPanelViewTest, SettingsControlsFollowTheBuildsFeatures)
{
    enum class Surface { topBarGear, barGear, chromeMenu, categoryTabMenu };
    const SettingsTarget general;
    const SettingsTarget categories{SettingsSection::clipboard, ClipboardSubTab::categories, std::nullopt,
                                    std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        Surface surface;
        // The feature that shows the control, and where it opens the window.
        Feature feature;
        SettingsTarget target;
    };
    const std::vector<Case> cases{
        {"the top bar's gear", Surface::topBarGear, Feature::settingsWindow, general},
        {"the bar's gear", Surface::barGear, Feature::settingsWindow, general},
        {"Manage… of the panel's menu", Surface::chromeMenu, Feature::clipboardSettings, categories},
        {"Manage… of a category tab's menu", Surface::categoryTabMenu, Feature::clipboardSettings,
         categories},
    };
    struct Build {
        const char* name;
        std::vector<Feature> removed;
    };
    const std::vector<Build> builds{
        {"", {}},
        {", without the categories page", {Feature::clipboardSettings}},
        {", without a settings window", {Feature::settingsWindow, Feature::clipboardSettings}},
    };
    const auto manageIn = [&](QMenu& menu) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == text("category.menu.manage")) return action;
        return nullptr;
    };
    for (const Case& c : cases) {
        for (const Build& build : builds) {
            SCOPED_TRACE(std::string(c.name) + build.name);
            view.reset();
            model.reset();
            features = FakePanelRequests::allFeatures();
            for (Feature removed : build.removed)
                features.remove(removed);
            const bool present = features.has(c.feature);
            makeView([&](PanelSettings& settings) {
                settings.panelDisplayMode =
                    c.surface == Surface::barGear ? PanelDisplayMode::bottomBar : PanelDisplayMode::window;
            });
            requests.settingsOpenings.clear();
            switch (c.surface) {
            case Surface::topBarGear:
            case Surface::barGear: {
                PanelIconButton* gear = c.surface == Surface::topBarGear ? view->topBar()->settingsButton()
                                                                         : view->barPanel()->settingsButton();
                ASSERT_NE(gear, nullptr);
                EXPECT_EQ(!gear->isHidden(), present);
                if (present) QTest::mouseClick(gear, Qt::LeftButton);
                break;
            }
            case Surface::chromeMenu: {
                QMenu menu;
                panel_chrome_menu::fill(menu, *model, PanelTheme());
                QAction* manage = manageIn(menu);
                EXPECT_EQ(manage != nullptr, present);
                if (manage) manage->trigger();
                break;
            }
            case Surface::categoryTabMenu: {
                QWidget host;
                std::unique_ptr<QMenu> menu(
                    CategoryTabMenu::make(*model, texts.get(), model->settings().categories[0],
                                          CategoryTabMenu::AttributeStyle::icons, PanelTheme(), &host));
                QAction* manage = menu->findChild<QAction*>(QStringLiteral("manage"));
                EXPECT_EQ(manage != nullptr, present);
                if (manage) manage->trigger();
                break;
            }
            }
            settle();
            EXPECT_EQ(requests.settingsOpenings,
                      present ? std::vector<SettingsTarget>{c.target} : std::vector<SettingsTarget>{});
        }
    }
}

TEST_F(ClipboardPanelViewTest, PillsSelectTheirCategory)
{
    makeView();
    const auto visible = PanelCategories::visibleCategories(model->settings().categories);
    ASSERT_GE(visible.size(), 2u);
    CategoryTabBar& row = *tabs().tabBar();
    ASSERT_EQ(row.order().size(), visible.size());
    EXPECT_EQ(row.order().front().id, QStringLiteral("all"));
    EXPECT_EQ(model->selectedCategoryID(), QStringLiteral("all"));
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.pillRect(1).center().toPoint());
    settle();
    EXPECT_EQ(model->selectedCategoryID(), visible[1].id);
}

TEST_F(ClipboardPanelViewTest, AddButtonLeavesTheStripWhenTabsOverflowAndComesBackWithRoom)
{
    makeView({}, {1200, 480});
    CategoryTabsSection& section = tabs();
    const QWidget* strip = section.strip()->widget();
    ASSERT_FALSE(section.overflowing());
    // Inside the strip, 8 pt after the last tab.
    EXPECT_EQ(section.addButton()->parentWidget(), strip);
    EXPECT_EQ(section.addButton()->x(), section.tabBar()->geometry().right() + 1 + 8);

    const int content = qRound(section.tabsContentWidth());
    section.resize(content + 33, section.height());
    EXPECT_TRUE(section.overflowing());
    EXPECT_EQ(section.addButton()->parentWidget(), &section);
    EXPECT_EQ(section.strip()->width(), content + 33 - 34);
    // Room for the button beside the tabs in the full width is not enough: the narrowed strip decides.
    section.resize(content + 60, section.height());
    EXPECT_TRUE(section.overflowing());
    section.resize(content + 68, section.height());
    EXPECT_FALSE(section.overflowing());
    EXPECT_EQ(section.addButton()->parentWidget(), strip);
}

TEST_F(ClipboardPanelViewTest, AddButtonOpensTheCreatorWhichMakesACategory)
{
    makeView({}, {1200, 480});
    const std::size_t before = tabs().tabBar()->order().size();
    QTest::mouseClick(tabs().addButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(tabs().creator(), nullptr);
    EXPECT_FALSE(tabs().addButton()->isVisible());
    EXPECT_TRUE(model->hasInlineTextSession());
    QTest::keyClicks(tabs().creator()->field(), QStringLiteral("Work"));
    QTest::keyClick(tabs().creator()->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(tabs().creator(), nullptr);
    EXPECT_TRUE(tabs().addButton()->isVisible());
    ASSERT_EQ(tabs().tabBar()->order().size(), before + 1);
    EXPECT_EQ(tabs().tabBar()->order().back().name, QStringLiteral("Work"));
}

TEST_F(ClipboardPanelViewTest, CreatorPublishesItsFrameAndEndsOnTheCommitRequest)
{
    makeView({}, {1200, 480});
    const std::size_t before = tabs().tabBar()->order().size();
    QTest::mouseClick(tabs().addButton(), Qt::LeftButton);
    settle();
    InlineCategoryCreator* creator = tabs().creator();
    ASSERT_NE(creator, nullptr);
    // The frame the panel's click handling compares clicks with, in the window's coordinates.
    EXPECT_EQ(model->state().categories.categoryEditorFrame,
              QRectF(creator->mapTo(view.get(), QPoint(0, 0)), QSizeF(creator->size())));

    // A click elsewhere with nothing typed drops the prompt.
    model->categoryEditing().requestCategoryEditorCommit();
    settle();
    EXPECT_EQ(tabs().creator(), nullptr);
    EXPECT_FALSE(model->state().categories.categoryCreatePrompt);
    EXPECT_EQ(tabs().tabBar()->order().size(), before);

    // With a name typed it makes the category.
    QTest::mouseClick(tabs().addButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(tabs().creator(), nullptr);
    QTest::keyClicks(tabs().creator()->field(), QStringLiteral("  Receipts "));
    model->categoryEditing().requestCategoryEditorCommit();
    settle();
    EXPECT_EQ(tabs().creator(), nullptr);
    ASSERT_EQ(tabs().tabBar()->order().size(), before + 1);
    EXPECT_EQ(tabs().tabBar()->order().back().name, QStringLiteral("Receipts"));
}

// Records what the drag's image window is told to show.
struct RecordingDragSurface final : DragPreviewSurface {
    void setPreview(const QImage&, const QSizeF& size) override { sizes.push_back(size); }
    std::vector<QSizeF> sizes;
};

TEST_F(ClipboardPanelViewTest, ClipsDraggedOverEitherTabRowShrinkTheDragImage)
{
    store->addTextClips(1, 3);
    makeView({}, {1200, 480});
    const FilterCategory manual =
        model->categoryEditing().createManualCategory(QStringLiteral("Work"), std::nullopt, "tag");
    model->selectCategory(QStringLiteral("all"));
    settle();
    model->prepareDragPayload(model->items().front());
    model->dragOut().beginDragOut();
    settle();
    QImage image(QSize(300, 150), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);

    const auto hoverManualPill = [&](QWidget& row, QPointF at) {
        QMimeData data;
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &enter);
        clock->advance(DragPreviewMorpher::kSettleSeconds);
        settle();
        EXPECT_TRUE(view->dragMorpher().isShrunken());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&row, &leave);
        clock->advance(DragPreviewMorpher::kSettleSeconds);
        settle();
        EXPECT_FALSE(view->dragMorpher().isShrunken());
    };
    const auto indexOf = [&](const std::vector<FilterCategory>& order) {
        return static_cast<int>(std::ranges::find(order, manual.id, &FilterCategory::id) - order.begin());
    };

    auto surface = std::make_shared<RecordingDragSurface>();
    view->dragMorpher().begin(surface, image);
    CategoryTabBar& window = *tabs().tabBar();
    hoverManualPill(window, window.pillRect(indexOf(window.order())).center());
    BarCategoryTabs& strip = *view->barView()->categoryTabs();
    strip.resize(strip.sizeHint());
    hoverManualPill(strip, strip.pillRect(indexOf(strip.order())).center());
    // Shrunk and grown back twice: once per row.
    ASSERT_EQ(surface->sizes.size(), 4u);
    EXPECT_EQ(surface->sizes[0], QSizeF(44, 22));
    EXPECT_EQ(surface->sizes[3], QSizeF(300, 150));
    view->dragMorpher().end();
    model->dragOut().endDragOut(false);
    settle();
}

TEST_F(ClipboardPanelViewTest, PreviewShowsTheSelectedClipInTheViewOfItsKindAboveTheStrip)
{
    struct Case {
        ClipKind kind;
        QString text;
        const char* view;
    };
    const std::vector<Case> cases = {
        {ClipKind::text, QStringLiteral("int main() { return 0; }"), "tulvo::LargeTextPreview"},
        {ClipKind::color, QStringLiteral("#FF8800"), "tulvo::ColorPreviewPane"},
        {ClipKind::link, QStringLiteral("https://example.com/page"), "tulvo::LinkDetailPreview"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ClipItem clip;
        clip.id = static_cast<ClipID>(i + 1);
        clip.kind = cases[i].kind;
        clip.preview = cases[i].text;
        clip.plainText = cases[i].text;
        clip.contentHash = QStringLiteral("hash-%1").arg(clip.id);
        clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1000.0 + static_cast<double>(clip.id);
        store->add(clip);
    }
    makeView({}, {900, 520});
    PreviewPane& pane = *view->findChild<PreviewPane*>();
    ASSERT_NE(pane.body(), nullptr);
    ASSERT_NE(pane.bottomBar(), nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].view);
        model->navigation().selectFromPointer(
            *std::ranges::find(model->items(), static_cast<ClipID>(i + 1), &ClipItem::id));
        settle();
        QWidget* content = pane.body()->contentView();
        ASSERT_NE(content, nullptr);
        EXPECT_STREQ(content->metaObject()->className(), cases[i].view);
        EXPECT_TRUE(content->isVisibleTo(view.get()));
        EXPECT_TRUE(pane.bottomBar()->isVisibleTo(view.get()));
        // The content sits above the strip, which runs along the pane's foot.
        EXPECT_LE(pane.body()->geometry().bottom(), pane.bottomBar()->geometry().top());
        EXPECT_EQ(pane.bottomBar()->geometry().bottom(), pane.rect().bottom());
        if (qEnvironmentVariableIsSet("TULVO_RENDER_DIR"))
            view->grab().save(
                QStringLiteral("%1/preview-%2.png").arg(qEnvironmentVariable("TULVO_RENDER_DIR")).arg(i));
    }
}

// The strip's pin and annotate buttons are the panel's pin and annotate commands: without the
// command there is no button.
TEST_F(ClipboardPanelViewTest, ThePreviewStripsPinAndAnnotateButtonsComeWithTheirCommands)
{
    ClipItem clip;
    clip.id = 1;
    clip.kind = ClipKind::image;
    clip.preview = QStringLiteral("Image");
    clip.contentHash = QStringLiteral("hash-1");
    clip.createdAt = clip.updatedAt = clip.lastUsedAt = 1001.0;
    store->add(clip);
    struct Build {
        const char* name;
        FeatureSet features;
    };
    const Build builds[] = {
        {"every feature", FakePanelRequests::allFeatures()},
        {"without pinning", FakePanelRequests::allFeaturesWithout(Feature::pinning)},
        {"without the editor", FakePanelRequests::allFeaturesWithout(Feature::annotation)},
    };
    for (const Build& build : builds) {
        SCOPED_TRACE(build.name);
        view.reset();
        model.reset();
        features = build.features;
        makeView({}, {900, 520});
        model->navigation().selectFromPointer(model->items().front());
        settle();
        const PreviewBottomBar& bar = *view->findChild<PreviewPane*>()->bottomBar();
        ASSERT_EQ(bar.clip()->id, clip.id);
        const CommandRegistry& registry = model->commands().registry();
        EXPECT_EQ(registry.contains(panel_command::pin), features.has(Feature::pinning));
        EXPECT_EQ(registry.contains(panel_command::annotate), features.has(Feature::annotation));
        EXPECT_EQ(bar.button(PreviewBarButtonRole::pin) != nullptr, registry.contains(panel_command::pin));
        EXPECT_EQ(bar.button(PreviewBarButtonRole::annotate) != nullptr,
                  registry.contains(panel_command::annotate));
    }
}

TEST_F(ClipboardPanelViewTest, DividerDragIsMeasuredFromTheWidthAtItsStart)
{
    makeView({}, {900, 480});
    ASSERT_EQ(model->settings().listWidth, 340);
    ListPreviewDivider* divider = view->divider();
    EXPECT_EQ(divider->geometry().center().x(), 340);
    // The handle follows the boundary while it is dragged; the pointer's screen positions do not.
    const QPointF grab = divider->mapToGlobal(QPointF(4, 100));
    sendMouseAt(divider, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    const auto dragTo = [&](double dx) {
        sendMouseAt(divider, QEvent::MouseMove, grab + QPointF(dx, 0), Qt::LeftButton);
        settle();
        return model->settings().listWidth;
    };
    EXPECT_EQ(dragTo(300), 520);
    EXPECT_EQ(dragTo(200), 520);
    EXPECT_EQ(dragTo(100), 440);
    sendMouseAt(divider, QEvent::MouseButtonRelease, grab + QPointF(100, 0), Qt::NoButton);
    EXPECT_EQ(view->listPane()->width(), 440);
    EXPECT_EQ(view->previewPane()->geometry().left(), 440);
    EXPECT_EQ(view->previewPane()->geometry().right(), 899);
    EXPECT_EQ(divider->geometry().center().x(), 440);
    // A second drag starts from the stored width.
    sendMouseAt(divider, QEvent::MouseButtonPress, grab + QPointF(100, 0), Qt::LeftButton);
    EXPECT_EQ(dragTo(70), 410);
    sendMouseAt(divider, QEvent::MouseButtonRelease, grab + QPointF(70, 0), Qt::NoButton);
    EXPECT_FALSE(view->divider()->isHovering());
}

TEST_F(ClipboardPanelViewTest, DividerShowsItsBarOnlyWhileHovered)
{
    makeView();
    ListPreviewDivider* divider = view->divider();
    EXPECT_EQ(divider->width(), 9);
    EXPECT_EQ(divider->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_FALSE(divider->isHovering());
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), divider->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(divider, &enter);
    EXPECT_TRUE(divider->isHovering());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(divider, &leave);
    EXPECT_FALSE(divider->isHovering());
}

TEST_F(ClipboardPanelViewTest, UpDownHandleReportsUpwardsAsPositive)
{
    makeView();
    PaneResizeHandle handle(PaneResizeAxis::upDown);
    handle.resize(200, 9);
    std::vector<double> reported;
    int ended = 0;
    handle.onChanged = [&](double distance) { reported.push_back(distance); };
    handle.onEnded = [&] { ++ended; };
    sendMouse(&handle, QEvent::MouseButtonPress, {50, 4}, Qt::LeftButton);
    sendMouse(&handle, QEvent::MouseMove, {50, -26}, Qt::LeftButton);
    sendMouse(&handle, QEvent::MouseMove, {50, 14}, Qt::LeftButton);
    // Released far outside the handle: still one end.
    sendMouse(&handle, QEvent::MouseButtonRelease, {50, 400}, Qt::NoButton);
    EXPECT_EQ(reported, (std::vector<double>{30, -10}));
    EXPECT_EQ(ended, 1);
}

TEST_F(ClipboardPanelViewTest, PreviewShowsTheEmptyStateOnlyWithoutClips)
{
    makeView();
    EXPECT_TRUE(view->previewPane()->showsEmptyState());
    store->addTextClips(1, 3);
    settle();
    EXPECT_FALSE(view->previewPane()->showsEmptyState());
}

TEST_F(ClipboardPanelViewTest, SearchKeepsTheFocusUnlessAnInlineEditorIsOpen)
{
    store->addTextClips(1, 4);
    makeView();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), kDeadlineMs));
    view->focusSearch();
    EXPECT_TRUE(view->searchFocused());

    // Another widget of the panel takes the focus; a new selection brings it back.
    auto* other = new QLineEdit(view.get());
    other->show();
    other->setFocus();
    ASSERT_FALSE(view->searchFocused());
    model->navigation().moveSelection(1, false);
    settle();
    EXPECT_TRUE(view->searchFocused());

    // So does the view model's request, without a selection change.
    other->setFocus();
    model->navigation().requestSearchFocus();
    settle();
    EXPECT_TRUE(view->searchFocused());

    // While a title is being edited, a selection change leaves the focus with the editor.
    model->clipEditing().setRenamingItemID(model->items().front().id);
    settle();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(view->searchFocused());
    model->navigation().moveSelection(1, false);
    settle();
    EXPECT_FALSE(view->searchFocused());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    model->clipEditing().setRenamingItemID(std::nullopt);
    model->navigation().moveSelection(1, false);
    settle();
    EXPECT_TRUE(view->searchFocused());
}

TEST_F(ClipboardPanelViewTest, ThemeFollowsAppearanceAccentAndDesktop)
{
    storedLook = LookSettings{.appearanceMode = AppearanceMode::light, .accentColor = AccentColor::amber};
    makeView();
    view->setSystemDark(true);
    EXPECT_FALSE(view->theme().isDark());
    EXPECT_EQ(view->theme().accentColor(), AccentColor::amber);
    changeRecord<LookSettings>([](LookSettings& s) { s.appearanceMode = AppearanceMode::system; });
    EXPECT_TRUE(view->theme().isDark());
    view->setSystemDark(false);
    EXPECT_FALSE(view->theme().isDark());
    changeRecord<LookSettings>([](LookSettings& s) { s.appearanceMode = AppearanceMode::dark; });
    EXPECT_TRUE(view->theme().isDark());
    // The panel's background is the theme's.
    const QImage image = view->grab().toImage();
    EXPECT_EQ(image.pixelColor(view->width() - 5, view->height() - 5).rgb(),
              view->theme().background().rgb());
}

TEST_F(ClipboardPanelViewTest, MultiSelectionBarComesWithTheSecondClip)
{
    store->addTextClips(1, 5);
    makeView();
    const auto ids = [&](std::size_t count) {
        std::vector<ClipID> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(model->items().at(i).id);
        return list;
    };
    model->selectionRules().setMultiSelectionOrder(ids(1));
    settle();
    EXPECT_FALSE(view->overlays()->barShown());
    EXPECT_FALSE(selectionBar().isVisible());

    model->selectionRules().setMultiSelectionOrder(ids(3));
    settle();
    EXPECT_TRUE(view->overlays()->barShown());
    waitForOverlays();
    EXPECT_TRUE(selectionBar().isVisible());
    EXPECT_EQ(selectionBar().countText(), texts->text(QStringLiteral("panel.multiSelect.count"), 3LL));
    EXPECT_EQ(selectionBar().capsuleRect().height(), 32);
    EXPECT_DOUBLE_EQ(barInset(), 64);
    // Over the list column, whose clips it acts on.
    EXPECT_NEAR(selectionBar().geometry().center().x(), view->listPane()->geometry().center().x(), 1);
    EXPECT_EQ(selectionBar().actions().front(), panel_command::pasteAll.toString());
    EXPECT_EQ(selectionBar().actions().back(), panel_command::clearSelection.toString());

    // The capsule's width changes only with the number of digits.
    const int width3 = selectionBar().width();
    model->selectionRules().setMultiSelectionOrder(ids(4));
    settle();
    EXPECT_EQ(selectionBar().width(), width3);

    // The pointer over the capsule is announced, and forgotten when the capsule goes.
    const QPointF inside = selectionBar().capsuleRect().center();
    sendMouse(&selectionBar(), QEvent::MouseMove, inside, Qt::NoButton);
    EXPECT_TRUE(model->state().selection.pointerOverSelectionBar);
    EXPECT_EQ(selectionBar().cursor().shape(), Qt::ArrowCursor);

    // A click in the clear button's corner, outside its circle, does nothing; inside it clears.
    const QRectF clear = selectionBar().actionRect(panel_command::clearSelection);
    QTest::mouseClick(&selectionBar(), Qt::LeftButton, {}, clear.topLeft().toPoint() + QPoint(1, 1));
    settle();
    EXPECT_EQ(model->selection().multiSelectionOrder.size(), 4u);
    QTest::mouseClick(&selectionBar(), Qt::LeftButton, {}, clear.center().toPoint());
    settle();
    EXPECT_TRUE(model->selection().multiSelectionOrder.empty());
    EXPECT_FALSE(view->overlays()->barShown());
    waitForOverlays();
    EXPECT_FALSE(selectionBar().isVisible());
    EXPECT_FALSE(model->state().selection.pointerOverSelectionBar);
}

TEST_F(ClipboardPanelViewTest, ToastSitsAboveTheBarWhileItShows)
{
    store->addTextClips(1, 3);
    makeView();
    model->showToast(QStringLiteral("Copied"));
    settle();
    waitForOverlays();
    ASSERT_TRUE(view->overlays()->toast()->isVisible());
    EXPECT_EQ(view->overlays()->toast()->text(), QStringLiteral("Copied"));
    EXPECT_DOUBLE_EQ(toastInset(), 64);

    model->selectionRules().setMultiSelectionOrder({model->items()[0].id, model->items()[1].id});
    settle();
    waitForOverlays();
    EXPECT_DOUBLE_EQ(toastInset(), 104);
    EXPECT_DOUBLE_EQ(barInset(), 64);

    changeSettings([](PanelSettings& s) { s.previewVisible = false; });
    waitForOverlays();
    EXPECT_DOUBLE_EQ(toastInset(), 58);
    EXPECT_DOUBLE_EQ(barInset(), 18);
}

} // namespace tulvo::chrome_testing
