#include "capturesettings/SettingsPinPage.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "pin/PinSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QLayout>

namespace tulvo {

// ---- Opacity picker ----

PinnedStickerOpacityDefaultPicker::PinnedStickerOpacityDefaultPicker(SettingsRootView& root, QWidget* parent)
    : SettingsPopUp(settingskit::localized(root.deps().localization, "capture.pin.opacity"), parent),
      m_root(root)
{
    for (std::int64_t percent : kChoices)
        addItem(QString::number(percent) + u'%', qlonglong(percent));
    setCurrentIndex(findData(qlonglong(m_root.deps().settings.current<PinSettings>().defaultOpacityPercent)));
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&PinSettings::defaultOpacityPercent, itemData(index).toLongLong());
    });
}

// ---- Shadow toggle ----

PinnedStickerShadowDefaultToggle::PinnedStickerShadowDefaultToggle(SettingsRootView& root, QWidget* parent)
    : SettingsSwitch(parent), m_root(root)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(settingskit::localized(m_root.deps().localization, "capture.pin.shadow"));
    setChecked(m_root.deps().settings.current<PinSettings>().showsShadow);
    connect(this, &QAbstractButton::clicked, this,
            [this](bool on) { m_root.deps().settings.set(&PinSettings::showsShadow, on); });
}

// ---- The page ----

SettingsPinPage::SettingsPinPage(SettingsRootView& root, CaptureSettingsRequests&)
    : SettingsPageScroll(SettingsSection::pin, root.navigator(), root.deps().mainQueue), m_root(root)
{
    const Localizer& texts = m_root.deps().localization;

    auto* shortcuts = new SettingsGroupView(settingskit::localized(texts, "capture.section.pin.shortcuts"),
                                            settingskit::localized(texts, "capture.shortcuts.footer"),
                                            std::nullopt, &navigator(), column());
    m_shortcutRow = makeShortcutRow();
    shortcuts->addRow(m_shortcutRow);
    addGroup(shortcuts);

    m_pinGroup = new SettingsGroupView(settingskit::localized(texts, "capture.section.pin"),
                                       settingskit::localized(texts, "capture.pin.footer"),
                                       SettingsAnchor::capturePin, &navigator(), column());
    m_opacity = new PinnedStickerOpacityDefaultPicker(m_root);
    m_pinGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.pin.opacity"), m_opacity,
                          {settingskit::localized(texts, "capture.pin.opacity.desc"), false, {}, {}}));
    m_shadow = new PinnedStickerShadowDefaultToggle(m_root);
    m_pinGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.pin.shadow"), m_shadow,
                          {settingskit::localized(texts, "capture.pin.shadow.desc"), false, {}, {}}));
    addGroup(m_pinGroup);
    addStretch();

    SettingsService& settings = m_root.deps().settings;
    m_subscriptions.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.pinFirstItem != current.pinFirstItem ||
                previous.pinFirstItemDoubleTapModifier != current.pinFirstItemDoubleTapModifier)
                refreshShortcutRow();
        }));
}

SettingsPinPage::~SettingsPinPage() = default;

// The shortcut row as the record has it now, with the double-tap alternative as a chip where the build
// offers one.
SettingsRow* SettingsPinPage::makeShortcutRow() const
{
    const Localizer& texts = m_root.deps().localization;
    const HotkeySettings& record = m_root.deps().settings.current<HotkeySettings>();
    const DoubleTapModifier doubleTap = record.effectivePinFirstItemDoubleTapModifier(m_root.deps().target);
    std::optional<QString> secondary;
    if (doubleTap != DoubleTapModifier::off)
        secondary = texts.text(QStringLiteral("shortcuts.doubleTapChip"), doubleTapLabel(doubleTap, texts));
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, QStringLiteral("pinFirstItem")};
    return shortcutJumpRow(settingskit::localized(texts, "shortcuts.pin.title"), {},
                           hotkey_binding::settingsDisplayName(record.pinFirstItem, texts),
                           record.pinFirstItem.has_value(), secondary, target, navigator(),
                           settingskit::localized(texts, "shortcuts.change"));
}

void SettingsPinPage::refreshShortcutRow()
{
    replaceSettingsRow(m_shortcutRow, makeShortcutRow());
}

} // namespace tulvo
