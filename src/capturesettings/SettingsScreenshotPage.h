#pragma once

// The settings page of screenshots, top to bottom: the screen-capture permission banner (hidden while
// capture works), the three shortcuts that start a capture (shown here, changed on the Shortcuts page),
// how captures are taken (element snapping and automatic scrolling in the direct channel, the drop
// shadow, the hint panel of the region overlay), the delay of delayed screenshots, the save folder
// (with the capture library's limit in Zembra), the capture card, and the languages of text
// recognition. The rows of record fields follow the record while the page lives. The drop-shadow
// switch reads its flag again each time it comes on screen; the hint-panel switch reads its flag once,
// when the page is made.
//
// Every control is reached with Tab and shows a focus ring. Main thread.

#include "settingswindow/SettingsPageScroll.h"

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;

namespace tulvo {

class CaptureSettingsRequests;
class OCRLanguagePicker;
class SettingsGroupView;
class SettingsPermissionBanner;
class SettingsRootView;
class SettingsRow;
class SettingsSwitch;

class SettingsScreenshotPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    // The delays offered, in seconds, in order.
    static constexpr std::array<std::int64_t, 4> kDelayChoices{3, 5, 10, 15};
    // The capture library limits offered after "unlimited" (0), in order.
    static constexpr std::array<std::int64_t, 4> kLibraryLimitChoices{50, 100, 200, 500};

    // The three shortcut rows, in order.
    enum class Shortcut { screenshot, captureText, translateRegion };

    SettingsScreenshotPage(SettingsRootView& root, CaptureSettingsRequests& requests);
    ~SettingsScreenshotPage() override;

    // The controls, for tests and the application's wiring checks.
    SettingsPermissionBanner* permissionBanner() const { return m_banner; }
    SettingsRow* shortcutRow(Shortcut shortcut) const { return m_shortcutRows[std::size_t(shortcut)]; }
    SettingsGroupView* shortcutsGroup() const { return m_shortcutsGroup; }
    SettingsGroupView* screenshotGroup() const { return m_screenshotGroup; }
    // None in the App Store channel.
    SettingsSwitch* elementSnapSwitch() const { return m_elementSnap; }
    SettingsSwitch* dropShadowSwitch() const { return m_dropShadow; }
    SettingsSwitch* hintPanelSwitch() const { return m_hintPanel; }
    // None in the App Store channel.
    SettingsSwitch* autoScrollSwitch() const { return m_autoScroll; }
    QComboBox* delayPicker() const { return m_delay; }
    SettingsGroupView* saveFolderGroup() const { return m_saveFolderGroup; }
    // None outside Zembra.
    QComboBox* libraryLimitPicker() const { return m_libraryLimit; }
    SettingsGroupView* captureCardGroup() const { return m_captureCardGroup; }
    OCRLanguagePicker* ocrLanguagePicker() const { return m_ocrLanguages; }

private:
    SettingsRow* makeShortcutRow(Shortcut shortcut) const;
    void buildShortcutsGroup();
    void buildScreenshotGroup();
    void buildDelayGroup();
    void buildSaveFolderGroup(CaptureSettingsRequests& requests);
    void buildOCRGroup(CaptureSettingsRequests& requests);
    void refreshShortcutRows();
    void refreshPickers();

    SettingsRootView& m_root;
    SettingsPermissionBanner* m_banner = nullptr;
    std::array<SettingsRow*, 3> m_shortcutRows{};
    SettingsGroupView* m_shortcutsGroup = nullptr;
    SettingsGroupView* m_screenshotGroup = nullptr;
    SettingsSwitch* m_elementSnap = nullptr;
    SettingsSwitch* m_dropShadow = nullptr;
    SettingsSwitch* m_hintPanel = nullptr;
    SettingsSwitch* m_autoScroll = nullptr;
    QComboBox* m_delay = nullptr;
    SettingsGroupView* m_saveFolderGroup = nullptr;
    QComboBox* m_libraryLimit = nullptr;
    SettingsGroupView* m_captureCardGroup = nullptr;
    OCRLanguagePicker* m_ocrLanguages = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

} // namespace tulvo
