#include "panelview/PreviewMoreMenu.h"
#include "core/CommandRegistry.h"
#include "core/UTI.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelCommands.h"
#include "panel/PanelFeatureFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace {

// "title [shortcut] symbol" per item, "-" per separator.
std::vector<std::string> describe(const std::vector<ClipMenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::separator) {
            lines.emplace_back("-");
            continue;
        }
        QString line = entry.title.isEmpty() ? entry.titleKey : entry.title;
        if (!entry.shortcut.isEmpty())
            line += QStringLiteral(" [%1]").arg(entry.shortcut.toString(QKeySequence::PortableText));
        line += u' ' + entry.symbol;
        if (!entry.enabled) line += QStringLiteral(" off");
        lines.push_back(line.toStdString());
    }
    return lines;
}

void sendEnter(QWidget& widget)
{
    QEnterEvent enter(QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)), widget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&widget, &enter);
}

// The pointer moving onto the widget: the entry, then the move that brought it.
void movePointerOnto(QWidget& widget)
{
    sendEnter(widget);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 5), widget.mapToGlobal(QPointF(6, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

void sendLeave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

} // namespace

TEST(PreviewHoverMenuButtonTest, ThePointerMayCrossTheGapBetweenButtonAndMenu)
{
    const QRect button(100, 200, 26, 26);
    const QRect menu(20, 100, 106, 96); // its lower edge 4 points above the button
    struct Case {
        QPoint pointer;
        bool inside;
    };
    const std::vector<Case> cases{
        {{110, 210}, true},  // on the button
        {{110, 198}, true},  // in the gap
        {{50, 150}, true},   // on the menu
        {{96, 210}, true},   // 4 points left of the button
        {{95, 210}, false},  // 5 points left of it
        {{129, 229}, true},  // the last point of the button's grown corner
        {{130, 229}, false}, // just past it
        {{16, 150}, true},   // 4 points left of the menu
        {{15, 150}, false},  {{60, 40}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewHoverMenuButton::pointerInside(c.pointer, button, {menu}), c.inside)
            << c.pointer.x() << "," << c.pointer.y();
    EXPECT_FALSE(PreviewHoverMenuButton::pointerInside({110, 210}, QRect(), {}))
        << "a button that is not on screen has no area";

    // The menu's right edge lines up with the button's, its lower edge 4 points above the button.
    const QPoint at = PreviewHoverMenuButton::menuPosition(button, QSize(106, 96));
    EXPECT_EQ(at, QPoint(20, 100));
    EXPECT_EQ(QRect(at, QSize(106, 96)).bottom() + 1 + PreviewHoverMenuButton::kMenuGap, button.top());
}

TEST(PreviewHoverMenuButtonTest, ColoursFollowTheAppearance)
{
    const PanelTheme light(false);
    const PanelTheme dark(true);
    EXPECT_EQ(PreviewHoverMenuButton::hoverFill(light, false), QColor(Qt::transparent));
    EXPECT_EQ(PreviewHoverMenuButton::hoverFill(light, true), light.backgroundSecondary());
    QColor white(Qt::white);
    white.setAlphaF(0.08);
    EXPECT_EQ(PreviewHoverMenuButton::hoverFill(dark, true), white);
    EXPECT_EQ(PreviewHoverMenuButton::glyphColor(dark, true), dark.fgPrimary());
    EXPECT_EQ(PreviewHoverMenuButton::glyphColor(dark, false), dark.fgSecondary());
}

class PreviewMoreMenuTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        store->addTextClips(1, 3);
        makeModel();
        button = std::make_unique<PreviewMoreMenu>(*model, mainQueue);
        button->setPointerPosition([this] { return pointer; });
        button->show();
    }
    void TearDown() override
    {
        button.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void select(ClipID id)
    {
        for (const ClipItem& listed : state().list.items)
            if (listed.id == id) {
                model->navigation().selectFromPointer(listed);
                button->setClip(listed);
            }
    }
    QAction* actionTitled(const QString& title) const
    {
        if (!button->currentMenu()) return nullptr;
        for (QAction* action : button->currentMenu()->actions())
            if (action->text() == title) return action;
        return nullptr;
    }
    QPoint buttonCentre() const { return button->mapToGlobal(button->rect().center()); }

    std::unique_ptr<PreviewMoreMenu> button;
    QPoint pointer;
};

TEST_F(PreviewMoreMenuTest, ThePointerMovingOnOpensOneMenuThatClosesOnceThePointerHasLeftBoth)
{
    select(2);
    pointer = buttonCentre();
    movePointerOnto(*button);
    ASSERT_TRUE(button->isMenuOpen());
    QMenu* menu = button->currentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(button->isHovered());
    EXPECT_NE(actionTitled(u"menu.saveToFile"_qs), nullptr);

    // Moving on again, or clicking, while it is open builds no second menu.
    movePointerOnto(*button);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_EQ(button->currentMenu(), menu);

    // Leaving the button for the menu keeps it open across checks.
    sendLeave(*button);
    EXPECT_TRUE(button->isMenuOpen()) << "leaving while open changes nothing";
    pointer = menu->geometry().center();
    clock->advance(0.05);
    clock->advance(0.05);
    EXPECT_TRUE(button->isMenuOpen());
    EXPECT_TRUE(menu->isVisible());

    // Away from both, the next check closes it and the button goes back to idle.
    pointer = buttonCentre() + QPoint(400, 400);
    clock->advance(0.05);
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_FALSE(button->isHovered());
    EXPECT_EQ(button->currentMenu(), nullptr);
}

TEST_F(PreviewMoreMenuTest, AfterAnItemTheButtonIsIdleAndWaitsForTheNextEntry)
{
    select(2);
    pointer = buttonCentre();
    movePointerOnto(*button);
    QAction* paste = actionTitled(u"menu.pasteAsText"_qs);
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    button->currentMenu()->close();
    settle();
    ASSERT_EQ(requests.pasted().size(), 1u);
    EXPECT_EQ(requests.pasted()[0], std::make_pair(ClipID(2), true));
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_FALSE(button->isHovered()) << "idle although the pointer is still over it";

    // The pointer is still over the button: its moves after the menu's closing open nothing.
    movePointerOnto(*button);
    EXPECT_FALSE(button->isMenuOpen());
    sendLeave(*button);
    movePointerOnto(*button);
    EXPECT_TRUE(button->isMenuOpen()) << "leaving and coming back opens it again";
    button->currentMenu()->close();

    // A click opens it at once, too.
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(button->isMenuOpen());
    button->currentMenu()->close();
}

// The window system reports an entry also when the panel appears under a pointer that rests where
// the button is: that entry lights the button and opens nothing, the pointer's first move opens it.
TEST_F(PreviewMoreMenuTest, AnEntryWithoutAMoveOpensNothing)
{
    select(2);
    int menusMade = 0;
    button->setMenuFactory([&] {
        ++menusMade;
        return button->makeMenu();
    });
    pointer = buttonCentre();
    sendEnter(*button);
    clock->advance(0.05);
    EXPECT_EQ(menusMade, 0);
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_TRUE(button->isHovered());

    movePointerOnto(*button);
    EXPECT_EQ(menusMade, 1);
    EXPECT_TRUE(button->isMenuOpen());
    button->currentMenu()->close();
}

TEST_F(PreviewMoreMenuTest, ItemsActOnTheSelectedClip)
{
    store->setRepresentations(3, {{UTI::plainText, "three"}});
    select(3);
    PreviewMoreMenuModel::run(*model, panel_command::quickLook);
    EXPECT_EQ(requests.quickLookToggles, 1);

    PreviewMoreMenuModel::run(*model, panel_command::copy);
    settle();
    EXPECT_EQ(requests.clipboardWrites,
              (std::vector<std::vector<Representation>>{{{UTI::plainText, QByteArray("three")}}}));

    PreviewMoreMenuModel::run(*model, panel_command::editAbbreviation);
    EXPECT_EQ(state().editing.abbreviationEditingItemID, std::optional<ClipID>(3));

    PreviewMoreMenuModel::run(*model, panel_command::deleteClips);
    settle();
    EXPECT_EQ(itemIDs(), (std::vector<ClipID>{2, 1}));
    EXPECT_TRUE(model->canUndoDelete());
}

class PreviewMoreMenuOverNothingTest : public PanelFeatureFixture {};

TEST_F(PreviewMoreMenuOverNothingTest, WithNothingSelectedCopyAndTheAbbreviationDoNothing)
{
    makeModel();
    ASSERT_FALSE(model->selected());
    PreviewMoreMenuModel::run(*model, panel_command::copy);
    PreviewMoreMenuModel::run(*model, panel_command::editAbbreviation);
    PreviewMoreMenuModel::run(*model, panel_command::save);
    settle();
    EXPECT_TRUE(requests.clipboardWrites.empty());
    EXPECT_EQ(state().editing.abbreviationEditingItemID, std::nullopt);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(PreviewMoreMenuOverNothingTest, ViewIsOfferedAndAsksOnlyInABuildWithThePreviewWindow)
{
    store->addTextClips(1, 1);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "with the preview window" : "without");
        features = FakePanelRequests::allFeatures();
        if (!present) features.remove(Feature::quickLook);
        makeModel();
        ASSERT_TRUE(model->selected());
        EXPECT_EQ(model->commands().registry().contains(panel_command::quickLook), present);
        const int before = requests.quickLookToggles;
        PreviewMoreMenuModel::run(*model, panel_command::quickLook);
        settle();
        EXPECT_EQ(requests.quickLookToggles, before + (present ? 1 : 0));
    }
}

