#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsCloseButton.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageScroll.h"
#include "settingswindow/SettingsPages.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <set>

namespace tulvo {

class SettingsRootViewTest : public SettingsWindowFixture {
protected:
    SettingsRootViewTest()
    {
        root = std::make_unique<SettingsRootView>(windowDeps);
        registerSettingsPages(*root);
        root->resize(700, 580);
    }

    SettingsWindowDeps windowDeps = deps();
    std::unique_ptr<SettingsRootView> root;
};

TEST_F(SettingsRootViewTest, TabStepsThroughTheSidebarAndWraps)
{
    using S = SettingsSection;
    ASSERT_EQ(root->sidebarSections(), (std::vector{S::general, S::shortcuts, S::about}));
    root->navigator().setSelection(S::about);
    root->cycleSection(false);
    EXPECT_EQ(root->navigator().selection(), S::general);
    root->cycleSection(true);
    EXPECT_EQ(root->navigator().selection(), S::about);
    root->navigator().setSelection(S::privacy);
    root->cycleSection(true);
    EXPECT_EQ(root->navigator().selection(), S::general);
    // Every step went into the history.
    EXPECT_EQ(root->navigator().history().size(), 6u);
}

// Tab from the sections goes into the page shown, whichever page was made last, and Quit is the
// last stop: a user tabbing on from the sections must never land on Quit first.
TEST_F(SettingsRootViewTest, TabFromTheSectionsEntersThePageAndQuitComesLast)
{
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    auto* quit = root->findChild<QAbstractButton*>(QStringLiteral("settingsQuit"));
    ASSERT_NE(quit, nullptr);
    for (const SettingsSection section : {SettingsSection::general, SettingsSection::shortcuts}) {
        root->navigator().setSelection(section);
        QWidget* page = root->currentPage();
        ASSERT_NE(page, nullptr);
        root->sidebar()->setFocus();
        // Every stop after the sections is on the page, up to Quit.
        int pageStops = 0;
        for (int press = 0; press < 200 && QApplication::focusWidget() != quit; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus == quit) break;
            ASSERT_TRUE(focus && page->isAncestorOf(focus))
                << rawName(section).toStdString() << ": Tab went to "
                << (focus ? focus->metaObject()->className() : "nothing") << " after " << pageStops
                << " stops on the page";
            ++pageStops;
        }
        EXPECT_EQ(QApplication::focusWidget(), quit) << rawName(section).toStdString();
        EXPECT_GT(pageStops, 0) << rawName(section).toStdString();
    }
}

TEST_F(SettingsRootViewTest, SectionsOfMissingFeaturesHaveNoRow)
{
    windowDeps.features.add(Feature::screenCapture);
    // A feature is not enough: the section also needs its page.
    EXPECT_FALSE(root->sectionShown(SettingsSection::screenshot));
    root->registerPage(SettingsSection::screenshot,
                       [](SettingsRootView&, SettingsSection) { return new QWidget; });
    EXPECT_TRUE(root->sectionShown(SettingsSection::screenshot));
    windowDeps.features.remove(Feature::screenCapture);
    EXPECT_FALSE(root->sectionShown(SettingsSection::screenshot));
    EXPECT_EQ(root->sidebar()->count(), 4) << "the row list is rebuilt when the page is registered";
}

TEST_F(SettingsRootViewTest, ASearchResultOpensItsPageAndFlashesItsGroup)
{
    root->show();
    root->setSearchQuery(QStringLiteral("ACCENT colour"));
    EXPECT_EQ(root->currentPage(), nullptr);
    EXPECT_EQ(root->sidebar()->selectedItems().size(), 0) << "no row is selected while searching";
    ASSERT_EQ(root->searchResults()->count(), 1);
    root->navigator().setSelection(SettingsSection::about);
    root->setSearchQuery(QStringLiteral("ACCENT colour"));
    QTest::mouseClick(root->searchResults()->viewport(), Qt::LeftButton, {},
                      root->searchResults()->visualItemRect(root->searchResults()->item(0)).center());

    EXPECT_TRUE(root->searchQuery().isEmpty());
    auto* page = qobject_cast<SettingsPageScroll*>(root->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->section(), SettingsSection::general);
    EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::generalAppearance);
    mainQueue->runPending();
    EXPECT_EQ(root->navigator().highlightedAnchor(), SettingsAnchor::generalAppearance);
    EXPECT_TRUE(page->group(SettingsAnchor::generalAppearance)->isLit());
    EXPECT_FALSE(page->group(SettingsAnchor::generalBehavior)->isLit());
    clock->advance(SettingsNavigator::kFlashSeconds);
    EXPECT_FALSE(page->group(SettingsAnchor::generalAppearance)->isLit());
}

