// The clipboard section of the settings window over the real application graph: its controls reach
// the running panel and the clipboard capture.

#include "AppGraphFixture.h"
#include "app/SettingsWindowModule.h"
#include "settingswindow/DisplayModeCards.h"
#include "settingswindow/ExcludedApplicationsSection.h"
#include "settingswindow/HistorySettingsPage.h"
#include "settingswindow/SettingsClipboardPage.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"

#include <QAbstractButton>
#include <QTest>

namespace tulvo::testing {

class ClipboardSettingsWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        settingsWindow = delegate->settingsWindow()->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    SettingsClipboardPage* openClipboard(ClipboardSubTab tab)
    {
        settingsWindow->open({SettingsSection::clipboard, tab, std::nullopt, std::nullopt, std::nullopt},
                             nullptr);
        return qobject_cast<SettingsClipboardPage*>(settingsWindow->root()->currentPage());
    }

    // The editor copies `text`: it is in front, as a copying application is.
    bool editorCopyIsRecorded(const QString& text)
    {
        platform->applications->bringToFront(platform->editor.processID);
        // The clipboard capture names the copying application through the workspace.
        platform->workspace->setFrontmost(platform->editor);
        return copyIsRecorded(text);
    }

    SettingsWindowController* settingsWindow = nullptr;
};

TEST_F(ClipboardSettingsWiringTest, TheDisplayCardsSwitchTheRunningPanel)
{
    auto* page = openClipboard(ClipboardSubTab::panel);
    ASSERT_NE(page, nullptr);
    auto* panel = qobject_cast<SettingsClipboardPanelSubPage*>(page->content(ClipboardSubTab::panel));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->displayModePicker()->card(DisplayKind::bar), Qt::LeftButton);
    EXPECT_EQ(delegate->viewModel()->settings().panelDisplayMode, PanelDisplayMode::bottomBar);
    settingsWindow->hide();
    delegate->panelWindow()->openPanel();
    ASSERT_TRUE(driveUntil([this] { return delegate->panelWindow()->isPanelVisible(); }));
    EXPECT_EQ(delegate->panelWindow()->panel()->displayMode(), PanelDisplayMode::bottomBar);
}

TEST_F(ClipboardSettingsWiringTest, TheApplicationInFrontBeforeTheWindowIsExcludedFromTheHistory)
{
    ASSERT_TRUE(editorCopyIsRecorded(u"before the exclusion"_qs));
    // The editor was in front; then the settings window took the front.
    platform->activeWindow->changed();
    auto* page = openClipboard(ClipboardSubTab::history);
    ASSERT_NE(page, nullptr);
    platform->applications->bringToFront(app_graph_test::FakePlatformServices::kOwnPid);
    platform->activeWindow->changed();
    auto* history = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
    ASSERT_NE(history, nullptr);
    ExcludedApplicationsSection* excluded = history->excludedApplications();
    ASSERT_TRUE(excluded->addFrontmostButton()->isVisible());
    ASSERT_TRUE(excluded->addButton()->isVisible());
    excluded->hide();
    excluded->show();
    ASSERT_TRUE(excluded->addFrontmostButton()->isEnabled());
    QTest::mouseClick(excluded->addFrontmostButton(), Qt::LeftButton);
    ASSERT_EQ(delegate->viewModel()->settings().blockedApps.size(), 1u);
    EXPECT_EQ(delegate->viewModel()->settings().blockedApps.front().bundleID, *platform->editor.bundleID);

    EXPECT_FALSE(editorCopyIsRecorded(u"while excluded"_qs));
    // Removed again, its copies are recorded once more.
    const BlockedAppEntry listed = delegate->viewModel()->settings().blockedApps.front();
    excluded->remove(listed);
    EXPECT_TRUE(editorCopyIsRecorded(u"after the exclusion"_qs));
}

} // namespace tulvo::testing
