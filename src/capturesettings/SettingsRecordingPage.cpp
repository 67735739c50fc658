#include "capturesettings/SettingsRecordingPage.h"

#include "capturesettings/CaptureCardRows.h"
#include "capturesettings/CaptureDevicePickers.h"
#include "capturesettings/CaptureSaveFolderRow.h"
#include "capturesettings/RecordingDefaultControls.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "presentationsettings/LiveSpotlightRadiusSlider.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "recordingsession/RecordingCameraOptions.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsPermissionBanner.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>

#include <algorithm>
#include <optional>

namespace tulvo {

namespace {

SettingsRowOptions described(const QString& description)
{
    return {description, false, {}, {}};
}

// The position of `value` among `choices`; none when it is not one of them.
template <typename Value, std::size_t N>
std::optional<int> positionOf(const std::array<Value, N>& choices, Value value)
{
    const auto found = std::ranges::find(choices, value);
    if (found == choices.end()) return std::nullopt;
    return int(found - choices.begin());
}

} // namespace

struct SettingsRecordingPage::Subscriptions {
    std::vector<Subscription> all;
};

SettingsRecordingPage::SettingsRecordingPage(SettingsRootView& root, CaptureSettingsRequests& requests)
    : SettingsPageScroll(SettingsSection::recording, root.navigator(), root.deps().mainQueue), m_root(root),
      m_requests(requests), m_subscriptions(std::make_unique<Subscriptions>())
{
    m_banner = new SettingsPermissionBanner(TulvoSystemPermission::screenRecording, m_root, column());
    addGroup(m_banner);
    buildShortcutsGroup();
    buildRecordingGroup();
    buildCameraGroup();
    addStretch();

    SettingsService& settings = m_root.deps().settings;
    m_subscriptions->all.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.recording != current.recording) refreshShortcutRow();
        }));
    m_subscriptions->all.push_back(settings.subscribe<RecordingSettings>(
        [this](const RecordingSettings&, const RecordingSettings& current) {
            refreshFromRecording(current);
        }));
}

SettingsRecordingPage::~SettingsRecordingPage() = default;

RecordingEffectDefaultToggle*
SettingsRecordingPage::effectToggle(RecordingEffectsController::Effect effect) const
{
    const auto found = m_effects.find(effect);
    return found == m_effects.end() ? nullptr : found->second;
}

std::vector<SettingsRecordingPage::SizeChoice>
SettingsRecordingPage::cameraSizeChoices(std::int64_t storedSize, const Localizer& texts)
{
    std::vector<SizeChoice> choices{{0, settingskit::localized(texts, "record.camera.size.auto")}};
    for (RecordingCameraSizePreset preset : kAllRecordingCameraSizePresets)
        choices.push_back({std::int64_t(preset), title(preset, texts)});
    if (storedSize > 0 && !sizePresetFromRaw(storedSize))
        choices.push_back({storedSize, texts.text(QStringLiteral("record.camera.size.custom"), storedSize)});
    return choices;
}

QString SettingsRecordingPage::annotateModifierDescription(DoubleTapModifier modifier, const Localizer& texts)
{
    QString description = settingskit::localized(texts, "shortcuts.annotateModifier.desc");
    if (modifier != DoubleTapModifier::off)
        description += u'\n' + settingskit::localized(texts, "shortcuts.doubleTapOpen.permission");
    return description;
}

QString SettingsRecordingPage::frameRateLabel(std::int64_t framesPerSecond)
{
    return QString::number(framesPerSecond) + QStringLiteral(" fps");
}

// ---- Shortcut

SettingsRow* SettingsRecordingPage::makeShortcutRow() const
{
    const Localizer& texts = m_root.deps().localization;
    const std::optional<GlobalHotkeyBinding>& binding =
        m_root.deps().settings.current<HotkeySettings>().recording;
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, QStringLiteral("recording")};
    return shortcutJumpRow(settingskit::localized(texts, "shortcuts.recording.title"), {},
                           hotkey_binding::settingsDisplayName(binding, texts), binding.has_value(),
                           std::nullopt, target, navigator(),
                           settingskit::localized(texts, "shortcuts.change"));
}

