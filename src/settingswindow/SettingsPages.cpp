#include "settingswindow/SettingsPages.h"

#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsShortcutsPage.h"

namespace tulvo {

void registerSettingsPages(SettingsRootView& root)
{
    root.registerPage(SettingsSection::general, [](SettingsRootView& owner, SettingsSection) {
        return new SettingsGeneralPage(owner);
    });
    root.registerPage(SettingsSection::shortcuts, [](SettingsRootView& owner, SettingsSection) {
        return new SettingsShortcutsPage(owner);
    });
    // The privacy section shows the about page without the double-tap line.
    root.registerPage(SettingsSection::about, [](SettingsRootView& owner, SettingsSection section) {
        return new SettingsAboutPage(owner, section == SettingsSection::about);
    });
}

} // namespace tulvo
