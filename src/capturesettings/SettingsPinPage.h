#pragma once

// The settings page of pins, in two groups: the global shortcut that pins the latest clip (shown
// here with its double-tap alternative, changed on the Shortcuts page) and the defaults of new pins,
// their opacity and their shadow. The shortcut row follows the settings record; the two defaults are
// read once when the page is made and written at once when changed (pins already open keep theirs).
//
// Every control is reached with Tab and shows a focus ring. Main thread.

#include "core/Subscription.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QComboBox>

#include <array>
#include <cstdint>
#include <vector>

namespace tulvo {

class CaptureSettingsRequests;
class SettingsGroupView;
class SettingsRootView;
class SettingsRow;

// The default opacity of new pins: 100 %, 90 %, 80 % or 60 %. It shows the stored percentage when
// made (none of the entries when it is another one) and stores the one chosen.
class PinnedStickerOpacityDefaultPicker final : public SettingsPopUp {
    Q_OBJECT
public:
    static constexpr std::array<std::int64_t, 4> kChoices{100, 90, 80, 60};

    explicit PinnedStickerOpacityDefaultPicker(SettingsRootView& root, QWidget* parent = nullptr);

private:
    SettingsRootView& m_root;
};

// Whether new pins cast a shadow: shows the stored value when made and stores each flip.
class PinnedStickerShadowDefaultToggle final : public SettingsSwitch {
    Q_OBJECT
public:
    explicit PinnedStickerShadowDefaultToggle(SettingsRootView& root, QWidget* parent = nullptr);

private:
    SettingsRootView& m_root;
};

class SettingsPinPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    // `requests` is not used by this page; it takes it as every capture page does.
    SettingsPinPage(SettingsRootView& root, CaptureSettingsRequests& requests);
    ~SettingsPinPage() override;

    // The controls, for tests and the application's wiring checks.
    SettingsRow* shortcutRow() const { return m_shortcutRow; }
    SettingsGroupView* pinGroup() const { return m_pinGroup; }
    PinnedStickerOpacityDefaultPicker* pinOpacityPicker() const { return m_opacity; }
    PinnedStickerShadowDefaultToggle* pinShadowToggle() const { return m_shadow; }

private:
    SettingsRow* makeShortcutRow() const;
    void refreshShortcutRow();

    SettingsRootView& m_root;
    SettingsRow* m_shortcutRow = nullptr;
    SettingsGroupView* m_pinGroup = nullptr;
    PinnedStickerOpacityDefaultPicker* m_opacity = nullptr;
    PinnedStickerShadowDefaultToggle* m_shadow = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tulvo