void SettingsRecordingPage::buildShortcutsGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "capture.section.recording.shortcuts"),
                                        settingskit::localized(texts, "capture.shortcuts.footer"),
                                        std::nullopt, &navigator(), column());
    m_shortcutRow = makeShortcutRow();
    group->addRow(m_shortcutRow);
    addGroup(group);
}

// The shortcut row is made anew, in its place, for the binding now stored.
void SettingsRecordingPage::refreshShortcutRow()
{
    replaceSettingsRow(m_shortcutRow, makeShortcutRow());
}

// ---- Recording group

void SettingsRecordingPage::buildRecordingGroup()
{
    const Localizer& texts = m_root.deps().localization;
    m_recordingGroup = new SettingsGroupView(settingskit::localized(texts, "capture.section.recording"),
                                             settingskit::localized(texts, "capture.recording.footer"),
                                             SettingsAnchor::captureRecording, &navigator(), column());
    addOutputRows();
    addBehaviourRows();
    addOverlayRows();
    addGroup(m_recordingGroup);
}

void SettingsRecordingPage::addOutputRows()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    SettingsService& settings = deps.settings;
    const RecordingSettings& record = settings.current<RecordingSettings>();

    m_saveFolderRow = captureSaveFolderRow(m_root, m_requests);
    m_recordingGroup->addRow(m_saveFolderRow);
    m_captureCardRow = captureCardToggleRow(m_root);
    m_recordingGroup->addRow(m_captureCardRow);

    m_format = new RecordingFormatDefaultPicker(settings);
    m_format->setAccessibleName(settingskit::localized(texts, "capture.rec.format"));
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.format"), m_format,
                          described(settingskit::localized(texts, "capture.rec.format.desc"))));

    m_frameRate = settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.fps"));
    for (std::int64_t rate : kFrameRateChoices)
        m_frameRate->addItem(frameRateLabel(rate), qlonglong(rate));
    settingskit::selectData(*m_frameRate, qlonglong(record.fps));
    connect(m_frameRate, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::fps, m_frameRate->itemData(index).toLongLong());
    });
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.fps"), m_frameRate));

    m_gifFrameRate = settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.gifFPS"));
    for (std::int64_t rate : kGIFFrameRateChoices)
        m_gifFrameRate->addItem(frameRateLabel(rate), qlonglong(rate));
    settingskit::selectData(*m_gifFrameRate, qlonglong(record.gifFPS));
    connect(m_gifFrameRate, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::gifFPS, m_gifFrameRate->itemData(index).toLongLong());
    });
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.gifFPS"), m_gifFrameRate));

    m_scale = new SettingsSegmentedTabs({settingskit::localized(texts, "capture.rec.scale.retina"),
                                         settingskit::localized(texts, "capture.rec.scale.standard")});
    m_scale->setAccessibleName(settingskit::localized(texts, "capture.rec.scale"));
    m_scale->setSelection(positionOf(kScaleChoices, record.scale));
    connect(m_scale, &SettingsSegmentedTabs::picked, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::scale, kScaleChoices[std::size_t(index)]);
    });
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.scale"), m_scale,
                          described(settingskit::localized(texts, "capture.rec.scale.desc"))));
}

void SettingsRecordingPage::addBehaviourRows()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    SettingsService& settings = deps.settings;

    m_cursor = new SettingsSwitch;
    m_cursor->setAccessibleName(settingskit::localized(texts, "capture.rec.cursor"));
    m_subscriptions->all.push_back(bindSwitch(*m_cursor, settings, &RecordingSettings::showsCursor));
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.cursor"), m_cursor));

    m_countdown = settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.countdown"));
    for (std::int64_t seconds : kCountdownChoices)
        m_countdown->addItem(seconds == 0
                                 ? settingskit::localized(texts, "capture.rec.countdown.off")
                                 : texts.text(QStringLiteral("capture.rec.countdown.seconds"), seconds),
                             qlonglong(seconds));
    settingskit::selectData(*m_countdown, qlonglong(settings.current<RecordingSettings>().countdown));
    connect(m_countdown, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::countdown, m_countdown->itemData(index).toLongLong());
    });
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.countdown"), m_countdown));

    m_systemAudio = new SettingsSwitch;
    m_systemAudio->setAccessibleName(settingskit::localized(texts, "record.bar.systemAudio"));
    m_subscriptions->all.push_back(
        bindSwitch(*m_systemAudio, settings, &RecordingSettings::capturesSystemAudio));
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "record.bar.systemAudio"), m_systemAudio,
                          described(settingskit::localized(texts, "capture.rec.systemAudio.desc"))));

    m_microphone = new SettingsSwitch;
    m_microphone->setAccessibleName(settingskit::localized(texts, "record.bar.mic"));
    m_subscriptions->all.push_back(bindSwitch(*m_microphone, settings, &RecordingSettings::capturesMic));
    m_recordingGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "record.bar.mic"), m_microphone,
                          described(settingskit::localized(texts, "capture.rec.mic.desc"))));
}

