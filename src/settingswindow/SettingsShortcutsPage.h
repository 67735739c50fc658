#pragma once

// The shortcuts page: a recorder for every global shortcut of the features this build has, the
// modifier double-tap pickers, links to the pages that hold the capture behaviour, and the list of
// the keys that work inside the clipboard panel.
//
// Two choices are refused with an alert and leave the setting as it was: the same double-tap
// modifier for opening the panel and for pinning, and a key combination another action of the
// program already holds (the desktop grants a combination to one grab only, so the second shortcut
// would be dead). A shortcut the desktop refused, or one whose keys another shortcut holds (settings
// written elsewhere), shows why in its row.

#include "hotkeys/HotkeySettings.h"
#include "settings/SettingsChoices.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QString>

#include <cstdint>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QMessageBox;

namespace tulvo {

enum class HotkeyAction : std::uint32_t;
class HotkeyRecorderGroup;
class HotkeyRecorderWidget;
class SettingsRootView;
class SettingsRow;

// One global shortcut of the page.
struct ShortcutRowSpec {
    QString id;
    std::optional<GlobalHotkeyBinding> HotkeySettings::*binding;
    QString titleKey;
    QString descriptionKey;
    std::optional<GlobalHotkeyBinding> defaultBinding;
};

class SettingsShortcutsPage : public SettingsPageScroll {
    Q_OBJECT
public:
    explicit SettingsShortcutsPage(SettingsRootView& root);
    ~SettingsShortcutsPage() override;

    // The shortcuts this build offers, in page order.
    const std::vector<ShortcutRowSpec>& shortcuts() const { return m_specs; }
    HotkeyRecorderWidget* recorder(const QString& id) const;
    SettingsRow* row(const QString& id) const;
    QComboBox* doubleTapOpenPicker() const { return m_doubleTapOpen; }
    QComboBox* doubleTapPinPicker() const { return m_doubleTapPin; }
    // The message of the alert now up; none when no alert is.
    const std::optional<QString>& conflictMessage() const { return m_conflictMessage; }
    void dismissConflict();

    // The rule of the double-tap pickers: `off` is always taken; a modifier the other picker holds
    // is refused with the alert.
    void pickDoubleTap(bool pin, DoubleTapModifier modifier);
    // A binding recorded for the shortcut `id`: refused when another shortcut holds it.
    void recordBinding(const QString& id, const std::optional<GlobalHotkeyBinding>& binding);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // The title of the shortcut that holds the keys of `taken`.
    QString holderTitle(HotkeyAction taken) const;
    void raiseConflict(const QString& message);
    void flashPendingShortcut();

    SettingsRootView& m_root;
    std::vector<ShortcutRowSpec> m_specs;
    std::unique_ptr<HotkeyRecorderGroup> m_recorders;
    std::map<QString, HotkeyRecorderWidget*> m_recorderWidgets;
    std::map<QString, SettingsRow*> m_rows;
    QComboBox* m_doubleTapOpen = nullptr;
    QComboBox* m_doubleTapPin = nullptr;
    SettingsRow* m_doubleTapOpenRow = nullptr;
    SettingsRow* m_doubleTapPinRow = nullptr;
    std::optional<QString> m_conflictMessage;
    QMessageBox* m_alert = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
    Lifetime m_lifetime;
};

} // namespace tulvo
