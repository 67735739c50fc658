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

bool settingsPageRegistered(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
    case SettingsSection::shortcuts:
    case SettingsSection::about:
    case SettingsSection::privacy: return true;
    default: return false;
    }
}

} // namespace tulvo