void SettingsRecordingPage::addOverlayRows()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    SettingsService& settings = deps.settings;

    std::vector<QWidget*> toggles;
    for (RecordingEffectsController::Effect effect : RecordingEffectsController::offered(deps.target)) {
        auto* toggle = new RecordingEffectDefaultToggle(effect, settings, texts);
        m_effects[effect] = toggle;
        toggles.push_back(toggle);
    }
    m_recordingGroup->addRow(SettingsRow::stacked(
        settingskit::localized(texts, "record.bar.effects"), settingskit::flowLine(toggles, kEffectsSpacing),
        // Which typed characters the key display can keep back, and that others show.
        described(settingskit::localized(texts, "capture.rec.effects.desc") + u'\n' +
                  settingskit::localized(texts, "keyDisplay.hiddenFields"))));

    m_swatches = makeRecordingEffectColorSwatches(settings);
    m_swatches->setAccessibleName(settingskit::localized(texts, "capture.rec.effects.color"));
    m_recordingGroup->addRow(
        SettingsRow::stacked(settingskit::localized(texts, "capture.rec.effects.color"),
                             settingskit::flowLine({m_swatches}, kColorRowSpacing),
                             described(settingskit::localized(texts, "capture.rec.effects.color.desc"))));

    CaptureSettingsRequests& requests = m_requests;
    m_radiusRow =
        liveSpotlightRadiusSlider(m_root, [&requests] { requests.presentationSettingsDidChange(); });
    m_recordingGroup->addRow(m_radiusRow);

    if (deps.target.channel != BuildChannel::direct) return;
    m_drawModifier =
        settingskit::popUpPicker(settingskit::localized(texts, "shortcuts.annotateModifier.title"));
    for (DoubleTapModifier modifier : kAllDoubleTapModifiers)
        m_drawModifier->addItem(doubleTapLabel(modifier, texts), int(modifier));
    settingskit::selectData(*m_drawModifier, int(settings.current<RecordingSettings>().drawModifier));
    connect(m_drawModifier, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::drawModifier,
                                   DoubleTapModifier(m_drawModifier->itemData(index).toInt()));
    });
    m_drawModifierRow = SettingsRow::make(
        settingskit::localized(texts, "shortcuts.annotateModifier.title"), m_drawModifier,
        described(annotateModifierDescription(settings.current<RecordingSettings>().drawModifier, texts)));
    m_recordingGroup->addRow(m_drawModifierRow);
}

// ---- Camera group

