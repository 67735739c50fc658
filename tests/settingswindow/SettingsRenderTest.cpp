#include "SettingsWindowFixture.h"

#include "interfacesettings/LookSettings.h"
#include "settingswindow/SettingsPermissionsSheet.h"

#include <QLabel>
#include <QListView>

namespace tulvo {

// Draws every page light and dark. With TULVO_RENDER_DIR set the pictures are kept there as PNGs
// for a look by eye.
class SettingsRenderTest : public SettingsWindowFixture {};

TEST_F(SettingsRenderTest, EveryPageIsDrawnInTheChosenAppearance)
{
    settings.update<HotkeySettings>([](HotkeySettings& s) {
        s.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
        s.doubleTapModifier = DoubleTapModifier::option;
    });
    permissionPlatform->screenCapture = true;
    permissionPlatform->microphone = true;
    SettingsWindowController controller(deps());
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        settings.update<LookSettings>([mode](LookSettings& s) {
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

} // namespace tulvo
