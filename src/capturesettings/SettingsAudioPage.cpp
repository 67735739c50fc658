#include "capturesettings/SettingsAudioPage.h"

#include "audiorecording/AudioRecordingQuality.h"
#include "audiorecording/AudioRecordingSettings.h"
#include "capturesettings/CaptureCardRows.h"
#include "capturesettings/CaptureDevicePickers.h"
#include "capturesettings/CaptureSaveFolderRow.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QLayout>

namespace tulvo {

SettingsAudioPage::SettingsAudioPage(SettingsRootView& root, CaptureSettingsRequests& requests)
    : SettingsPageScroll(SettingsSection::audio, root.navigator(), root.deps().mainQueue), m_root(root)
{
    buildShortcutsGroup();
    buildOptionsGroup(requests);
    addStretch();

    SettingsService& settings = m_root.deps().settings;
    m_subscriptions.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.audioRecording != current.audioRecording ||
                previous.audioRecordingPause != current.audioRecordingPause)
                refreshShortcutRows();
        }));
    m_subscriptions.push_back(settings.subscribe<AudioRecordingSettings>(
        [this](const AudioRecordingSettings& previous, const AudioRecordingSettings& current) {
            if (previous.quality != current.quality || previous.maxMinutes != current.maxMinutes)
                refreshPickers();
        }));
}

SettingsAudioPage::~SettingsAudioPage() = default;

// One of the two shortcut rows as the record has it now: 0 recording, 1 pausing.
SettingsRow* SettingsAudioPage::makeShortcutRow(int index) const
{
    const Localizer& texts = m_root.deps().localization;
    const HotkeySettings& record = m_root.deps().settings.current<HotkeySettings>();
    const bool pause = index == 1;
    const std::optional<GlobalHotkeyBinding>& binding =
        pause ? record.audioRecordingPause : record.audioRecording;
    const SettingsTarget target{
        SettingsSection::shortcuts, std::nullopt, std::nullopt, SettingsAnchor::shortcutsGlobal,
        pause ? QStringLiteral("audioRecordingPause") : QStringLiteral("audioRecording")};
    return shortcutJumpRow(
        settingskit::localized(texts, pause ? "shortcut.audioRecordingPause" : "menu.recordAudio"), {},
        hotkey_binding::settingsDisplayName(binding, texts), binding.has_value(), std::nullopt, target,
        navigator(), settingskit::localized(texts, "shortcuts.change"));
}

void SettingsAudioPage::buildShortcutsGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "capture.section.audio.shortcuts"),
                                        settingskit::localized(texts, "capture.shortcuts.footer"),
                                        std::nullopt, &navigator(), column());
    for (int index = 0; index < 2; ++index) {
        m_shortcutRows[std::size_t(index)] = makeShortcutRow(index);
        group->addRow(m_shortcutRows[std::size_t(index)]);
    }
    addGroup(group);
}

void SettingsAudioPage::buildOptionsGroup(CaptureSettingsRequests& requests)
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    m_options = new SettingsGroupView(settingskit::localized(texts, "capture.section.audio"),
                                      settingskit::localized(texts, "capture.audio.footer"),
                                      SettingsAnchor::captureAudio, &navigator(), column());

    m_saveFolderRow = captureSaveFolderRow(m_root, requests);
    m_options->addRow(m_saveFolderRow);
    m_captureCardRow = captureCardToggleRow(m_root);
    m_options->addRow(m_captureCardRow);

    m_inputDevice = new CaptureDevicePicker(CaptureDeviceKind::audio, m_root, requests);
    m_options->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.audio.input"), m_inputDevice,
                          {settingskit::localized(texts, "capture.audio.input.desc"), false, {}, {}}));

    m_quality = settingskit::popUpPicker(settingskit::localized(texts, "capture.audio.quality"));
    for (AudioRecordingQuality quality : kAllAudioRecordingQualities)
        m_quality->addItem(localizedName(quality, texts), int(quality));
    connect(m_quality, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&AudioRecordingSettings::quality,
                                   AudioRecordingQuality(m_quality->itemData(index).toInt()));
    });
    m_options->addRow(SettingsRow::make(settingskit::localized(texts, "capture.audio.quality"), m_quality));

    m_systemAudio = new SettingsSwitch;
    m_systemAudio->setFocusPolicy(Qt::StrongFocus);
    m_systemAudio->setAccessibleName(settingskit::localized(texts, "capture.audio.systemAudio"));
    m_subscriptions.push_back(
        bindSwitch(*m_systemAudio, deps.settings, &AudioRecordingSettings::capturesSystemAudio));
    m_options->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.audio.systemAudio"), m_systemAudio,
                          {settingskit::localized(texts, "capture.audio.systemAudio.desc"), false, {}, {}}));

    m_maxLength = settingskit::popUpPicker(settingskit::localized(texts, "capture.audio.maxLength"));
    for (std::int64_t minutes : kMaxLengthChoices)
        m_maxLength->addItem(minutes == 0
                                 ? settingskit::localized(texts, "capture.audio.maxLength.off")
                                 : texts.text(QStringLiteral("capture.audio.maxLength.minutes"), minutes),
                             qlonglong(minutes));
    connect(m_maxLength, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&AudioRecordingSettings::maxMinutes,
                                   m_maxLength->itemData(index).toLongLong());
    });
    m_options->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.audio.maxLength"), m_maxLength,
                          {settingskit::localized(texts, "capture.audio.maxLength.desc"), false, {}, {}}));
    refreshPickers();
    addGroup(m_options);
}

void SettingsAudioPage::refreshShortcutRows()
{
    for (int index = 0; index < 2; ++index)
        replaceSettingsRow(m_shortcutRows[std::size_t(index)], makeShortcutRow(index));
}

// The pickers show the stored values; one that is none of the choices selects nothing.
void SettingsAudioPage::refreshPickers()
{
    const AudioRecordingSettings& record = m_root.deps().settings.current<AudioRecordingSettings>();
    m_quality->setCurrentIndex(m_quality->findData(int(record.quality)));
    m_maxLength->setCurrentIndex(m_maxLength->findData(qlonglong(record.maxMinutes)));
}

} // namespace tulvo