// A search is finished from the keyboard: Return in the field opens the first result; Down steps
// into the results, where Return opens the one chosen.
TEST_F(SettingsRootViewTest, TheKeyboardGoesFromTheSearchFieldIntoTheResults)
{
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    root->navigator().setSelection(SettingsSection::about);
    root->searchField()->setFocus();
    QTest::keyClicks(root->searchField(), QStringLiteral("accent"));
    QTest::keyClick(root->searchField(), Qt::Key_Return);
    EXPECT_TRUE(root->searchQuery().isEmpty());
    EXPECT_EQ(root->navigator().selection(), SettingsSection::general);
    EXPECT_EQ(root->navigator().pendingAnchor(), SettingsAnchor::generalAppearance);

    root->navigator().setSelection(SettingsSection::about);
    root->searchField()->setFocus();
    QTest::keyClicks(root->searchField(), QStringLiteral("accent"));
    QTest::keyClick(root->searchField(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), root->searchResults());
    EXPECT_EQ(root->searchResults()->currentRow(), 0);
    QTest::keyClick(root->searchResults(), Qt::Key_Return);
    EXPECT_EQ(root->navigator().selection(), SettingsSection::general);

    // With nothing typed, Down and Return are the field's own.
    root->searchField()->setFocus();
    QTest::keyClick(root->searchField(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), root->searchField());
}

TEST_F(SettingsRootViewTest, APageNeverTakesAnotherSectionsAnchor)
{
    SettingsNavigator navigator(mainQueue);
    SettingsPageScroll page(SettingsSection::general, navigator, mainQueue);
    auto* group = new SettingsGroupView({}, {}, SettingsAnchor::generalBehavior, &navigator);
    page.addGroup(group);
    page.show();
    navigator.open({SettingsSection::about, {}, {}, SettingsAnchor::aboutLinks, {}});
    mainQueue->runPending();
    EXPECT_EQ(navigator.pendingAnchor(), SettingsAnchor::aboutLinks) << "left for the about page";
    EXPECT_FALSE(navigator.highlightedAnchor());

    // An anchor of the shown section that no group carries is consumed all the same.
    navigator.open({SettingsSection::general, {}, {}, SettingsAnchor::generalAppearance, {}});
    mainQueue->runPending();
    EXPECT_FALSE(navigator.pendingAnchor());
    EXPECT_FALSE(group->isLit());
    navigator.open({SettingsSection::general, {}, {}, SettingsAnchor::generalBehavior, {}});
    mainQueue->runPending();
    EXPECT_TRUE(group->isLit());
}

TEST_F(SettingsRootViewTest, EscapeInTheSearchFieldClearsItAndLetsGo)
{
    root->show();
    root->searchField()->setFocus();
    QTest::keyClicks(root->searchField(), QStringLiteral("lang"));
    EXPECT_EQ(root->currentPage(), nullptr);
    QTest::keyClick(root->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(root->searchQuery().isEmpty());
    EXPECT_FALSE(root->searchField()->hasFocus());
    EXPECT_NE(root->currentPage(), nullptr);
}

TEST_F(SettingsRootViewTest, BackAndForwardFollowTheNavigator)
{
    root->show();
    EXPECT_FALSE(root->backButton()->isEnabled());
    root->navigator().setSelection(SettingsSection::shortcuts);
    EXPECT_TRUE(root->backButton()->isEnabled());
    QTest::mouseClick(root->backButton(), Qt::LeftButton);
    EXPECT_EQ(root->navigator().selection(), SettingsSection::general);
    EXPECT_TRUE(root->forwardButton()->isEnabled());
    EXPECT_FALSE(root->backButton()->isEnabled());
}

TEST_F(SettingsRootViewTest, EveryControlHasAnAccessibleName)
{
    root->show();
    for (SettingsSection section : root->sidebarSections()) {
        root->navigator().setSelection(section);
        for (auto* control : root->findChildren<QAbstractButton*>()) {
            if (!control->isVisibleTo(root.get())) continue;
            EXPECT_FALSE(control->accessibleName().isEmpty() && control->text().isEmpty())
                << rawName(section).toStdString() << " " << control->metaObject()->className();
        }
    }
}

TEST_F(SettingsRootViewTest, ChangingTheLanguageKeepsThePlace)
{
    root->show();
    root->navigator().setSelection(SettingsSection::about);
    const auto history = root->navigator().history();
    texts->apply(AppLanguage::en);
    EXPECT_EQ(root->navigator().selection(), SettingsSection::about);
    EXPECT_EQ(root->navigator().history(), history);
    EXPECT_NE(root->currentPage(), nullptr);
}

// A window shown with a search under way keeps it and its page: the keyboard goes to the search,
// not to the sections, whose first row would end the search and open the general page.
TEST_F(SettingsRootViewTest, ShowingTheWindowKeepsASearchUnderWay)
{
    root->navigator().setSelection(SettingsSection::about);
    root->setSearchQuery(QStringLiteral("short"));
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    EXPECT_EQ(QApplication::focusWidget(), root->searchField());
    EXPECT_EQ(root->searchQuery(), "short");
    EXPECT_EQ(root->navigator().selection(), SettingsSection::about);
}

TEST_F(SettingsRootViewTest, ASearchWithoutMatchesSaysSo)
{
    root->show();
    const QString noMatch = texts->string(QStringLiteral("settings.search.noResults"));
    ASSERT_NE(noMatch, QStringLiteral("settings.search.noResults"));
    const auto noMatchLine = [&]() -> QLabel* {
        for (auto* label : root->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == noMatch) return label;
        return nullptr;
    };
    root->setSearchQuery(QStringLiteral("qqqzzzxxx"));
    EXPECT_NE(noMatchLine(), nullptr);
    EXPECT_FALSE(root->searchResults()->isVisible());

    root->setSearchQuery(QStringLiteral("accent"));
    EXPECT_EQ(noMatchLine(), nullptr);
    EXPECT_TRUE(root->searchResults()->isVisible());
    EXPECT_GT(root->searchResults()->count(), 0);
}

// Ctrl+F goes to the search from wherever the keyboard is in the window, ready to type over what
// the field holds.
TEST_F(SettingsRootViewTest, CtrlFFocusesTheSearch)
{
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    root->navigator().setSelection(SettingsSection::general);
    QWidget* pageControl = nullptr;
    for (auto* button : root->currentPage()->findChildren<QAbstractButton*>())
        if (button->isVisible() && (button->focusPolicy() & Qt::TabFocus)) pageControl = button;
    ASSERT_NE(pageControl, nullptr);
    const std::vector<std::pair<const char*, QWidget*>> starts{{"the sections", root->sidebar()},
                                                               {"a control of the page", pageControl},
                                                               {"the window", root.get()}};
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        root->searchField()->setText(QStringLiteral("lang"));
        root->searchField()->deselect();
        root->navigator().setSelection(SettingsSection::general);
        start->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), root->searchField());
        EXPECT_EQ(root->searchField()->selectedText(), "lang");
        root->searchField()->clear();
    }
}

