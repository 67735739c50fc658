#include "capturesettings/SettingsScreenshotPage.h"

#include "capture/ScreenCaptureSettings.h"
#include "capturesettings/CaptureCardRows.h"
#include "capturesettings/CaptureSaveFolderRow.h"
#include "capturesettings/CaptureSettingsRequests.h"
#include "capturesettings/OCRLanguagePicker.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "screenshotoverlay/ScreenshotOverlaySettings.h"
#include "scrollcapture/ScrollCaptureSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsPermissionBanner.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QLayout>
#include <QPainter>

#include <vector>

namespace tulvo {

namespace {

QString countText(const Localizer& texts, const char* key, std::int64_t count)
{
    const std::array<LocalizationArgument, 1> arguments{LocalizationArgument(count)};
    return texts.string(QString::fromLatin1(key), arguments);
}

SettingsRowOptions described(const Localizer& texts, const char* descriptionKey)
{
    return {settingskit::localized(texts, descriptionKey), false, {}, {}};
}

// Captured screenshots get a drop shadow. The flag is read again each time the switch comes on
// screen, so a value stored elsewhere while the page was away shows.
class ScreenshotDropShadowToggle final : public SettingsSwitch {
public:
    explicit ScreenshotDropShadowToggle(SettingsService& settings) : m_settings(settings)
    {
        setChecked(settings.current<ScreenCaptureSettings>().dropShadow);
        connect(this, &QAbstractButton::clicked, this,
                [this](bool on) { m_settings.set(&ScreenCaptureSettings::dropShadow, on); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        SettingsSwitch::showEvent(event);
        setChecked(m_settings.current<ScreenCaptureSettings>().dropShadow);
    }

private:
    SettingsService& m_settings;
};

// The region overlay shows its hint panel: on stores false under the hidden flag, off stores true.
// Seeded once; the overlay also writes the flag, and that shows only on a page made afterwards.
class ScreenshotHintPanelToggle final : public SettingsSwitch {
public:
    explicit ScreenshotHintPanelToggle(SettingsService& settings)
    {
        setChecked(!settings.current<ScreenshotOverlaySettings>().hintPanelHidden);
        connect(this, &QAbstractButton::clicked, this, [&settings](bool visible) {
            settings.set(&ScreenshotOverlaySettings::hintPanelHidden, !visible);
        });
    }
};

} // namespace

struct SettingsScreenshotPage::Subscriptions {
    std::vector<Subscription> all;
};

SettingsScreenshotPage::SettingsScreenshotPage(SettingsRootView& root, CaptureSettingsRequests& requests)
    : SettingsPageScroll(SettingsSection::screenshot, root.navigator(), root.deps().mainQueue), m_root(root),
      m_subscriptions(std::make_unique<Subscriptions>())
{
    m_banner = new SettingsPermissionBanner(TulvoSystemPermission::screenRecording, root, column());
    addGroup(m_banner);
    buildShortcutsGroup();
    buildScreenshotGroup();
    buildDelayGroup();
    buildSaveFolderGroup(requests);
    m_captureCardGroup = tulvo::captureCardGroup(root, column());
    addGroup(m_captureCardGroup);
    buildOCRGroup(requests);
    addStretch();

    SettingsService& settings = root.deps().settings;
    m_subscriptions->all.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.screenshot != current.screenshot || previous.captureText != current.captureText ||
                previous.translateRegion != current.translateRegion)
                refreshShortcutRows();
        }));
    m_subscriptions->all.push_back(settings.subscribe<ScreenCaptureSettings>(
        [this](const ScreenCaptureSettings& previous, const ScreenCaptureSettings& current) {
            if (previous.screenshotDelaySeconds != current.screenshotDelaySeconds ||
                previous.libraryLimit != current.libraryLimit)
                refreshPickers();
        }));
}

SettingsScreenshotPage::~SettingsScreenshotPage() = default;

SettingsRow* SettingsScreenshotPage::makeShortcutRow(Shortcut shortcut) const
{
    struct Row {
        const char* titleKey;
        std::optional<GlobalHotkeyBinding> HotkeySettings::*field;
        const char* id;
    };
    static constexpr std::array<Row, 3> kRows{{
        {"shortcuts.screenshot.title", &HotkeySettings::screenshot, "screenshot"},
        {"shortcuts.captureText.title", &HotkeySettings::captureText, "captureText"},
        {"shortcuts.translateRegion.title", &HotkeySettings::translateRegion, "translateRegion"},
    }};
    const Row& row = kRows[std::size_t(shortcut)];
    const Localizer& texts = m_root.deps().localization;
    const std::optional<GlobalHotkeyBinding>& binding =
        m_root.deps().settings.current<HotkeySettings>().*row.field;
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, QString::fromLatin1(row.id)};
    return shortcutJumpRow(settingskit::localized(texts, row.titleKey), {},
                           hotkey_binding::settingsDisplayName(binding, texts), binding.has_value(),
                           std::nullopt, target, navigator(),
                           settingskit::localized(texts, "shortcuts.change"));
}

void SettingsScreenshotPage::buildShortcutsGroup()
{
    const Localizer& texts = m_root.deps().localization;
    m_shortcutsGroup = new SettingsGroupView(
        settingskit::localized(texts, "capture.section.screenshot.shortcuts"),
        settingskit::localized(texts, "capture.shortcuts.footer"), std::nullopt, &navigator(), column());
    for (Shortcut shortcut : {Shortcut::screenshot, Shortcut::captureText, Shortcut::translateRegion}) {
        m_shortcutRows[std::size_t(shortcut)] = makeShortcutRow(shortcut);
        m_shortcutsGroup->addRow(m_shortcutRows[std::size_t(shortcut)]);
    }
    addGroup(m_shortcutsGroup);
}