void SettingsRecordingPage::buildCameraGroup()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    SettingsService& settings = deps.settings;
    const RecordingSettings& record = settings.current<RecordingSettings>();
    m_cameraGroup = new SettingsGroupView(settingskit::localized(texts, "capture.section.camera"),
                                          settingskit::localized(texts, "capture.camera.footer"),
                                          SettingsAnchor::captureCamera, &navigator(), column());

    m_cameraSwitch = new RecordingCameraEnableSwitch(m_root, m_requests);
    m_cameraSwitch->setAccessibleName(settingskit::localized(texts, "capture.rec.camera"));
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera"), m_cameraSwitch,
                          described(settingskit::localized(texts, "capture.rec.camera.desc"))));

    m_cameraDevice = new CaptureDevicePicker(CaptureDeviceKind::video, m_root, m_requests);
    m_cameraDevice->setAccessibleName(settingskit::localized(texts, "capture.rec.camera.device"));
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.device"), m_cameraDevice,
                          described(settingskit::localized(texts, "capture.rec.camera.device.desc"))));

    QStringList shapes;
    for (RecordingCameraShape shape : kAllRecordingCameraShapes)
        shapes.append(title(shape, texts));
    m_cameraShape = new SettingsSegmentedTabs(shapes);
    m_cameraShape->setAccessibleName(settingskit::localized(texts, "capture.rec.camera.shape"));
    m_cameraShape->setSelection(int(record.cameraShape));
    connect(m_cameraShape, &SettingsSegmentedTabs::picked, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::cameraShape,
                                   kAllRecordingCameraShapes[std::size_t(index)]);
    });
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.shape"), m_cameraShape));

    m_cameraSize = settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.camera.size"));
    refreshCameraSizes();
    connect(m_cameraSize, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::cameraSize,
                                   m_cameraSize->itemData(index).toLongLong());
    });
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.size"), m_cameraSize,
                          described(settingskit::localized(texts, "capture.rec.camera.size.desc"))));

    m_cameraMirror = new SettingsSwitch;
    m_cameraMirror->setAccessibleName(settingskit::localized(texts, "capture.rec.camera.mirror"));
    m_subscriptions->all.push_back(bindSwitch(*m_cameraMirror, settings, &RecordingSettings::cameraMirrored));
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.mirror"), m_cameraMirror,
                          described(settingskit::localized(texts, "capture.rec.camera.mirror.desc"))));

    m_cameraBackground =
        settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.camera.background"));
    for (RecordingCameraBackground background : allCases<RecordingCameraBackground>())
        m_cameraBackground->addItem(title(background, texts), int(background));
    settingskit::selectData(*m_cameraBackground, int(record.cameraBackground));
    connect(m_cameraBackground, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::cameraBackground,
                                   RecordingCameraBackground(m_cameraBackground->itemData(index).toInt()));
    });
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.background"), m_cameraBackground,
                          described(settingskit::localized(texts, "capture.rec.camera.background.desc"))));

    m_cameraQuality = settingskit::popUpPicker(settingskit::localized(texts, "capture.rec.camera.quality"));
    for (RecordingCameraQuality quality : allCases<RecordingCameraQuality>())
        m_cameraQuality->addItem(title(quality, texts), int(quality));
    settingskit::selectData(*m_cameraQuality, int(record.cameraQuality));
    connect(m_cameraQuality, &QComboBox::activated, this, [this](int index) {
        m_root.deps().settings.set(&RecordingSettings::cameraQuality,
                                   RecordingCameraQuality(m_cameraQuality->itemData(index).toInt()));
    });
    m_cameraGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "capture.rec.camera.quality"), m_cameraQuality,
                          described(settingskit::localized(texts, "capture.rec.camera.quality.desc"))));
    addGroup(m_cameraGroup);
}

// The size entries for the size stored now (a custom entry comes and goes with it), that size
// selected.
void SettingsRecordingPage::refreshCameraSizes()
{
    const std::int64_t stored = m_root.deps().settings.current<RecordingSettings>().cameraSize;
    const std::vector<SizeChoice> choices = cameraSizeChoices(stored, m_root.deps().localization);
    std::vector<SizeChoice> shown;
    for (int index = 0; index < m_cameraSize->count(); ++index)
        shown.push_back({m_cameraSize->itemData(index).toLongLong(), m_cameraSize->itemText(index)});
    if (shown != choices) {
        m_cameraSize->clear();
        for (const SizeChoice& choice : choices)
            m_cameraSize->addItem(choice.label, qlonglong(choice.value));
    }
    settingskit::selectData(*m_cameraSize, qlonglong(stored));
}

// ---- Following the record

void SettingsRecordingPage::refreshFromRecording(const RecordingSettings& current)
{
    settingskit::selectData(*m_frameRate, qlonglong(current.fps));
    settingskit::selectData(*m_gifFrameRate, qlonglong(current.gifFPS));
    m_scale->setSelection(positionOf(kScaleChoices, current.scale));
    settingskit::selectData(*m_countdown, qlonglong(current.countdown));
    if (m_drawModifier) {
        settingskit::selectData(*m_drawModifier, int(current.drawModifier));
        m_drawModifierRow->setDescription(
            annotateModifierDescription(current.drawModifier, m_root.deps().localization));
    }
    m_cameraShape->setSelection(int(current.cameraShape));
    refreshCameraSizes();
    settingskit::selectData(*m_cameraBackground, int(current.cameraBackground));
    settingskit::selectData(*m_cameraQuality, int(current.cameraQuality));
}

} // namespace tulvo