// The header has its own close button before back and forward, and the program's own icon.
TEST_F(SettingsRootViewTest, TheHeaderHasTheProgramsIconAndACloseButtonOfItsOwn)
{
    root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    const int headerBottom = root->searchField()->mapTo(root.get(), QPoint(0, 0)).y();
    std::set<QAbstractButton*> headerButtons;
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->mapTo(root.get(), QPoint(0, 0)).y() < headerBottom)
            headerButtons.insert(button);
    SettingsCloseButton* close = root->closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(headerButtons, (std::set<QAbstractButton*>{close, root->backButton(), root->forwardButton()}));
    EXPECT_LT(close->mapTo(root.get(), QPoint(0, 0)).x(),
              root->backButton()->mapTo(root.get(), QPoint(0, 0)).x());
    // The disc 20 from the left edge.
    EXPECT_EQ(close->mapTo(root.get(), QPoint(0, 0)).x() + SettingsCloseButton::kHitGrowth, 20);
    EXPECT_EQ(close->toolTip(), u"Close"_qs);

    // A red disc; the cross only while the pointer is over it.
    const auto darkRedPixels = [&] {
        const QImage drawn = close->grab().toImage();
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor colour = drawn.pixelColor(x, y);
                count +=
                    colour.alpha() > 200 && colour.red() < 200 && colour.red() > 80 && colour.green() < 60;
            }
        return count;
    };
    const QPoint centre = close->rect().center();
    EXPECT_EQ(close->grab().toImage().pixelColor(centre + QPoint(4, 0)), QColor(255, 95, 87));
    EXPECT_EQ(darkRedPixels(), 0);
    QTest::mouseMove(close, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->showsCross(); }, 2000));
    EXPECT_GT(darkRedPixels(), 4);

    // It closes the window, also from 5 beyond its disc; the corner of its square is outside it.
    QSignalSpy closing(root.get(), &SettingsRootView::closeRequested);
    QTest::mouseClick(close, Qt::LeftButton, {}, centre + QPoint(6 + 5, 0));
    EXPECT_EQ(closing.size(), 1);
    // (A null point would stand for the centre.)
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(closing.size(), 1);
    QTest::mouseClick(close, Qt::LeftButton, {}, centre);
    EXPECT_EQ(closing.size(), 2);

    ASSERT_FALSE(QImage(QString::fromUtf16(ProgramIcon::kResource)).isNull()) << "the icon is built in";
    ProgramIcon* icon = nullptr;
    for (auto* each : root->findChildren<ProgramIcon*>())
        if (each->isVisible() && each->mapTo(root.get(), QPoint(0, 0)).y() < headerBottom) icon = each;
    ASSERT_NE(icon, nullptr);
    const QImage drawn = icon->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(drawn.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << "the icon is drawn";

    root->navigator().setSelection(SettingsSection::about);
    EXPECT_EQ(root->currentPage()->findChildren<ProgramIcon*>().size(), 1);
}

} // namespace tulvo
