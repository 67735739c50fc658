#pragma once

// The pages of the settings window that this area builds (general, shortcuts, about), and the
// registration of every page the window is given with the root view. Each page is a SettingsPageScroll of
// groups whose controls write the settings at once and follow changes made elsewhere.

#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsPageScroll.h"

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace tulvo {

class AccentColorPicker;
class AppearanceLegendPicker;
class SettingsRootView;
class SettingsSwitch;

struct SettingsWindowDeps;

// The window's own pages with their search entries: general, shortcuts and about (which the privacy
// section shows too).
std::vector<SettingsPageContribution> settingsWindowPages();
// Registers the window's own pages, then those its deps contribute.
void registerSettingsPages(SettingsRootView& root);
// Whether registerSettingsPages gives the section a page.
bool settingsPageRegistered(SettingsSection section, const SettingsWindowDeps& deps);

class SettingsGeneralPage : public SettingsPageScroll {
    Q_OBJECT
public:
    explicit SettingsGeneralPage(SettingsRootView& root);
    ~SettingsGeneralPage() override;

    SettingsSwitch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    SettingsSwitch* showAtStartupSwitch() const { return m_showAtStartup; }
    SettingsSwitch* playSoundSwitch() const { return m_playSound; }
    AppearanceLegendPicker* appearancePicker() const { return m_appearance; }
    QComboBox* languageMenu() const { return m_language; }
    AccentColorPicker* accentPicker() const { return m_accent; }

private:
    void refresh();

    SettingsRootView& m_root;
    SettingsSwitch* m_launchAtLogin = nullptr;
    SettingsSwitch* m_showAtStartup = nullptr;
    SettingsSwitch* m_playSound = nullptr;
    AppearanceLegendPicker* m_appearance = nullptr;
    QComboBox* m_language = nullptr;
    AccentColorPicker* m_accent = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

class SettingsAboutPage : public SettingsPageScroll {
    Q_OBJECT
public:
    // `showDoubleTap`: the about section shows the double-tap line; privacy does not.
    SettingsAboutPage(SettingsRootView& root, bool showDoubleTap);

    QLabel* permissionSummary() const { return m_summary; }
    QAbstractButton* viewPermissionsButton() const { return m_viewPermissions; }
    // The number of required permissions not granted in the last snapshot.
    int missingPermissions() const { return m_missing; }
    // Takes a new snapshot of the permissions for the summary.
    void refreshPermissions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsRootView& m_root;
    QLabel* m_summary = nullptr;
    QAbstractButton* m_viewPermissions = nullptr;
    int m_missing = 0;
};

} // namespace tulvo
