#include "settingswindow/SettingsPages.h"

#include "settingswindow/SettingsClipboardPage.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsShortcutsPage.h"
#include "settingswindow/SettingsWindowDeps.h"

namespace tulvo {

void registerSettingsPages(SettingsRootView& root)
{
    root.registerPage(SettingsSection::general, [](SettingsRootView& owner, SettingsSection) {
        return new SettingsGeneralPage(owner);
    });
    if (root.deps().clipboard) {
        root.registerPage(SettingsSection::clipboard, [](SettingsRootView& owner, SettingsSection) {
            SettingsWindowDeps& deps = owner.deps();
            return new SettingsClipboardPage(SettingsClipboardPageDeps{
                .settings = deps.settings,
                .texts = deps.localization,
                .navigator = owner.navigator(),
                .mainQueue = deps.mainQueue,
                .target = deps.target,
                .requests = *deps.clipboard,
            });
        });
    }
    root.registerPage(SettingsSection::shortcuts, [](SettingsRootView& owner, SettingsSection) {
        return new SettingsShortcutsPage(owner);
    });
    // The privacy section shows the about page without the double-tap line.
    root.registerPage(SettingsSection::about, [](SettingsRootView& owner, SettingsSection section) {
        return new SettingsAboutPage(owner, section == SettingsSection::about);
    });
}

bool settingsPageRegistered(SettingsSection section, const SettingsWindowDeps& deps)
{
    switch (section) {
    case SettingsSection::clipboard: return deps.clipboard != nullptr;
    case SettingsSection::general:
    case SettingsSection::shortcuts:
    case SettingsSection::about:
    case SettingsSection::privacy: return true;
    default: return false;
    }
}

} // namespace tulvo