TEST_F(PreviewMoreMenuTest, RendersInLightAndDark)
{
    select(2);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        button->setTheme(PanelTheme(dark));
        pointer = buttonCentre();
        movePointerOnto(*button);
        ASSERT_TRUE(button->isMenuOpen());
        const QString name = dark ? u"dark"_qs : u"light"_qs;
        EXPECT_TRUE(button->grab().toImage().save(folder + u"/preview-more-button-"_qs + name + u".png"_qs));
        QMenu* menu = button->currentMenu();
        menu->adjustSize();
        EXPECT_TRUE(menu->grab().toImage().save(folder + u"/preview-more-menu-"_qs + name + u".png"_qs));
        menu->close();
        sendLeave(*button);
    }
}

} // namespace tulvo::panel_testing

namespace tulvo::panel_testing {

TEST_F(PreviewMoreMenuOverNothingTest, ItemsWithAndWithoutTextExpansionAndThePreviewWindow)
{
    store->add(clip(1, ClipKind::text));
    struct Case {
        const char* name;
        FeatureSet features;
        std::vector<std::string> expected;
    };
    FeatureSet noExpansion = FakePanelRequests::allFeatures();
    noExpansion.remove(Feature::textExpansion);
    FeatureSet noViewer = FakePanelRequests::allFeatures();
    noViewer.remove(Feature::quickLook);
    const std::vector<std::string> rest{"menu.copy doc.on.doc",
                                        "menu.saveToFile [Ctrl+D] square.and.arrow.down",
                                        "menu.pasteAsText [Ctrl+Return] text.alignleft"};
    const auto with = [&](bool viewer, std::vector<std::string> tail) {
        std::vector<std::string> lines;
        if (viewer) lines.emplace_back("menu.view [Ctrl+I] eye");
        lines.insert(lines.end(), rest.begin(), rest.end());
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    const std::vector<Case> cases{
        {"every feature", FakePanelRequests::allFeatures(),
         with(true,
              {"-", "menu.setAbbreviation [Ctrl+K] keyboard", "-", "common.delete [Ctrl+Backspace] trash"})},
        {"no text expansion: no abbreviation item, no separator before it", noExpansion,
         with(true, {"-", "common.delete [Ctrl+Backspace] trash"})},
        {"no preview window: no View", noViewer,
         with(false,
              {"-", "menu.setAbbreviation [Ctrl+K] keyboard", "-", "common.delete [Ctrl+Backspace] trash"})},
    };
    for (const Case& c : cases) {
        features = c.features;
        makeModel();
        EXPECT_EQ(describe(PreviewMoreMenuModel::entries(model->commands().registry())), c.expected)
            << c.name;
    }
}

} // namespace tulvo::panel_testing
