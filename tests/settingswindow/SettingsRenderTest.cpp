#include "SettingsWindowFixture.h"

#include "fakes/FakeClipboardSettingsRequests.h"

#include "settingswindow/DisplayModeCards.h"
#include "settingswindow/ExcludedApplicationsSection.h"
#include "settingswindow/HistorySettingsPage.h"
#include "settingswindow/SettingsClipboardPage.h"
#include "settingswindow/SettingsPermissionsSheet.h"

#include <QLabel>
#include <QListView>

#include <QDir>
#include <QImage>

namespace tulvo {

// Draws every page light and dark. With TULVO_RENDER_DIR set the pictures are kept there as PNGs
// for a look by eye.
class SettingsRenderTest : public SettingsWindowFixture {
protected:
    void keep(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        ASSERT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

TEST_F(SettingsRenderTest, EveryPageIsDrawnInTheChosenAppearance)
{
    settings.update(SettingsGroup::hotkeys, [](AppSettings& s) {
        s.openPanelHotkey = AppSettings::kDefaultOpenPanelHotkey;
        s.doubleTapModifier = DoubleTapModifier::option;
    });
    permissionPlatform->screenCapture = true;
    permissionPlatform->microphone = true;
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update(SettingsGroup::appearance, [mode](AppSettings& s) {
            s.appearanceMode = mode;
            s.accentColor = mode == AppearanceMode::dark ? AccentColor::indigo : AccentColor::blue;
        });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        auto check = [&](QWidget& widget, const QString& name) {
            // Laid out first, as on screen.
            QCoreApplication::processEvents();
            const QImage image = widget.grab().toImage();
            // The top-left corner is background: white in light, the dark window colour in dark.
            const QColor corner = image.pixelColor(2, 2);
            EXPECT_EQ(corner.lightness() < 80, dark) << name.toStdString();
            keep(image, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        };
        for (SettingsSection section : controller.root()->sidebarSections()) {
            controller.navigator()->setSelection(section);
            check(*controller.window(), rawName(section));
        }
        controller.root()->setSearchQuery(QStringLiteral("shortcut"));
        check(*controller.window(), QStringLiteral("search"));
        controller.root()->setSearchQuery({});

        SettingsPermissionsSheet sheet(permissions, *texts, BuildTarget::tulvoDirect, mainQueue);
        sheet.setPalette(controller.window()->palette());
        sheet.setAutoFillBackground(true);
        sheet.show();
        sheet.row(TulvoSystemPermission::accessibility)->setExpanded(true);
        check(sheet, QStringLiteral("permissions"));
    }
}

TEST_F(SettingsRenderTest, ClipboardSectionIsDrawnInBothAppearances)
{
    settings.update(SettingsGroup::capture, [](AppSettings& s) {
        s.blockedApps = {
            {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
            {QStringLiteral("bitwarden"), std::nullopt},
            {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")}};
    });
    auto windowDeps = deps();
    using Part = ClipboardSettingsPart;
    FakeClipboardSettingsRequests requests({Part::applicationPicker, Part::frontmostApp, Part::historyCleanup,
                                            Part::historyExport, Part::historyImport, Part::categoriesTab});
    windowDeps.clipboard = &requests;
    SettingsWindowController controller(windowDeps);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const bool dark = mode == AppearanceMode::dark;
        settings.update(SettingsGroup::appearance, [mode, dark](AppSettings& s) {
            s.appearanceMode = mode;
            s.accentColor = dark ? AccentColor::indigo : AccentColor::blue;
        });
        settings.update(SettingsGroup::panel,
                        [](AppSettings& s) { s.panelDisplayMode = PanelDisplayMode::window; });
        controller.show();
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        auto grab = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QImage image = controller.window()->grab().toImage();
            EXPECT_EQ(image.pixelColor(2, 2).lightness() < 80, dark) << name.toStdString();
            keep(image, name + look);
            return image;
        };
        controller.navigator()->open(
            {SettingsSection::clipboard, ClipboardSubTab::panel, std::nullopt, std::nullopt, std::nullopt});
        auto* page = qobject_cast<SettingsClipboardPage*>(controller.root()->currentPage());
        ASSERT_NE(page, nullptr);
        grab(QStringLiteral("clipboard-panel-window"));
        settings.update(SettingsGroup::panel,
                        [](AppSettings& s) { s.panelDisplayMode = PanelDisplayMode::topBar; });
        grab(QStringLiteral("clipboard-panel-bar"));
        controller.navigator()->setClipboardSubTab(ClipboardSubTab::history);
        grab(QStringLiteral("clipboard-history"));

        // The cards' pictures, larger, for a closer look.
        auto* panel = qobject_cast<SettingsClipboardPanelSubPage*>(page->content(ClipboardSubTab::panel));
        ASSERT_NE(panel, nullptr);
        keep(panel->displayModePicker()->grab().toImage(), QStringLiteral("clipboard-cards") + look);
        auto* history = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->excludedApplications()->list()->model()->rowCount(), 3);
        keep(history->excludedApplications()->grab().toImage(), QStringLiteral("clipboard-excluded") + look);
        keep(history->widget()->grab().toImage(), QStringLiteral("clipboard-history-page") + look);
    }
}

} // namespace tulvo