void SettingsScreenshotPage::buildScreenshotGroup()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    const bool direct = deps.target.channel == BuildChannel::direct;
    m_screenshotGroup = new SettingsGroupView(settingskit::localized(texts, "capture.section.screenshot"), {},
                                              SettingsAnchor::captureScreenshot, &navigator(), column());

    if (direct) {
        m_elementSnap = new SettingsSwitch;
        m_elementSnap->setAccessibleName(settingskit::localized(texts, "screenshot.elementSnap"));
        m_subscriptions->all.push_back(
            bindSwitch(*m_elementSnap, deps.settings, &ScreenCaptureSettings::elementSnap));
        m_screenshotGroup->addRow(SettingsRow::make(settingskit::localized(texts, "screenshot.elementSnap"),
                                                    m_elementSnap,
                                                    described(texts, "screenshot.elementSnap.desc")));
    }

    m_dropShadow = new ScreenshotDropShadowToggle(deps.settings);
    m_dropShadow->setAccessibleName(settingskit::localized(texts, "screenshot.dropShadow"));
    m_screenshotGroup->addRow(SettingsRow::make(settingskit::localized(texts, "screenshot.dropShadow"),
                                                m_dropShadow,
                                                described(texts, "screenshot.dropShadow.desc")));

    m_hintPanel = new ScreenshotHintPanelToggle(deps.settings);
    m_hintPanel->setAccessibleName(settingskit::localized(texts, "capture.hintPanel"));
    m_screenshotGroup->addRow(SettingsRow::make(settingskit::localized(texts, "capture.hintPanel"),
                                                m_hintPanel, described(texts, "capture.hintPanel.desc")));

    if (direct) {
        m_autoScroll = new SettingsSwitch;
        m_autoScroll->setAccessibleName(settingskit::localized(texts, "scroll.settings.auto"));
        m_subscriptions->all.push_back(
            bindSwitch(*m_autoScroll, deps.settings, &ScrollCaptureSettings::autoScroll));
        m_screenshotGroup->addRow(SettingsRow::make(settingskit::localized(texts, "scroll.settings.auto"),
                                                    m_autoScroll,
                                                    described(texts, "scroll.settings.auto.desc")));
    }
    addGroup(m_screenshotGroup);
}

void SettingsScreenshotPage::buildDelayGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "capture.delay.section"),
                                        settingskit::localized(texts, "capture.delay.footer"),
                                        SettingsAnchor::captureDelay, &navigator(), column());
    m_delay = settingskit::popUpPicker(settingskit::localized(texts, "capture.delay"));
    for (std::int64_t seconds : kDelayChoices)
        m_delay->addItem(countText(texts, "capture.delay.seconds", seconds), qlonglong(seconds));
    connect(m_delay, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&ScreenCaptureSettings::screenshotDelaySeconds,
                                   m_delay->itemData(index).toLongLong());
    });
    group->addRow(SettingsRow::make(settingskit::localized(texts, "capture.delay"), m_delay,
                                    described(texts, "capture.delay.desc")));
    addGroup(group);
}

void SettingsScreenshotPage::buildSaveFolderGroup(CaptureSettingsRequests& requests)
{
    const Localizer& texts = m_root.deps().localization;
    m_saveFolderGroup = new SettingsGroupView(settingskit::localized(texts, "capture.saveFolder.section"), {},
                                              SettingsAnchor::captureSaveFolder, &navigator(), column());
    m_saveFolderGroup->addRow(captureSaveFolderRow(m_root, requests));

    if (m_root.deps().target.product == BuildProduct::zembra) {
        m_libraryLimit = settingskit::popUpPicker(settingskit::localized(texts, "library.limit"));
        m_libraryLimit->addItem(settingskit::localized(texts, "library.limit.unlimited"), qlonglong(0));
        for (std::int64_t limit : kLibraryLimitChoices)
            m_libraryLimit->addItem(countText(texts, "library.limit.count", limit), qlonglong(limit));
        connect(m_libraryLimit, &QComboBox::activated, this, [this](int index) {
            m_root.deps().settings.set(&ScreenCaptureSettings::libraryLimit,
                                       m_libraryLimit->itemData(index).toLongLong());
        });
        m_saveFolderGroup->addRow(SettingsRow::make(settingskit::localized(texts, "library.limit"),
                                                    m_libraryLimit, described(texts, "library.limit.desc")));
    }
    addGroup(m_saveFolderGroup);
    refreshPickers();
}

void SettingsScreenshotPage::buildOCRGroup(CaptureSettingsRequests& requests)
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "general.section.ocr"), {},
                                        SettingsAnchor::captureOCR, &navigator(), column());
    m_ocrLanguages = new OCRLanguagePicker(deps.settings, deps.localization, requests);
    group->addRow(SettingsRow::make(settingskit::localized(texts, "ocr.languages"), m_ocrLanguages,
                                    described(texts, "ocr.languages.desc")));
    addGroup(group);
}

// The shortcut rows show what the record holds now: each is made anew in its place.
void SettingsScreenshotPage::refreshShortcutRows()
{
    for (Shortcut shortcut : {Shortcut::screenshot, Shortcut::captureText, Shortcut::translateRegion})
        replaceSettingsRow(m_shortcutRows[std::size_t(shortcut)], makeShortcutRow(shortcut));
}

void SettingsScreenshotPage::refreshPickers()
{
    const ScreenCaptureSettings& record = m_root.deps().settings.current<ScreenCaptureSettings>();
    if (m_delay) settingskit::selectData(*m_delay, qlonglong(record.screenshotDelaySeconds));
    if (m_libraryLimit) settingskit::selectData(*m_libraryLimit, qlonglong(record.libraryLimit));
}

} // namespace tulvo
